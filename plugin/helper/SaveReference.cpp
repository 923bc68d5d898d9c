// Saving a reference's nodes to a file of their own (save-as and overwrite):
// the file gets the bare names, so the name prefix is switched off around
// the host's save and back on afterwards, whether the save worked or not.
//
// The target is often the reference's own source, so nothing may replace a
// file with less than the reference's content: a reference that is not
// loaded, or that holds stand-ins where merged nodes were, is refused, and
// the nodes are written beside the target first and moved over it only once
// the host's save has succeeded.
#include "helper/KelvaronsHelper.h"

#include "noderef/RefNode.h"

#include "core/MaxException.h"
#include "params/IParamBlock2.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "undo/Hold.h"
#include "util/ErrorReport.h"
#include "util/OperationState.h"
#include "util/ReferenceError.h"
#include "win/HostPaths.h"

#include <filesystem>
#include <system_error>

namespace {

MSTR CannotSave(KelvaronsHelper* helper, const MCHAR* fileName) {
  MSTR text(L"Cannot save \"");
  text += KelvaronsHelper::GetHelperNodeName(helper);
  text += L"\" to \"";
  text += fileName ? fileName : L"";
  text += L"\": ";
  return text;
}

// Throws unless every node of the reference is in the scene as merged: an
// unloaded reference holds nothing or only stand-ins, and a stand-in would be
// written in place of the real object.
void RefusePartialContent(KelvaronsHelper* helper, const MCHAR* fileName) {
  if (!helper->loaded) ThrowReferenceError(CannotSave(helper, fileName) + MSTR(L"the reference is not loaded"));
  MSTR standIns;
  for (int i = 0; i < helper->refNodes.Count(); ++i) {
    RefNode* record = helper->refNodes[i];
    INode* node = record ? record->GetNode() : nullptr;
    if (!node || record->IsLoaded()) continue;
    if (standIns.Length() > 0) standIns += L", ";
    standIns += node->GetName();
  }
  if (standIns.Length() > 0)
    ThrowReferenceError(CannotSave(helper, fileName) + MSTR(L"the reference holds stand-ins for ") + standIns);
}

// The file the nodes are written to first: beside the target, so the move
// over it stays on one file system, and with its extension.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target) {
  std::filesystem::path name = target.stem();
  name += ".kvsaving";
  name += target.extension();
  return target.parent_path() / name;
}

// The host's save of nodes to a temporary file, moved over fileName once it
// succeeded; on any failure the temporary file goes and fileName is as it
// was.
void SaveNodesThroughTemporary(KelvaronsHelper* helper, const INodeTab& nodes, const MCHAR* fileName) {
  const std::filesystem::path target = ToNativePath(fileName ? fileName : L"");
  const std::filesystem::path temp = TemporaryBeside(target);
  std::error_code ignored;
  try {
    GetCOREInterface()->SaveNodes(&nodes, FromNativePath(temp).c_str());
  } catch (...) {
    std::filesystem::remove(temp, ignored);
    throw;
  }
  std::error_code ec;
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    std::filesystem::remove(temp, ignored);
    ThrowReferenceError(CannotSave(helper, fileName) + MSTR(WStr::FromUTF8(ec.message())));
  }
}

// Switches the helper's UseNamePrefix off, when it is on, for as long as it
// lives. The switches rename the reference's names through the parameter
// block and leave nothing on the undo stack: the save is not an edit.
class BareNames {
public:
  explicit BareNames(KelvaronsHelper* helper) : helper_(helper) {
    if (!helper_->GetParamInt(PB_USE_NAME_PREFIX)) return;
    switchedOff_ = true;
    Switch(FALSE);
  }
  // Should the switch back fail while another error is in flight, that
  // error is the one reported.
  ~BareNames() {
    if (!switchedOff_) return;
    try {
      Restore();
    } catch (...) {
    }
  }
  BareNames(const BareNames&) = delete;
  BareNames& operator=(const BareNames&) = delete;

  // Puts the prefix back now; its errors pass on.
  void Restore() {
    if (!switchedOff_) return;
    switchedOff_ = false;
    Switch(TRUE);
  }

private:
  void Switch(BOOL on) {
    HoldSuspend quiet;
    helper_->pblock->SetValue(PB_USE_NAME_PREFIX, 0, on);
  }

  KelvaronsHelper* helper_;
  bool switchedOff_ = false;
};

} // namespace

int KelvaronsHelper::SaveAs(const MCHAR* fileName) {
  if (!pblock) return 0;
  try {
    RefusePartialContent(this, fileName);
    const INodeTab nodes = GetNodes();
    BareNames bare(this);
    const OperationState kept = GetOperationState();
    SetOperationState(SavingAs);
    SaveNodesThroughTemporary(this, nodes, fileName);
    SetOperationState(kept);
    bare.Restore();
    return 1;
  } catch (const MAXException& e) {
    ReportOperationError(L"Error Saving Reference", -1, &e);
  } catch (...) {
    ReportOperationError(L"Unknown Error Saving Reference", -1);
  }
  SetOperationState(Idle);
  return 0;
}

int KelvaronsHelper::Overwrite() {
  if (!pblock) return 0;
  const MSTR path = GetActiveFilePath();
  return SaveAs(path.data());
}
