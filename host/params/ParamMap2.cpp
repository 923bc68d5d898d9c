// The host's parameter map (ParamMap2.h): a rollout window bound to one
// block, the descriptors' automatic rollouts and the control bindings of
// parameter definitions.
#include "ParamMap2.h"

#include "IParamBlock2.h"
#include "plugins/ClassDesc.h"
#include "plugins/ModuleResources.h"
#include "scene/Interface.h"
#include "undo/Hold.h"
#include "win/UIService.h"

#include <map>

constexpr Class_ID PARAM_MAP2_CLASS_ID_HOST{0x48535501, 0x00000002};

// A map watches its block through a weak reference: the rollout keeps no
// block alive and hears when its block changes or goes.
class ParamMap2 : public ReferenceMaker, public IParamMap2 {
public:
  ParamMap2(ParamBlockDesc2* desc, IParamBlock2* block, HINSTANCE module);
  ~ParamMap2() override;
  ParamMap2(const ParamMap2&) = delete;
  ParamMap2& operator=(const ParamMap2&) = delete;

  // The rollout's window procedure: finds the map of a window.
  static INT_PTR WindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

  HWND GetHWnd() override { return hWnd_; }
  MSTR GetTitle() override { return title_; }
  using ReferenceMaker::GetParamBlock;
  IParamBlock2* GetParamBlock() override { return block_; }
  void SetUserDlgProc(ParamMap2UserDlgProc* proc) override;
  ParamMap2UserDlgProc* GetUserDlgProc() override { return userProc_; }
  void Invalidate() override;

  Class_ID ClassID() override { return PARAM_MAP2_CLASS_ID_HOST; }
  void GetClassName(MSTR& s, bool = true) override { s = MSTR::Literal(L"ParamMap2"); }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  BOOL IsRealDependency(ReferenceTarget*) override { return FALSE; }
  BOOL CanTransferReference(int) override { return FALSE; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message, BOOL) override;

private:
  INT_PTR Proc(UINT msg, WPARAM wParam, LPARAM lParam);
  // A click on a bound check box or radio button sets its parameter.
  void ControlPressed(int controlId);

  ParamBlockDesc2* desc_;
  // Set through reference slot 0 and cleared when the block is deleted. While it is null, clicks
  // and refreshes do nothing.
  IParamBlock2* block_ = nullptr;
  // Filled during WM_INITDIALOG, before the constructor's own assignment. Stays null if the window
  // could not be made.
  HWND hWnd_ = nullptr;
  MSTR title_;
  // Owned by the map and released with DeleteThis, not with delete.
  ParamMap2UserDlgProc* userProc_ = nullptr;
};

namespace {

std::map<HWND, ParamMap2*>& MapsByWindow() {
  static std::map<HWND, ParamMap2*> maps;
  return maps;
}

// Id 0 names no string: the rollout has no title.
MSTR LoadTitle(HINSTANCE module, StringResID id) {
  if (id == 0) return MSTR();
  // Zeroed so that an id without a string gives an empty title. A title longer than 255 characters
  // is cut.
  wchar_t buffer[256] = {};
  LoadStringW(module, static_cast<UINT>(id), buffer, 256);
  return MSTR(buffer);
}

} // namespace

ParamMap2::ParamMap2(ParamBlockDesc2* desc, IParamBlock2* block, HINSTANCE module)
    : desc_(desc), title_(LoadTitle(module, desc->title)) {
  // Showing a block is no change of the scene: nothing to undo.
  theHold.Suspend();
  // Must come before the window is made: CreateDialogParamW sends WM_INITDIALOG before it returns,
  // and the controls are filled from block_ at that point.
  ReplaceReference(0, block);
  theHold.Resume();
  hWnd_ = CreateDialogParamW(module, MAKEINTRESOURCE(desc->dlg_template), UIService::Get().GetMainWindow(),
                             WindowProc, reinterpret_cast<LPARAM>(this));
}

ParamMap2::~ParamMap2() {
  if (hWnd_) {
    const HWND window = hWnd_;
    hWnd_ = nullptr;
    // Taken out before DestroyWindow, so messages sent during the destruction find no map and
    // reach neither Proc nor the user procedure.
    MapsByWindow().erase(window);
    DestroyWindow(window);
  }
  if (userProc_) userProc_->DeleteThis();
  theHold.Suspend();
  // Has to run in this destructor, while the overrides of GetReference and SetReference are still
  // in force. Undo is suspended because closing a rollout is no scene change either.
  DeleteAllRefsFromMe();
  theHold.Resume();
}

INT_PTR ParamMap2::WindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    // The pointer was passed as a ParamMap2* and must be read back as exactly that type: with two
    // base classes, a base pointer may hold another address.
    auto* map = reinterpret_cast<ParamMap2*>(lParam);
    map->hWnd_ = hWnd;
    MapsByWindow()[hWnd] = map;
  }
  const auto found = MapsByWindow().find(hWnd);
  // Messages that arrive before WM_INITDIALOG, such as WM_SETFONT, have no map yet and are
  // answered FALSE, which leaves them to the dialog's default handling.
  return found == MapsByWindow().end() ? FALSE : found->second->Proc(msg, wParam, lParam);
}

// The map does its own work first, so the user procedure finds the controls and the block already
// up to date. The user procedure's answer becomes the answer of the window.
INT_PTR ParamMap2::Proc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) Invalidate();
  if (msg == WM_COMMAND) ControlPressed(LOWORD(wParam));
  if (msg == WM_DESTROY) MapsByWindow().erase(hWnd_);
  if (!userProc_) return FALSE;
  return userProc_->DlgProc(GetCOREInterface()->GetTime(), this, hWnd_, msg, wParam, lParam);
}

// Finds the first parameter bound to the control and stops there, so a control id should belong to
// one parameter only. A check box stores its present state as 1 or 0. A radio button stores its
// position: with ctrl_ids {1001, 1002, 1003}, a click on 1002 stores 1.
void ParamMap2::ControlPressed(int controlId) {
  if (!block_) return;
  for (int i = 0; i < desc_->Count(); ++i) {
    const ParamDef& def = desc_->GetParamDefByIndex(i);
    for (std::size_t k = 0; k < def.ctrl_ids.size(); ++k) {
      if (def.ctrl_ids[k] != controlId) continue;
      const TimeValue t = GetCOREInterface()->GetTime();
      if (def.ui == ParamDef::UiControl::CheckBox)
        block_->SetValue(def.ID, t, IsDlgButtonChecked(hWnd_, controlId) == BST_CHECKED ? 1 : 0);
      else if (def.ui == ParamDef::UiControl::RadioButtons)
        block_->SetValue(def.ID, t, static_cast<int>(k));
      Invalidate();
      return;
    }
  }
}

void ParamMap2::Invalidate() {
  // A change notice can arrive while there is no window, before it is made or once the destructor
  // has cleared hWnd_.
  if (!block_ || !hWnd_) return;
  const TimeValue t = GetCOREInterface()->GetTime();
  for (int i = 0; i < desc_->Count(); ++i) {
    const ParamDef& def = desc_->GetParamDefByIndex(i);
    switch (def.ui) {
    case ParamDef::UiControl::None: break;
    case ParamDef::UiControl::CheckBox:
      // Index 0 exists because the CheckBox and EditBox builders set ui and one control id
      // together.
      CheckDlgButton(hWnd_, def.ctrl_ids[0], block_->GetInt(def.ID, t) ? BST_CHECKED : BST_UNCHECKED);
      break;
    case ParamDef::UiControl::EditBox: SetDlgItemTextW(hWnd_, def.ctrl_ids[0], block_->GetStr(def.ID, t)); break;
    case ParamDef::UiControl::RadioButtons: {
      const int value = block_->GetInt(def.ID, t);
      // Every button is written, not just the chosen one, so the old choice is cleared. Value 2 of
      // three buttons checks the third; a value of 5 leaves all three unchecked.
      for (std::size_t k = 0; k < def.ctrl_ids.size(); ++k)
        CheckDlgButton(hWnd_, def.ctrl_ids[k], static_cast<int>(k) == value ? BST_CHECKED : BST_UNCHECKED);
      break;
    }
    }
  }
}

void ParamMap2::SetUserDlgProc(ParamMap2UserDlgProc* proc) {
  // Installing the same procedure again must not delete it.
  if (proc == userProc_) return;
  if (userProc_) userProc_->DeleteThis();
  userProc_ = proc;
  // The real WM_INITDIALOG went by inside the constructor, before a procedure could be installed,
  // so it is sent again here with zero parameters. userProc_ is already set, so GetUserDlgProc
  // answers correctly during the call.
  if (userProc_ && hWnd_) userProc_->DlgProc(GetCOREInterface()->GetTime(), this, hWnd_, WM_INITDIALOG, 0, 0);
}

RefTargetHandle ParamMap2::GetReference(int i) { return i == 0 ? block_ : nullptr; }

void ParamMap2::SetReference(int i, RefTargetHandle rtarg) {
  // A target that is not an IParamBlock2 is stored as null.
  if (i == 0) block_ = dynamic_cast<IParamBlock2*>(rtarg);
}

RefResult ParamMap2::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message, BOOL) {
  // The window stays open after the block is gone, and its controls keep their last values.
  // REF_STOP below ends the message here, as nothing beyond the map needs it.
  if (message == REFMSG_TARGET_DELETED) block_ = nullptr;
  else if (message == REFMSG_CHANGE) Invalidate();
  return REF_STOP;
}

// ---- Descriptors and class descriptors ----

ParamBlockDesc2& ParamBlockDesc2::AutoUI(int dialogId, StringResID titleId) {
  flags |= P_AUTO_UI;
  dlg_template = dialogId;
  title = titleId;
  return *this;
}

void ParamBlockDesc2::SetUserDlgProc(ParamMap2UserDlgProc* proc) {
  if (map_) {
    map_->SetUserDlgProc(proc);
    return;
  }
  // The same pointer is kept, not deleted. Passing null drops the waiting procedure.
  if (pendingProc_ && pendingProc_ != proc) pendingProc_->DeleteThis();
  pendingProc_ = proc;
}

ParamMap2UserDlgProc* ParamBlockDesc2::GetUserDlgProc() { return map_ ? map_->GetUserDlgProc() : pendingProc_; }

void ClassDesc2::BeginEditParams(IObjParam*, ReferenceMaker* obj, ULONG, Animatable*) {
  if (!obj) return;
  for (ParamBlockDesc2* desc : pbDescs_) {
    // A descriptor has at most one open rollout. If one is still open, it stays on its present
    // block until EndEditParams.
    if (!(desc->flags & P_AUTO_UI) || desc->map_) continue;
    IParamBlock2* block = obj->GetParamBlockByID(desc->ID);
    if (!block) continue;
    auto* map = new ParamMap2(desc, block, HInstance());
    // Without a window the map is useless and is dropped; a waiting procedure stays with the
    // descriptor for the next try.
    if (!map->GetHWnd()) {
      delete map;
      continue;
    }
    // Set before the procedure is installed, so that GetMap already finds the rollout while the
    // procedure handles its first WM_INITDIALOG.
    desc->map_ = map;
    if (desc->pendingProc_) {
      ParamMap2UserDlgProc* proc = desc->pendingProc_;
      // Cleared before the hand-over, so that only the map owns the procedure from here on.
      desc->pendingProc_ = nullptr;
      map->SetUserDlgProc(proc);
    }
  }
}

void ClassDesc2::EndEditParams(IObjParam*, ReferenceMaker*, ULONG, Animatable*) {
  for (ParamBlockDesc2* desc : pbDescs_) {
    IParamMap2* map = desc->map_;
    // Cleared before the delete, so code run by the map's destructor, such as DeleteThis, no
    // longer sees an open map. Descriptors without a rollout delete null, which does nothing.
    desc->map_ = nullptr;
    delete map;
  }
}

// ---- Control bindings of parameter definitions ----

ParamDef& ParamDef::CheckBox(int controlId) {
  ui = UiControl::CheckBox;
  ctrl_ids = {controlId};
  return *this;
}

ParamDef& ParamDef::EditBox(int controlId) {
  ui = UiControl::EditBox;
  ctrl_ids = {controlId};
  return *this;
}

ParamDef& ParamDef::RadioButtons(std::initializer_list<int> controlIds) {
  ui = UiControl::RadioButtons;
  // The order of the ids fixes the stored values, so reordering them changes what a saved number
  // selects.
  ctrl_ids = controlIds;
  return *this;
}
