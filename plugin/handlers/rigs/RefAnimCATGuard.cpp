// What runs around every RefAnimCAT while the scene is edited: its
// registrations, the bone-structure guard, the notification procedures that
// follow the undo state and CAT nodes made on the rig, and the live list.
#include "handlers/rigs/RefAnimCAT.h"
#include "util/StringTabUtils.h"

#include "anim/Control.h"
#include "handlers/rigs/CATCalls.h"
#include "handlers/rigs/IsCATControl.h"
#include "notify/Notify.h"
#include "notify/NotifyCodes.h"
#include "objects/Object.h"
#include "params/IParamBlock2.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "undo/Hold.h"
#include "util/MaxScript.h"
#include "util/SceneQueries.h"
#include "util/Settings.h"
#include "win/UIService.h"
#include "win/WinUser.h"

#include <algorithm>

namespace {

constexpr Class_ID kIKTargetObjectClassID(0x67A52F20, 0x2EAC1B81);
constexpr Class_ID kIKTargetControlClassID(0x71AF1A7D, 0x71C05DE1);
constexpr DWORD kNonBoneControlWord = 0x38095B21;

} // namespace

// The node-event callback of one record; the scene event manager owns it
// (registered with owner TRUE) and deletes it when the record unregisters.
class CATNodeCallback : public INodeEventCallback {
public:
  explicit CATNodeCallback(RefAnimCAT* record) : record_(record) {}
  void Added(NodeKeyTab&) override { record_->CheckBoneStructure(); }
  void Deleted(NodeKeyTab&) override { record_->CheckBoneStructure(); }

private:
  RefAnimCAT* record_;
};

// A CAT node made on the rig and not yet named: its first rename adds it to
// the reference under its new name. Knows its node by handle.
class CATRenameWait {
public:
  CATRenameWait(ULONG node, RefAnimCAT* record) : node_(node), record_(record) {}
  ULONG node_;
  RefAnimCAT* record_;
};

namespace {

void CATNodeNamedProc(void* param, NotifyInfo* info) {
  auto* wait = static_cast<CATRenameWait*>(param);
  const auto* change = static_cast<const NameChange*>(info ? info->callParam : nullptr);
  if (!change || !change->node || change->node->GetHandle() != wait->node_) return;
  RefAnimCAT* record = wait->record_;
  INode* node = change->node;
  const WStr name(change->newname);
  // Ends the wait (unregistered and freed) before the helper runs.
  record->ForgetWait(wait);
  record->HelperNotifyAnim(node, name.data());
}

void CATNodeCreatedProc(void* param, NotifyInfo* info) {
  auto* record = static_cast<RefAnimCAT*>(param);
  record->SetHoldRestoring(theHold.Restoring() ? TRUE : FALSE);
  if (theHold.RestoreOrRedoing()) return;
  auto* node = static_cast<INode*>(info ? info->callParam : nullptr);
  Object* object = node ? node->GetObjectRef() : nullptr;
  if (!object || object->ClassID() != kIKTargetObjectClassID) return;
  IParamBlock2* block = object->GetParamBlock(0);
  ReferenceTarget* ctrl = block ? block->GetReferenceTarget(0) : nullptr;
  if (!ctrl || ctrl->ClassID() != kIKTargetControlClassID || !IsCATControl(ctrl)) return;
  FPValue v;
  CallCAT(ctrl, CAT_CONTROL_INTERFACE_ID, kGetCATParentNode, v);
  INode* parent = ResultNode(v);
  if (parent && parent->GetTMController() == record->GetAnim()) record->AddWait(node);
}

void CATUndoStateProc(void* param, NotifyInfo*) {
  static_cast<RefAnimCAT*>(param)->SetHoldRestoring(theHold.Restoring() ? TRUE : FALSE);
}

} // namespace

// Never destroyed: records still in the scene when the process exits leave
// the list from their destructors, after the function-local statics made
// since the first record are gone.
Tab<RefAnimCAT*>& GetRefAnimCATList() {
  static auto* list = new Tab<RefAnimCAT*>;
  return *list;
}

RefAnimCAT::RefAnimCAT() {
  RegisterNotification(CATNodeCreatedProc, this, NOTIFY_SCENE_ADDED_NODE);
  RegisterNotification(CATUndoStateProc, this, NOTIFY_SCENE_POST_DELETED_NODE);
  if (ISceneEventManager* manager = GetISceneEventManager())
    eventCallbackKey_ = manager->RegisterCallback(new CATNodeCallback(this), FALSE, 0, TRUE);
  GetRefAnimCATList().Append(this);
}

RefAnimCAT::~RefAnimCAT() {
  UnRegisterNotification(CATNodeCreatedProc, this, NOTIFY_SCENE_ADDED_NODE);
  UnRegisterNotification(CATUndoStateProc, this, NOTIFY_SCENE_POST_DELETED_NODE);
  if (ISceneEventManager* manager = GetISceneEventManager()) manager->UnRegisterCallback(eventCallbackKey_);
  while (waits_.Count() > 0) ForgetWait(waits_[0]);
  ClearStringTab(ikTargetNames_);
  ClearStringTab(upNodeNames_);
  Tab<RefAnimCAT*>& list = GetRefAnimCATList();
  for (int i = 0; i < list.Count(); ++i) {
    if (list[i] == this) {
      list.Delete(i, 1);
      break;
    }
  }
}

void RefAnimCAT::AddWait(INode* node) {
  auto* wait = new CATRenameWait(node->GetHandle(), this);
  waits_.Append(wait);
  RegisterNotification(CATNodeNamedProc, wait, NOTIFY_NODE_RENAMED);
}

void RefAnimCAT::ForgetWait(CATRenameWait* wait) {
  UnRegisterNotification(CATNodeNamedProc, wait, NOTIFY_NODE_RENAMED);
  for (int i = 0; i < waits_.Count(); ++i) {
    if (waits_[i] == wait) {
      waits_.Delete(i, 1);
      break;
    }
  }
  delete wait;
}

int RefAnimCAT::CountBones(const Tab<INode*>& nodes) {
  int bones = 0;
  for (int i = 0; i < nodes.Count(); ++i) {
    INode* node = nodes[i];
    if (!node || !IsCATBoneObject(GetBaseObject(node))) continue;
    Control* tm = node->GetTMController();
    if (tm && tm->ClassID().PartA() != kNonBoneControlWord) ++bones;
  }
  return bones;
}

void RefAnimCAT::CheckBoneStructure() {
  ReferenceTarget* ctrl = GetAnim();
  FPValue v;
  if (!ctrl || !CallCAT(ctrl, CAT_PARENT_INTERFACE_ID, kGetCATRigNodes, v)) return;
  const Tab<INode*> nodes = ResultNodeTab(v);
  if (nodes.Count() == rigNodeCount_) return;
  const int bones = CountBones(nodes);
  bool warn = false;
  if (holdRestoring_) {
    rigNodeCount_ = nodes.Count();
    boneCount_ = bones;
    return;
  }
  if (bones > boneCount_) {
    warn = true;
  } else if (bones < boneCount_) {
    Interface* ip = GetCOREInterface();
    for (int i = 0; i < ip->GetSelNodeCount() && !warn; ++i)
      warn = IsCATBoneObject(GetBaseObject(ip->GetSelNode(i)));
    if (!warn) {
      rigNodeCount_ = nodes.Count();
      boneCount_ = bones;
    }
  }
  if (!warn) return;
  if (CanShowDialogs())
    MessageBoxW(UIService::Get().GetMainWindow(), L"The bone structure of a referenced CAT rig can't be modified.",
                L"Error", MB_ICONWARNING | MB_OK);
  RunMAXScript(L"actionMan.executeAction 0 \"40015\"", FALSE, nullptr, TRUE);
}
