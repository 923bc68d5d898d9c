// Saving a reference's nodes to a file of their own (save-as and overwrite):
// the file gets the bare names, so the name prefix is switched off around
// the host's save and back on afterwards, whether the save worked or not.
#include "helper/KelvaronsHelper.h"

#include "core/MaxException.h"
#include "params/IParamBlock2.h"
#include "scene/Interface.h"
#include "undo/Hold.h"
#include "util/ErrorReport.h"
#include "util/OperationState.h"

namespace {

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
    const INodeTab nodes = GetNodes();
    BareNames bare(this);
    const OperationState kept = GetOperationState();
    SetOperationState(SavingAs);
    GetCOREInterface()->SaveNodes(&nodes, fileName);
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
