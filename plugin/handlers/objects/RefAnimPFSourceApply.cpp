// RefAnimPFSource: re-applying the kept edits after a reload, the duplicate
// detach, the scene callbacks and copies of the record.
#include "handlers/objects/RefAnimPFSource.h"

#include "noderef/RefNode.h"
#include "notify/Notify.h"
#include "plugins/ParticleFlow.h"
#include "records/EmptyBaseObject.h"
#include "records/RefHolder.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "util/DuplicatedRecords.h"
#include "util/OperationState.h"

#include <algorithm>

namespace {

// Resolves a stored handle each time it is needed, so a node deleted since gives null instead of a
// dangling pointer. Zero, or a handle that now leads to something other than a node, gives null
// too; callers must test the result.
INode* LiveNode(AnimHandle handle) {
  return handle ? dynamic_cast<INode*>(Animatable::GetAnimByHandle(handle)) : nullptr;
}

IPFActionList* ActionListOf(ReferenceTarget* object) {
  Object* pf = GetPFObject(dynamic_cast<Object*>(object));
  return pf ? static_cast<IPFActionList*>(pf->GetInterface(PFACTIONLIST_INTERFACE)) : nullptr;
}

// A holder a duplicate put around an action node's helper object.
Object* WrappedHelper(INode* action) {
  Object* obj = action ? action->GetObjectRef() : nullptr;
  if (!obj || obj->ClassID() != REFHOLDER_CLASS_ID) return nullptr;
  auto* held = dynamic_cast<Object*>(obj->GetReference(0));
  return held && held->SuperClassID() == HELPER_CLASS_ID ? held : nullptr;
}

// Running this twice is harmless: an action whose object is no longer a holder is left as it is.
// An action shared by two lists is therefore unwrapped by whichever list comes first.
void UnwrapActions(IPFActionList* list) {
  if (!list) return;
  for (int i = 0; i < list->NumActions(); ++i) {
    INode* action = list->GetAction(i);
    if (Object* helper = WrappedHelper(action)) action->SetObjectRef(helper);
  }
}

// Where a name is found among n items around a stored index: at the index,
// else the nearer of the first matches after and before it (ties go after);
// an index outside the items takes the last match. -1 when none matches.
template <class NameAt>
int SearchName(const MSTR& name, int index, int n, NameAt nameAt) {
  // An empty position makes nameAt return false, so it cannot match even when the name searched
  // for is empty.
  auto matches = [&](int i) {
    MSTR candidate;
    return nameAt(i, candidate) && candidate == name;
  };
  if (index < 0 || index >= n) {
    for (int i = n - 1; i >= 0; --i)
      if (matches(i)) return i;
    return -1;
  }
  if (matches(index)) return index;
  int after = -1;
  for (int i = index + 1; i < n && after < 0; ++i)
    if (matches(i)) after = i;
  int before = -1;
  for (int i = index - 1; i >= 0 && before < 0; --i)
    if (matches(i)) before = i;
  // With index 5 and matches at 3 and 7, both are 2 away and 7 is returned; with matches at 4 and
  // 7, the distances are 1 and 2 and 4 is returned. When neither side matched, after is still -1
  // and is the result.
  if (before < 0) return after;
  if (after >= 0 && after - index <= index - before) return after;
  return before;
}

} // namespace

// ---------------------------------------------------------------------------
// Unload and duplicate.

void RefAnimPFSource::Collect(Animatable* root) {
  RefAnim::Collect(root);
  ReferenceTarget* object = GetAnim();
  auto* node = dynamic_cast<INode*>(root);
  if (!object || !node) return;

  // Added actions are reason enough to keep the node. Without them, the first tracked action whose
  // node record reports local dependents decides, and the dependents are counted afresh before
  // they are asked for.
  bool open = !addedActions.empty();
  for (std::size_t i = 0; !open && i < monitoredActions.size(); ++i) {
    if (monitoredActions[i]->added) continue;
    RefNode* record = FindRefNode(LiveNode(monitoredActions[i]->node));
    if (!record) continue;
    record->UpdateLocalDependents();
    open = record->HasLocalDependents() != FALSE;
  }
  const int state = GetOperationState();
  if (open) {
    INode* parent = node->GetParentNode();
    if (sourceKind == 1 && parent && !parent->IsRootNode()) {
      Object* parentObject = parent->GetObjectRef();
      if (parentObject && parentObject->ClassID() == PF_SYSTEM_CLASS_ID) node->Detach(0, 0);
    }
    if (!sourceNode) ReplaceReference(1, node);
    // The node must still hold the tracked object. Once parked it holds the placeholder, so a
    // second Collect neither wraps its actions again nor appends the record twice.
    if (state == Duplicating && node->GetObjectRef() == object) {
      // Set before the node lets go of the object: IsRealDependency counts the tracked object only
      // while this is on, and that is what keeps it alive while no node holds it.
      detachActive = 1;
      RegisterNotification(&ForgetNodeProc, this, NOTIFY_SCENE_PRE_DELETED_NODE);
      detachedNode = Animatable::GetHandleByAnim(node);
      node->SetObjectRef(new EmptyBaseObject);
      if (IPFActionList* list = ActionListOf(object)) {
        for (int i = 0; i < list->NumActions(); ++i) {
          INode* action = list->GetAction(i);
          Object* actionObject = action ? action->GetObjectRef() : nullptr;
          // An action shared by two parked lists is wrapped once: the
          // unwrap knows one holder around a helper.
          if (!actionObject || actionObject->ClassID() == REFHOLDER_CLASS_ID) continue;
          auto* holder = new RefHolder;
          // The slot has to exist before it can be filled, and the holder takes the object before
          // the node drops it, so the object is never left without a dependent.
          holder->SetNumRefs(1);
          holder->ReplaceReference(0, actionObject);
          action->SetObjectRef(holder);
        }
      }
      GetDuplicatedRecordList().Append(this);
    }
  }
  if (state == PreSave) RegisterNotification(&PostSaveProc, this, NOTIFY_FILE_POST_SAVE);
}

void RefAnimPFSource::ReleaseExtraRefs() {
  ReferenceTarget* object = GetAnim();
  INode* parked = LiveNode(detachedNode);
  if (object && parked) {
    Object* placeholder = parked->GetObjectRef();
    // The object goes back only where the placeholder still sits; a node that was given another
    // object meanwhile keeps that one.
    if (placeholder && placeholder->ClassID() == EMPTY_BASE_OBJECT_CLASS_ID)
      parked->SetObjectRef(static_cast<Object*>(object));
  }
  // Cleared after the node has its object back, so the object has a real dependent again before
  // the record stops counting as one.
  detachActive = 0;
  UnwrapActions(ActionListOf(object));
  UnRegisterNotification(&ForgetNodeProc, this, NOTIFY_SCENE_PRE_DELETED_NODE);
}

// Runs before a node is deleted. Zeroing the handle makes LiveNode return null in
// ReleaseExtraRefs, so the tracked object is not put back into a node that is going away.
void RefAnimPFSource::ForgetNodeProc(void* param, NotifyInfo* info) {
  auto* record = static_cast<RefAnimPFSource*>(param);
  auto* node = info ? static_cast<INode*>(info->callParam) : nullptr;
  if (node && Animatable::GetHandleByAnim(node) == record->detachedNode) record->detachedNode = 0;
}

void RefAnimPFSource::UnwrapActionsProc(void* param, NotifyInfo*) {
  auto* record = static_cast<RefAnimPFSource*>(param);
  UnwrapActions(ActionListOf(record->GetAnim()));
  // The copies of the locally added actions were made from wrapped nodes and
  // are in no list yet: wrapped, no list would take them at the reload.
  for (const auto& e : record->addedActions)
    if (Object* helper = WrappedHelper(e->node)) e->node->SetObjectRef(helper);
  // Works once per copied record. The function, record and code must be the same three that Clone
  // registered, or the callback stays in place.
  UnRegisterNotification(&UnwrapActionsProc, record, NOTIFY_POST_NODES_CLONED);
}

ReferenceTarget* RefAnimPFSource::Clone(RemapDir& remap) {
  auto* copy = new RefAnimPFSource(sourceKind);
  BaseClone(this, copy, remap);
  for (const auto& t : toggledActions) copy->toggledActions.push_back(std::make_unique<ToggledAction>(*t));
  copy->deletedConnections = CopyConnections(deletedConnections);
  // The entry goes into the table with a null node first, because ReplaceReference stores the node
  // through the entry's reference number. Copying the pointer directly would leave a node the copy
  // has no reference to.
  for (const auto& a : addedActions) {
    auto entry = std::make_unique<AddedAction>(*a);
    entry->node = nullptr;
    copy->addedActions.push_back(std::move(entry));
    copy->ReplaceReference(copy->AddedRef(copy->addedActions.size() - 1), a->node);
  }
  // Wired events come after all added actions because their numbers depend on how many there are:
  // with two added actions these hold references 2 and 3, and the first wired event is 2 + 2 + 0 =
  // 4.
  for (INode* c : addedConnections) {
    copy->addedConnections.push_back(nullptr);
    copy->ReplaceReference(copy->ConnectionRef(copy->addedConnections.size() - 1), c);
  }
  // The operation that copies this record may copy the added action nodes
  // too (a duplicate does): the copy's system must then get the copies, not
  // the original's nodes, which would sit in two systems.
  if (!addedActions.empty() || !addedConnections.empty()) {
    remap.AddPostPatchProc([copy, &remap] {
      // Starts at 2, so the tracked object and the record's node are not remapped here. A node the
      // operation did not copy has no twin, and the copy goes on referring to the original.
      for (int i = 2; i < copy->NumRefs(); ++i) {
        ReferenceTarget* node = copy->GetReference(i);
        ReferenceTarget* twin = node ? remap.FindMapping(node) : nullptr;
        if (twin && twin != node) copy->ReplaceReference(i, twin);
      }
    });
  }
  if (!copy->addedActions.empty()) RegisterNotification(&UnwrapActionsProc, copy, NOTIFY_POST_NODES_CLONED);
  return copy;
}

// ---------------------------------------------------------------------------
// Reload.

void RefAnimPFSource::Override(Animatable* root) {
  Animatable* found = nullptr;
  Animatable* parent = nullptr;
  int subIndex = -1;
  int tabIndex = -1;
  PathNumbers used;
  if (!GetAnimByPath(root, found, parent, subIndex, tabIndex, used) || !found) return;
  const Class_ID id = found->ClassID();
  if (id != PF_SOURCE_CLASS_ID && id != PF_ACTION_LIST_CLASS_ID) return;
  ReferenceTarget* target = AsRefTarget(found);
  if (!target || !TestFlag(Modified)) return;
  // The base version is called, not this class's own SetAnim; the monitored table is rebuilt
  // later, when PostOverride calls SyncMonitored.
  RefAnim::SetAnim(target);
  SetPathByNumber(used, FALSE);
  RegisterWithHelper();
}

void RefAnimPFSource::PostOverride() {
  ReferenceTarget* object = GetAnim();
  IPFActionList* list = ActionListOf(object);
  if (!list) return;
  // Must come first: the added actions below are inserted into this table by position, and the
  // toggled ones are looked up in it.
  SyncMonitored(list, object);
  editing = true;
  for (const auto& e : addedActions) {
    if (!e->node) continue;
    auto monitored = std::make_unique<MonitoredAction>();
    monitored->node = Animatable::GetHandleByAnim(e->node);
    monitored->active = e->active;
    // A plain pointer to an entry that addedActions owns. It survives growth of that vector, but
    // removing the entry leaves it dangling unless the monitored row is unlinked too.
    monitored->added = e.get();
    const int count = static_cast<int>(monitoredActions.size());
    // The clamped place is written back to the kept entry. With 3 monitored actions a stored index
    // of 7 becomes 3, which inserts at the end.
    if (e->index >= count) e->index = count;
    if (e->index < 0) e->index = 0;
    monitoredActions.insert(monitoredActions.begin() + e->index, std::move(monitored));
    // Empty positions before the place push it on by one each.
    int j = e->index;
    // For a list of A, empty, B and index 1: position 0 is passed, the empty position 1 raises j
    // to 2, and position 2 is filled and not below j, so the action goes in at 2, just before B.
    // If j reaches the list's length the action is appended.
    for (int pos = 0; pos < list->NumActions(); ++pos) {
      const bool filled = list->GetAction(pos) != nullptr;
      if (filled && pos >= j) break;
      if (!filled) ++j;
    }
    if (j < list->NumActions()) {
      list->InsertAction(e->node, j);
      list->ActivateAction(j, e->active != 0);
    } else {
      list->AppendAction(e->node);
      list->ActivateAction(list->NumActions() - 1, e->active != 0);
    }
  }
  // Counted after the insertions, so the search covers the added actions as well.
  const int n = list->NumActions();
  for (const auto& t : toggledActions) {
    const int a = SearchName(t->name, t->index, n, [list](int i, MSTR& name) {
      INode* action = list->GetAction(i);
      if (action) name = PFDisplayName(action);
      return action != nullptr;
    });
    if (a < 0 || a >= static_cast<int>(monitoredActions.size())) continue;
    MonitoredAction& entry = *monitoredActions[static_cast<std::size_t>(a)];
    // An added action carries its own active state, and an action already claimed by an earlier
    // entry is not claimed twice. In both cases this entry is passed over, without looking for
    // another match.
    if (entry.added || entry.toggled) continue;
    t->index = a;
    list->ActivateAction(a, t->active != 0);
    entry.toggled = t.get();
    entry.active = t->active;
  }
  IPFActionListSet* set = sourceKind == 1 ? ListSet() : nullptr;
  if (set) {
    // Wires are removed before the local ones are appended; the other way round, a removed wire's
    // name could match an event that was just wired. The number of wires is read anew for each
    // entry because every removal shortens the set.
    for (const auto& d : deletedConnections) {
      const int a = SearchName(d->name, d->index, set->NumActionLists(), [set](int i, MSTR& name) {
        INode* wired = set->GetActionList(i);
        if (wired) name = PFDisplayName(wired);
        return wired != nullptr;
      });
      if (a >= 0) set->RemoveActionList(a);
    }
    for (std::size_t i = 0; i < addedConnections.size();) {
      INode* wired = addedConnections[i];
      if (!wired) {
        addedConnections.erase(addedConnections.begin() + static_cast<std::ptrdiff_t>(i));
        // The index stays put, since the next entry has moved into the erased place.
        continue;
      }
      Object* obj = wired->GetObjectRef();
      Object* pf = obj ? GetPFObject(obj->FindBaseObject()) : nullptr;
      // An event whose node no longer holds an action list is not wired, but its entry is kept.
      if (pf && pf->ClassID() == PF_ACTION_LIST_CLASS_ID) set->AppendActionList(wired);
      ++i;
    }
  }
  editing = false;
  // Taken after the record's own removals and appends, so that the stored wiring already includes
  // them.
  if (set) TakeSnapshot();
}

void RefAnimPFSource::PostOpenProc(void* param, NotifyInfo*) {
  auto* record = static_cast<RefAnimPFSource*>(param);
  UnRegisterNotification(&PostOpenProc, record, NOTIFY_FILE_POST_OPEN);
  UnRegisterNotification(&PostOpenProc, record, NOTIFY_FILE_POST_MERGE);
  IPFActionList* list = record->ActionList();
  if (!list) return;
  // Handles do not outlast a session, so those loaded with the file are replaced by position from
  // the live list. With 5 monitored rows and 3 actions only the first 3 are renewed.
  const int n = std::min(static_cast<int>(record->monitoredActions.size()), list->NumActions());
  for (int i = 0; i < n; ++i)
    record->monitoredActions[static_cast<std::size_t>(i)]->node = Animatable::GetHandleByAnim(list->GetAction(i));
  if (record->sourceKind == 1) record->TakeSnapshot();
}

// Sets the list to the display state it already reports, once after the save, then unregisters
// until a later Collect before a save registers it again.
void RefAnimPFSource::PostSaveProc(void* param, NotifyInfo*) {
  auto* record = static_cast<RefAnimPFSource*>(param);
  if (IPFActionList* list = record->ActionList()) {
    if (list->IsDisplayOn()) list->DisplayOn();
    else list->DisplayOff();
  }
  UnRegisterNotification(&PostSaveProc, record, NOTIFY_FILE_POST_SAVE);
}
