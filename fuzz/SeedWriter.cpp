// kvfuzz_seeds: writes the binary seeds of the fuzz corpora, the way the
// tests make their files: scenes built and saved by the host (plain nodes
// with a shared box, a modifier and a material; records of nodes and
// materials kept by a holder, with local edits learned; a node whose
// position list was edited; a character rig whose layers were edited, with
// a motion tree and footprints, and on whose limb an IK target was made),
// and, for the chunk target, the saved data of every plug-in object in those
// scenes and of a fresh object of every plug-in class. Text seeds (scripts, INI files) are
// written by hand. Scenes that kvhost scripts save (fuzz/seeds/) are named
// after the folder and taken in too. Run it again when a file format changes:
//   kvfuzz_seeds fuzz/corpus [saved scene ...]
#include "FuzzHost.h"

#include "anim/KeyControl.h"
#include "anim/ListControl.h"
#include "entry/PluginEntry.h"
#include "io/ChunkWriter.h"
#include "io/FileBytes.h"
#include "io/SceneFileImage.h"
#include "io/SceneSave.h"
#include "mtl/StdMtl.h"
#include "noderef/RefNode.h"
#include "objects/BendModifier.h"
#include "objects/BoxObject.h"
#include "plugins/CATLimbs.h"
#include "plugins/ClassDesc.h"
#include "records/RefHolder.h"
#include "records/RefMaterial.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "util/OperationState.h"
#include "win/HostPaths.h"

#include <cstdio>
#include <fstream>

namespace fs = std::filesystem;

namespace {

fs::path root;

void Write(const fs::path& file, std::span<const BYTE> bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) FuzzHost::Fault(L"cannot write " + FromNativePath(file));
  std::printf("%s (%zu bytes)\n", file.string().c_str(), bytes.size());
}

// The chunk target's input for an object of the plug-in's class index.
std::vector<BYTE> RecordSeed(int classIndex, const BYTE* data, std::size_t size) {
  std::vector<BYTE> seed{static_cast<BYTE>(classIndex)};
  seed.insert(seed.end(), data, data + size);
  return seed;
}

int PluginClassIndex(SClass_ID sid, const Class_ID& cid) {
  for (int i = 0; i < LibNumberClasses(); ++i)
    if (LibClassDesc(i)->SuperClassID() == sid && LibClassDesc(i)->ClassID() == cid) return i;
  return -1;
}

INode* MakeNode(const wchar_t* name, Object* obj, INode* parent = nullptr) {
  INode* node = GetCOREInterface()->CreateObjectNode(obj);
  node->SetName(name);
  if (parent) parent->AttachChild(node, 0);
  return node;
}

// The data of each plug-in object of the scene file as a chunk seed named
// after the file.
void SplitScene(const fs::path& file) {
  const FileContents bytes = ReadFileBytes(FromNativePath(file));
  const SceneFileImage image = SceneFileImage::Parse(bytes, FromNativePath(file));
  for (std::size_t i = 0; i < image.objects.size(); ++i) {
    const SceneFileObject& obj = image.objects[i];
    const int index = PluginClassIndex(obj.superClassId, obj.classId);
    if (index < 0) continue;
    Write(root / "records" / (file.stem().string() + "-object" + std::to_string(i)),
          RecordSeed(index, bytes.data() + obj.dataOffset, obj.dataLength));
  }
}

// Saves the scene as corpus/scenefile/name, then its chunk seeds.
void SaveScene(const char* name) {
  const fs::path file = root / "scenefile" / name;
  fs::create_directories(file.parent_path());
  GetCOREInterface()->SaveToFile(FromNativePath(file).c_str());
  std::printf("%s\n", file.string().c_str());
  SplitScene(file);
}

// A scene saved elsewhere (by a kvhost script, fuzz/seeds/) taken into the
// scene corpus, then its chunk seeds.
void TakeScene(const fs::path& saved) {
  const fs::path file = root / "scenefile" / saved.filename();
  Write(file, ReadFileBytes(FromNativePath(saved)));
  SplitScene(file);
}

void WritePlainScene() {
  GetCOREInterface()->ResetScene();
  auto* box = new BoxObject(Point3(2.0f, 3.0f, 4.0f));
  INode* base = MakeNode(L"Base", box);
  INode* arm = MakeNode(L"Arm", box, base); // the box is shared
  MakeNode(L"Hand", new BoxObject(), arm);
  GetCOREInterface()->AddModifier(*arm, *new BendModifier());
  base->SetMtl(new StdMtl());
  SaveScene("plain.kvs");
}

// Records as a helper keeps them: a node record and a material record held
// by a holder node, with local edits learned while idle.
void WriteRecordScene() {
  GetCOREInterface()->ResetScene();
  SetOperationState(Idle);
  INode* crate = MakeNode(L"Crate", new BoxObject());
  INode* lid = MakeNode(L"Lid", new BoxObject(), crate);
  auto* mtl = new StdMtl();
  crate->SetMtl(mtl);
  auto* holder = new RefHolder(3);
  holder->ReplaceReference(0, new RefNode(crate, nullptr));
  holder->ReplaceReference(1, new RefNode(lid, nullptr));
  holder->ReplaceReference(2, new RefMaterial(mtl, nullptr));
  MakeNode(L"RecordHolder", holder);
  crate->Hide(TRUE);
  lid->SetName(L"Lid renamed");
  SaveScene("records.kvs");
}

// A node record whose position list was edited locally: its list record
// holds renamed, deleted and added entries and a picked active entry.
void WriteListRecordScene() {
  GetCOREInterface()->ResetScene();
  SetOperationState(Idle);
  INode* crate = MakeNode(L"Crate", new BoxObject());
  ListControlBase* list = NewPositionList();
  crate->GetTMController()->SetPositionController(list);
  for (const wchar_t* name : {L"A", L"B", L"C"}) list->AppendItem(NewLinearPosition(), name);
  auto* holder = new RefHolder(1);
  holder->ReplaceReference(0, new RefNode(crate, nullptr));
  MakeNode(L"RecordHolder", holder);
  list->SetName(0, L"Renamed");
  list->DeleteItem(1);
  list->AppendItem(NewLinearPosition(), L"Added");
  list->SetActive(2);
  SaveScene("list_records.kvs");
}

// A node record on a character rig's parent node: its rig record keeps two
// layers (one renamed locally, one with a motion tree whose branch was
// unwelded), two limbs and the IK target made on one; the other limb's IK
// target brings footprints.
void WriteRigRecordScene() {
  GetCOREInterface()->ResetScene();
  SetOperationState(Idle);
  INode* rigNode = CreateCATRig(L"Rig");
  auto* rig = dynamic_cast<CATParentControl*>(rigNode->GetTMController());
  INode* pelvis = CreateCATBone(rig, L"Pelvis", true, nullptr);
  auto* hub = dynamic_cast<CATHubControl*>(pelvis->GetTMController());
  CATLimbControl* left = CreateCATLimb(hub, L"Left", true, false);
  CATLimbControl* right = CreateCATLimb(hub, L"Right", false, true);
  right->MakeSlotNode(CATLimbControl::kIKTargetSlot);
  rig->AppendLayer(L"Base", L"Absolute");
  rig->AppendLayer(L"Walk", L"CATMotion");
  auto* holder = new RefHolder(1);
  holder->ReplaceReference(0, new RefNode(rigNode, nullptr));
  MakeNode(L"RecordHolder", holder);
  CATLayerStack layers = rig->Layers();
  layers.layers[0].name = L"Renamed";
  rig->PutLayers(layers);
  CATMotionRoot* motion = rig->GetMotion(layers.layers[1].motion);
  motion->FindBranch({L"Pelvis", L"Limbs", L"Left", L"Swing"})
      ->GetParamBlock(0)
      ->SetValue(CATMotionBranch::kWeldedLeaves, 0, 0);
  left->MakeSlotNode(CATLimbControl::kIKTargetSlot);
  SaveScene("cat_records.kvs");
}

// Every plug-in class, as a fresh object saves it.
void WriteFreshObjects() {
  GetCOREInterface()->ResetScene();
  for (int i = 0; i < LibNumberClasses(); ++i) {
    auto* anim = static_cast<Animatable*>(LibClassDesc(i)->Create(FALSE));
    auto* target = dynamic_cast<ReferenceTarget*>(anim);
    if (!target) {
      if (anim) anim->DeleteThis();
      continue;
    }
    ChunkWriter writer;
    const SavedObjectIds ids;
    SceneSave save(writer, ids, L"seed");
    target->Save(&save);
    save.FinishObject();
    Write(root / "records" / ("fresh-class" + std::to_string(i)),
          RecordSeed(i, writer.Bytes().data(), writer.Bytes().size()));
    if (!target->HasDependents()) target->DeleteThis();
  }
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kvfuzz_seeds <corpus folder> [saved scene ...]\n");
    return 2;
  }
  root = fs::absolute(argv[1]);
  FuzzHost::Start();
  FuzzHost::AttachPlugin();
  WritePlainScene();
  WriteRecordScene();
  WriteListRecordScene();
  WriteRigRecordScene();
  WriteFreshObjects();
  for (int i = 2; i < argc; ++i) TakeScene(fs::absolute(argv[i]));
  FuzzHost::Tidy();
  return 0;
}
