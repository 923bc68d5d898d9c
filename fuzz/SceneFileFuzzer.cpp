// Fuzz target: whole scene files, read through the host's merge into a small
// scene and through its load. The promises checked besides "no crash":
// - a read that fails throws the host's exception and leaves the scene as it
//   was (neither half a merge nor an emptied scene after a failed load);
// - a file that loads saves again, and what was saved loads back.
#include "FuzzHost.h"

#include "core/MaxException.h"
#include "mtl/StdMtl.h"
#include "objects/BoxObject.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "win/HostPaths.h"

namespace {

// The scene a merge lands in: two nodes, a child and a material.
void BuildStartScene() {
  Interface* ip = GetCOREInterface();
  INode* crate = ip->CreateObjectNode(new BoxObject(Point3(1.0f, 2.0f, 3.0f)));
  crate->SetName(L"Crate");
  INode* lid = ip->CreateObjectNode(new BoxObject());
  lid->SetName(L"Lid");
  crate->AttachChild(lid, 0);
  crate->SetMtl(new StdMtl());
}

// Runs read (a load or a merge); answers whether it succeeded. A failure must
// be the host's exception with the scene untouched.
template <class Read>
bool ReadLeavesSceneWhole(const wchar_t* what, Read read) {
  const std::vector<std::wstring> before = FuzzHost::Snapshot();
  try {
    read();
    return true;
  } catch (const MAXException& e) {
    if (FuzzHost::Snapshot() != before)
      FuzzHost::Fault(std::wstring(L"a failed ") + what + L" changed the scene: " + e.ErrorMessage().str());
    return false;
  }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzHost::Start();
  FuzzHost::AttachPlugin();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring file = FuzzHost::WriteFile("input.kvs", data, size);
  Interface* ip = GetCOREInterface();

  FuzzHost::Tidy();
  BuildStartScene();
  ReadLeavesSceneWhole(L"merge", [&] { ip->MergeFromFile(file.c_str()); });

  FuzzHost::Tidy();
  BuildStartScene();
  if (ReadLeavesSceneWhole(L"load", [&] { ip->LoadFromFile(file.c_str()); })) {
    const std::wstring again = FromNativePath(FuzzHost::Folder() / "again.kvs");
    try {
      ip->SaveToFile(again.c_str());
      ip->LoadFromFile(again.c_str());
    } catch (const MAXException& e) {
      FuzzHost::Fault(L"a scene read from a file did not save and load back: " + e.ErrorMessage().str());
    }
  }
  FuzzHost::Tidy();
  return 0;
}
