/*
 * Tracks changes to a particle flow object's action list, and for source kind 1 to its set of
 * action lists, by comparing the live lists with remembered copies. SetAnim binds the object and
 * fills the copies; later messages reach NotifyRefChanged, whose Check methods find the difference
 * and enter it in the toggled, added and deleted tables. Monitored entries point into the toggled
 * and added tables, so these three must change together. Added actions and connections are
 * references numbered by table position, so a slot must exist before its reference is made. Save
 * and Load store the links as positions.
 */
#include "handlers/objects/RefAnimPFSource.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "handlers/objects/PFSourceRestore.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "noderef/RefNode.h"
#include "noderef/RefNodeMessages.h"
#include "notify/Notify.h"
#include "params/IParamBlock2.h"
#include "plugins/ParticleFlow.h"
#include "scene/INode.h"
#include "script/Listener.h"
#include "undo/Hold.h"
#include "util/ChunkIo.h"
#include "util/OperationState.h"
#include "util/RecordIdentity.h"
#include "util/SceneQueries.h"

#include <algorithm>
#include <new>

namespace {

class RefAnimPFSourceClassDesc : public KelvaronsClassDesc {
public:
  RefAnimPFSourceClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_PF_SOURCE, L"RefAnimPFSource", REFANIM_SUPER_CLASS_ID,
                           RefAnimPFSource::kClassID) {}
  // The cast to Animatable comes before the conversion to void*, because the caller can only turn
  // the pointer back into that type. A failed allocation gives null instead of throwing. New
  // records start as kind 1 until Load reads another.
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimPFSource(1)); }
};

// Handles are kept instead of pointers so that a node deleted in the meantime is found as null and
// not as a dangling address. Handle 0 stands for no node, matching HandleOf.
INode* LiveNode(AnimHandle handle) {
  return handle ? dynamic_cast<INode*>(Animatable::GetAnimByHandle(handle)) : nullptr;
}

AnimHandle HandleOf(INode* node) { return node ? Animatable::GetHandleByAnim(node) : 0; }

bool IsPFOwnerClass(Animatable* anim) {
  if (!anim) return false;
  const Class_ID id = anim->ClassID();
  return id == PF_SOURCE_CLASS_ID || id == PF_ACTION_LIST_CLASS_ID;
}

// A count read from a file: every entry it announces takes a chunk of at
// least a header's bytes, so a count the file cannot hold is damage.
IOResult ReadCount(ILoad* iload, int& count) {
  const IOResult res = ReadInt(iload, count);
  if (res != IO_OK) return res;
  constexpr std::size_t kSmallestChunk = 6;
  // The sign is tested first, since a negative count would turn into a huge size_t. A file of 600
  // bytes allows a count of at most 100, so the later reserve cannot be driven to an absurd size.
  if (count < 0 || static_cast<std::size_t>(count) > iload->FileLength() / kSmallestChunk) return IO_ERROR;
  return IO_OK;
}

// Writes the layout ReadNamedEntry expects: the name in a sub-chunk, then the integers in one.
// Both chunks are ended even when a write fails, so the nesting stays balanced for the caller.
IOResult WriteNamedEntry(ISave* isave, USHORT id, const MSTR& name, std::initializer_list<int> values) {
  isave->BeginChunk(id);
  isave->BeginChunk(0x00);
  IOResult res = isave->WriteWString(name.data());
  isave->EndChunk();
  if (res == IO_OK) res = WriteInts(isave, 0x01, values);
  isave->EndChunk();
  return res;
}

// Sub-chunk 0 a name, sub-chunk 1 the integers.
IOResult ReadNamedEntry(ILoad* iload, MSTR& name, int* values, int count) {
  IOResult res = iload->OpenChunk();
  if (res != IO_OK) return res;
  wchar_t* text = nullptr;
  res = iload->ReadWStringChunk(&text);
  if (res == IO_OK) name = MSTR(text ? text : L"");
  // The sub-chunk is closed whether or not the read worked, and a read error is reported ahead of
  // a closing error. The integers are read by position, so their order must match the list given
  // to WriteNamedEntry.
  IOResult closed = iload->CloseChunk();
  if (res != IO_OK) return res;
  if (closed != IO_OK) return closed;
  res = iload->OpenChunk();
  if (res != IO_OK) return res;
  for (int i = 0; i < count && res == IO_OK; ++i) res = ReadInt(iload, values[i]);
  closed = iload->CloseChunk();
  return res != IO_OK ? res : closed;
}

} // namespace

// A referenced node answers with its record's name, other nodes with their own. Null gives an
// empty name, which callers rely on when a removed node can no longer be found.
MSTR PFDisplayName(INode* node) {
  if (!node) return MSTR();
  if (RefNode* record = FindRefNode(node)) return record->GetName();
  return MSTR(node->GetName());
}

RefAnimPFSource::RefAnimPFSource(int sourceKind) : sourceKind(sourceKind) {}

// The callbacks go first because each was registered with this record as its parameter and would
// otherwise run on a destroyed object. ClearEntries then still needs the tables intact to release
// the references by number.
RefAnimPFSource::~RefAnimPFSource() {
  UnregisterCallbacks();
  ClearEntries();
  monitoredActions.clear();
}

void RefAnimPFSource::UnregisterCallbacks() {
  UnRegisterNotification(&PostOpenProc, this, NOTIFY_FILE_POST_OPEN);
  UnRegisterNotification(&PostOpenProc, this, NOTIFY_FILE_POST_MERGE);
  UnRegisterNotification(&PostSaveProc, this, NOTIFY_FILE_POST_SAVE);
  UnRegisterNotification(&ForgetNodeProc, this, NOTIFY_SCENE_PRE_DELETED_NODE);
  UnRegisterNotification(&UnwrapActionsProc, this, NOTIFY_POST_NODES_CLONED);
}

int RefAnimPFSource::KindCode() { return sourceKind != 0 ? 0x30016 : 0x30017; }

MSTR& RefAnimPFSource::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_PF_SOURCE); }

INode* RefAnimPFSource::GetDetachedNode() const { return LiveNode(detachedNode); }

// ---------------------------------------------------------------------------
// References.

int RefAnimPFSource::NumRefs() { return 2 + static_cast<int>(addedActions.size() + addedConnections.size()); }

// Numbers run: 0 the base record's object, 1 the source node, then the added actions, then the
// added connections. With two actions and one connection, 2 and 3 are the actions, 4 is the
// connection and NumRefs is 5. Connection numbers therefore move whenever an action is added or
// removed.
RefTargetHandle RefAnimPFSource::GetReference(int i) {
  if (i <= 0) return RefAnim::GetReference(i);
  if (i == 1) return sourceNode;
  auto k = static_cast<std::size_t>(i - 2);
  if (k < addedActions.size()) return addedActions[k]->node;
  k -= addedActions.size();
  return k < addedConnections.size() ? addedConnections[k] : nullptr;
}

void RefAnimPFSource::SetReference(int i, RefTargetHandle rtarg) {
  if (i <= 0) {
    RefAnim::SetReference(i, rtarg);
    // Binding while idle asks for word of the next file open or merge. Binding in the middle of
    // another operation skips this, as does clearing the reference.
    if (i == 0 && rtarg && GetOperationState() == Idle) {
      RegisterNotification(&PostOpenProc, this, NOTIFY_FILE_POST_OPEN);
      RegisterNotification(&PostOpenProc, this, NOTIFY_FILE_POST_MERGE);
    }
    return;
  }
  // A target that is not a node is stored as null. The slots are never created here: a number
  // beyond both tables is ignored.
  auto* node = dynamic_cast<INode*>(rtarg);
  if (i == 1) {
    sourceNode = node;
    return;
  }
  auto k = static_cast<std::size_t>(i - 2);
  if (k < addedActions.size()) {
    addedActions[k]->node = node;
    return;
  }
  k -= addedActions.size();
  if (k < addedConnections.size()) addedConnections[k] = node;
}

// The tracked object counts as a real dependency just while detachActive is set. The source node,
// added actions and added connections always do, so the record's reference holds on to them.
BOOL RefAnimPFSource::IsRealDependency(ReferenceTarget* target) {
  if (target && target == GetAnim()) return detachActive != 0 ? TRUE : FALSE;
  return TRUE;
}

void RefAnimPFSource::SetFlag(int mask, BOOL on, BOOL undoable) {
  // LocDep on its own is ignored, so this record cannot be given that state through SetFlag. Other
  // masks go to the base.
  if (mask == LocDep) return;
  RefAnim::SetFlag(mask, on, undoable);
}

// Puts the added actions' nodes on the list of nodes handed in, skipping those already there so
// that none appears twice.
void RefAnimPFSource::PreOverrideHook(Tab<INode*>& nodes) {
  for (const auto& e : addedActions)
    if (e->node && nodes.Find(e->node) < 0) nodes.Append(e->node);
}

// ---------------------------------------------------------------------------
// The tracked list and its monitor.

IPFActionList* RefAnimPFSource::ActionList() {
  // Looked up afresh from the bound object at each call, so no interface pointer outlives a change
  // of object. Null means nothing is bound or the object has no such interface; callers then do
  // nothing.
  Object* pf = GetPFObject(dynamic_cast<Object*>(GetAnim()));
  return pf ? static_cast<IPFActionList*>(pf->GetInterface(PFACTIONLIST_INTERFACE)) : nullptr;
}

IPFActionListSet* RefAnimPFSource::ListSet() {
  Object* pf = GetPFObject(dynamic_cast<Object*>(GetAnim()));
  return pf ? static_cast<IPFActionListSet*>(pf->GetInterface(PFACTIONLISTSET_INTERFACE)) : nullptr;
}

// Searches the action's dependents for a claim on it: a record of this class listing it as added,
// or a parameter block owned by a different particle flow object. Such an owner counts only if a
// node for it can be found, so a leftover object without a node does not hold the action.
bool RefAnimPFSource::IsUsedElsewhere(INode* action, ReferenceTarget* object) {
  for (ReferenceMaker* maker : action->Dependents()) {
    if (auto* record = dynamic_cast<RefAnimPFSource*>(maker)) {
      for (const auto& e : record->addedActions)
        if (e->node == action) return true;
      continue;
    }
    if (maker->SuperClassID() != PARAMETER_BLOCK2_CLASS_ID) continue;
    auto* block = dynamic_cast<IParamBlock2*>(maker);
    auto* owner = block ? dynamic_cast<ReferenceTarget*>(block->GetOwner()) : nullptr;
    if (owner && owner != object && IsPFOwnerClass(owner) && FindOwnerNode(owner)) return true;
  }
  return false;
}

void RefAnimPFSource::SyncMonitored(IPFActionList* list, ReferenceTarget* object) {
  monitoredActions.clear();
  if (!list) return;
  // RemoveAction makes the object send change messages. With editing set, NotifyRefChanged ignores
  // them, so the record's own clean-up is not taken for a user's change.
  editing = true;
  for (int i = 0; i < list->NumActions();) {
    INode* action = list->GetAction(i);
    if (action && IsUsedElsewhere(action, object)) {
      // The index stays put after a removal, because the next action has moved into this position.
      list->RemoveAction(i);
      continue;
    }
    // One entry per remaining action, in list order, so that position i in monitoredActions is
    // position i in the list. An empty list slot still gets an entry, with handle 0, to keep the
    // two aligned. The new entries carry no links to the toggled or added tables.
    auto entry = std::make_unique<MonitoredAction>();
    entry->node = HandleOf(action);
    entry->active = list->IsActionActive(i) ? 1 : 0;
    monitoredActions.push_back(std::move(entry));
    ++i;
  }
  editing = false;
}

// Stores the set's lists as handles in set order. CheckConnections later finds a change by the
// first position where the two disagree.
void RefAnimPFSource::TakeSnapshot() {
  connectionSnapshot.clear();
  IPFActionListSet* set = ListSet();
  if (!set) return;
  for (int i = 0; i < set->NumActionLists(); ++i) connectionSnapshot.push_back(HandleOf(set->GetActionList(i)));
}

void RefAnimPFSource::SetAnim(ReferenceTarget* anim) {
  if (anim) {
    Object* pf = GetPFObject(dynamic_cast<Object*>(anim));
    // The list is taken from the argument, since GetAnim still returns the former object until the
    // base SetAnim has run. TakeSnapshot goes through GetAnim and so has to wait until after that
    // call.
    auto* list = pf ? static_cast<IPFActionList*>(pf->GetInterface(PFACTIONLIST_INTERFACE)) : nullptr;
    SyncMonitored(list, anim);
  }
  RefAnim::SetAnim(anim);
  if (anim && sourceKind == 1) TakeSnapshot();
}

void RefAnimPFSource::MarkChanged() {
  if (!TestFlag(Modified)) SetFlag(Modified, TRUE, TRUE);
}

void RefAnimPFSource::CheckActivation() {
  IPFActionList* list = ActionList();
  if (!list) return;
  // The lengths can differ for a moment when an addition or removal is still to be processed.
  // Comparing just the shared positions avoids reading past either end.
  const int n = std::min(static_cast<int>(monitoredActions.size()), list->NumActions());
  bool held = false;
  for (int i = 0; i < n; ++i) {
    MonitoredAction& entry = *monitoredActions[static_cast<std::size_t>(i)];
    const int s = list->IsActionActive(i) ? 1 : 0;
    if (s == (entry.active != 0 ? 1 : 0)) continue;
    // One restore object covers all the toggles found in this pass. It is put before the first
    // entry is altered, so that it is built from the tables as they were.
    if (!held && theHold.Holding()) theHold.Put(new PFActionsRestore(this));
    held = true;
    // An added action carries its state in its own entry and gets no toggled entry. For the others
    // the first switch creates one and later switches update it: on to off stores 0, and back to
    // on stores 1 in the same entry instead of removing it.
    if (entry.added) {
      entry.added->active = s;
    } else if (entry.toggled) {
      entry.toggled->active = s;
    } else {
      auto toggled = std::make_unique<ToggledAction>();
      toggled->name = PFDisplayName(list->GetAction(i));
      toggled->index = i;
      toggled->active = s;
      entry.toggled = toggled.get();
      toggledActions.push_back(std::move(toggled));
      MarkChanged();
    }
    entry.active = s;
  }
}

// The reference goes while the entry still holds its position, because the reference number is
// worked out from it. Erasing first would make the number point at the next action or connection.
void RefAnimPFSource::RemoveAddedAt(std::size_t position) {
  if (addedActions[position]->node) DeleteReference(AddedRef(position));
  addedActions.erase(addedActions.begin() + static_cast<std::ptrdiff_t>(position));
}

// Expects the list to differ from the monitored copy by one action, in keeping with a message per
// change. Equal lengths mean there is nothing to do. With A, B, C monitored and A, X, B, C live,
// the first difference is at position 1, so X is entered there and B and C are renumbered to 2 and
// 3.
void RefAnimPFSource::CheckActions() {
  IPFActionList* list = ActionList();
  if (!list) return;
  const int m = static_cast<int>(monitoredActions.size());
  const int n = list->NumActions();
  if (n == m) return;
  // Built before anything changes but handed to the hold at the very end. If a step throws, the
  // unique_ptr frees it and no half-finished undo step is left behind.
  std::unique_ptr<PFActionsRestore> before(theHold.Holding() ? new PFActionsRestore(this) : nullptr);
  // k: the first position whose node differs (the shorter length when none).
  const int common = std::min(m, n);
  int k = 0;
  while (k < common && monitoredActions[static_cast<std::size_t>(k)]->node == HandleOf(list->GetAction(k))) ++k;
  int renumberFrom = k;
  if (n > m) {
    INode* action = list->GetAction(k);
    auto added = std::make_unique<AddedAction>();
    added->index = k;
    added->active = list->IsActionActive(k) ? 1 : 0;
    auto at = std::find_if(addedActions.begin(), addedActions.end(), [k](const auto& e) { return e->index > k; });
    const auto position = static_cast<std::size_t>(at - addedActions.begin());
    auto monitored = std::make_unique<MonitoredAction>();
    monitored->node = HandleOf(action);
    monitored->active = added->active;
    // The link and the state have to be taken here, because the insert below moves the entry away.
    // The entry's address stays the same, as the table holds unique_ptrs.
    monitored->added = added.get();
    addedActions.insert(at, std::move(added));
    // ReplaceReference arrives in SetReference, which writes the node into addedActions at this
    // position. The entry must therefore be in the table already, with its node still null.
    ReplaceReference(AddedRef(position), action);
    monitoredActions.insert(monitoredActions.begin() + k, std::move(monitored));
    MarkChanged();
    renumberFrom = k + 1;
  } else {
    // Here the list is shorter, so k is a valid monitored position. The action's added and toggled
    // entries go before the monitored one, since the links to them are read from it.
    MonitoredAction& gone = *monitoredActions[static_cast<std::size_t>(k)];
    if (const int a = PositionOf(addedActions, gone.added); a >= 0) RemoveAddedAt(static_cast<std::size_t>(a));
    if (const int t = PositionOf(toggledActions, gone.toggled); t >= 0)
      toggledActions.erase(toggledActions.begin() + t);
    monitoredActions.erase(monitoredActions.begin() + k);
  }
  // Entries behind the change have shifted by one, so their stored indexes are set again from
  // their new positions. After an insertion the new entry is skipped, having its index already.
  for (std::size_t i = static_cast<std::size_t>(renumberFrom); i < monitoredActions.size(); ++i) {
    if (monitoredActions[i]->added) monitoredActions[i]->added->index = static_cast<int>(i);
    if (monitoredActions[i]->toggled) monitoredActions[i]->toggled->index = static_cast<int>(i);
  }
  if (before) theHold.Put(before.release());
}

// Works like CheckActions on the set of lists, one list per call. The flag says whether a missing
// list that was not added by the user is entered as deleted; it is false when the list was dropped
// as a whole.
void RefAnimPFSource::CheckConnections(bool recordDeletions) {
  IPFActionListSet* set = ListSet();
  if (!set) return;
  const int s = static_cast<int>(connectionSnapshot.size());
  const int n = set->NumActionLists();
  if (n == s) return;
  const int common = std::min(s, n);
  int k = 0;
  while (k < common && connectionSnapshot[static_cast<std::size_t>(k)] == HandleOf(set->GetActionList(k))) ++k;
  if (n > s) {
    INode* list = set->GetActionList(k);
    connectionSnapshot.insert(connectionSnapshot.begin() + k, HandleOf(list));
    // The slot is appended empty and then filled through SetReference. Appending at the end leaves
    // the numbers of the earlier connections unchanged.
    addedConnections.push_back(nullptr);
    ReplaceReference(ConnectionRef(addedConnections.size() - 1), list);
    MarkChanged();
    return;
  }
  std::unique_ptr<PFConnectionsRestore> before(theHold.Holding() ? new PFConnectionsRestore(this) : nullptr);
  const AnimHandle gone = connectionSnapshot[static_cast<std::size_t>(k)];
  INode* node = LiveNode(gone);
  auto added = std::find(addedConnections.begin(), addedConnections.end(), node);
  // The null test matters: a removed connection leaves an empty slot in addedConnections, and a
  // node that is gone would match it. For a list added earlier, clearing its reference undoes the
  // addition, and the slot stays so that the numbers after it hold.
  if (node && added != addedConnections.end()) {
    DeleteReference(ConnectionRef(static_cast<std::size_t>(added - addedConnections.begin())));
  } else if (recordDeletions) {
    auto deleted = std::make_unique<DeletedConnection>();
    deleted->name = PFDisplayName(node);
    // The index is the position at the time of removal, not the original one. Removing B and then
    // C from A, B, C gives 1 both times, so the entries make sense only in the order stored.
    deleted->index = k;
    deletedConnections.push_back(std::move(deleted));
    MarkChanged();
  }
  connectionSnapshot.erase(connectionSnapshot.begin() + k);
  if (before) theHold.Put(before.release());
}

void RefAnimPFSource::StripUsedElsewhere() {
  IPFActionList* list = ActionList();
  // Live and monitored actions are paired by position here, which works only if both have the same
  // length. Each removal is made at the same index in both, so the remaining entries keep their
  // active states and links.
  if (!list || list->NumActions() != static_cast<int>(monitoredActions.size())) return;
  editing = true;
  for (int i = 0; i < list->NumActions();) {
    INode* action = list->GetAction(i);
    if (action && IsUsedElsewhere(action, GetAnim())) {
      list->RemoveAction(i);
      if (i < static_cast<int>(monitoredActions.size())) monitoredActions.erase(monitoredActions.begin() + i);
      continue;
    }
    ++i;
  }
  editing = false;
}

RefResult RefAnimPFSource::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                            BOOL) {
  // Exceptions are caught and reported here so that none travels into the host's message dispatch.
  try {
    ReferenceTarget* object = GetAnim();
    // Messages caused by the record's own edits are dropped, as are those arriving with no object
    // bound.
    if (editing || !object) return REF_STOP;
    const int state = GetOperationState();
    // The node sends this after a reload moved the records to it; the
    // tracked object itself never does.
    if (message == REFMSG_KV_NODE_RETARGETED) {
      if (state == Loading && (hTarget == object || (sourceNode && hTarget == sourceNode))) StripUsedElsewhere();
      return REF_STOP;
    }
    if (hTarget != object || state != Idle) return REF_STOP;
    const bool connection = message == PFMSG_LISTS_CHANGED || message == PFMSG_LIST_DROPPED;
    // While undo or redo runs, list changes are not new user changes, so nothing is recorded. The
    // connection snapshot is read again, because SetDeletedConnections puts back the deleted
    // entries and not the snapshot.
    if (IsHoldRestoring()) {
      if (connection && sourceKind == 1) TakeSnapshot();
      return REF_STOP;
    }
    if (message == PFMSG_ACTION_ACTIVATED) {
      CheckActivation();
    } else if (message == PFMSG_ACTIONS_CHANGED) {
      // Dropping a list can change both the actions and the connections, so both are compared; the
      // lost connection is not recorded as a deletion.
      CheckActions();
    } else if (message == PFMSG_LIST_DROPPED) {
      CheckActions();
      if (sourceKind == 1) CheckConnections(false);
    } else if (message == PFMSG_LISTS_CHANGED && sourceKind == 1) {
      CheckConnections(true);
    }
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

// ---------------------------------------------------------------------------
// Undo access.

PFActionTables RefAnimPFSource::CopyActionTables() const {
  return PFActionTables(toggledActions, addedActions, monitoredActions);
}

void RefAnimPFSource::SetActionTables(const PFActionTables& tables) {
  // Works on a fresh copy so that the caller's tables stay usable for another undo or redo. The
  // three tables are replaced together, because the monitored entries must link into the very
  // toggled and added entries installed with them.
  PFActionTables copy(tables.toggled, tables.added, tables.monitored);
  toggledActions = std::move(copy.toggled);
  addedActions = std::move(copy.added);
  monitoredActions = std::move(copy.monitored);
}

void RefAnimPFSource::SetDeletedConnections(const DeletedConnections& entries) {
  deletedConnections = CopyConnections(entries);
}

// ---------------------------------------------------------------------------
// Files.

IOResult RefAnimPFSource::Save(ISave* isave) {
  IOResult res = SaveBaseChunksWrapped(isave);
  if (res == IO_OK) res = WriteInts(isave, kSourceKindChunk, {sourceKind});
  if (res == IO_OK && !toggledActions.empty()) {
    res = WriteInts(isave, kToggledCountChunk, {static_cast<int>(toggledActions.size())});
    for (const auto& t : toggledActions)
      if (res == IO_OK) res = WriteNamedEntry(isave, kToggledChunk, t->name, {t->index, t->active});
  }
  if (res == IO_OK && !addedActions.empty()) {
    res = WriteInts(isave, kAddedCountChunk, {static_cast<int>(addedActions.size())});
    for (const auto& a : addedActions) {
      if (res != IO_OK) break;
      isave->BeginChunk(kAddedChunk);
      // The action's node is not in the chunk, as it is a reference. Connections consist of
      // nothing but that, so a count is enough for them.
      res = WriteInts(isave, 0x00, {a->index, a->active});
      isave->EndChunk();
    }
  }
  if (res == IO_OK && !addedConnections.empty())
    res = WriteInts(isave, kConnectionCountChunk, {static_cast<int>(addedConnections.size())});
  if (res == IO_OK && !deletedConnections.empty()) {
    res = WriteInts(isave, kDeletedCountChunk, {static_cast<int>(deletedConnections.size())});
    for (const auto& d : deletedConnections)
      if (res == IO_OK) res = WriteNamedEntry(isave, kDeletedChunk, d->name, {d->index});
  }
  // The monitored table is written last because its entries name added and toggled entries by
  // position, and those must be loaded first. An active action linked to the first added entry and
  // to no toggled one is written as 1, 0 and a negative number.
  if (res == IO_OK && IsPersistReference()) {
    res = WriteInts(isave, kMonitoredCountChunk, {static_cast<int>(monitoredActions.size())});
    for (const auto& m : monitoredActions)
      if (res == IO_OK)
        res = WriteInts(isave, kMonitoredChunk,
                        {m->active, PositionOf(addedActions, m->added), PositionOf(toggledActions, m->toggled)});
  }
  return res;
}

IOResult RefAnimPFSource::LoadEntryChunk(ILoad* iload, USHORT id) {
  int count = 0;
  switch (id) {
  case kBaseChunksWrapper: return RefAnim::Load(iload);
  case kSourceKindChunk: return ReadInt(iload, sourceKind);
  case kToggledCountChunk:
  case kAddedCountChunk:
  case kDeletedCountChunk:
  case kMonitoredCountChunk: {
    const IOResult res = ReadCount(iload, count);
    if (res != IO_OK) return res;
    const auto room = static_cast<std::size_t>(count);
    if (id == kToggledCountChunk) toggledActions.reserve(room);
    else if (id == kAddedCountChunk) addedActions.reserve(room);
    else if (id == kDeletedCountChunk) deletedConnections.reserve(room);
    else {
      monitoredActions.clear();
      monitoredActions.reserve(room);
    }
    return IO_OK;
  }
  case kConnectionCountChunk: {
    const IOResult res = ReadCount(iload, count);
    // Creates empty slots so that the reference numbers of the connections exist; SetReference
    // fills them.
    if (res == IO_OK) addedConnections.assign(static_cast<std::size_t>(count), nullptr);
    return res;
  }
  case kToggledChunk: {
    auto entry = std::make_unique<ToggledAction>();
    int values[2] = {0, 0};
    const IOResult res = ReadNamedEntry(iload, entry->name, values, 2);
    if (res != IO_OK) return res;
    entry->index = values[0];
    entry->active = values[1];
    toggledActions.push_back(std::move(entry));
    return IO_OK;
  }
  case kDeletedChunk: {
    auto entry = std::make_unique<DeletedConnection>();
    const IOResult res = ReadNamedEntry(iload, entry->name, &entry->index, 1);
    if (res == IO_OK) deletedConnections.push_back(std::move(entry));
    return res;
  }
  case kAddedChunk: {
    auto entry = std::make_unique<AddedAction>();
    IOResult res = iload->OpenChunk();
    if (res != IO_OK) return res;
    res = ReadInt(iload, entry->index);
    if (res == IO_OK) res = ReadInt(iload, entry->active);
    const IOResult closed = iload->CloseChunk();
    if (res != IO_OK) return res;
    if (closed != IO_OK) return closed;
    addedActions.push_back(std::move(entry));
    return IO_OK;
  }
  case kMonitoredChunk: {
    // Both links start at -1, meaning none. A position outside the loaded table is ignored and
    // leaves the link null, so a damaged value cannot produce a bad pointer. The node handle is
    // not stored and stays at its default.
    int values[3] = {0, -1, -1};
    for (int& v : values) {
      const IOResult res = ReadInt(iload, v);
      if (res != IO_OK) return res;
    }
    auto entry = std::make_unique<MonitoredAction>();
    entry->active = values[0];
    if (values[1] >= 0 && static_cast<std::size_t>(values[1]) < addedActions.size())
      entry->added = addedActions[static_cast<std::size_t>(values[1])].get();
    if (values[2] >= 0 && static_cast<std::size_t>(values[2]) < toggledActions.size())
      entry->toggled = toggledActions[static_cast<std::size_t>(values[2])].get();
    monitoredActions.push_back(std::move(entry));
    return IO_OK;
  }
  // An unknown chunk is passed over without an error; Load then closes it and goes on.
  default: return IO_OK;
  }
}

IOResult RefAnimPFSource::Load(ILoad* iload) {
  ClearEntries();
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    res = LoadEntryChunk(iload, iload->CurChunkID());
    if (res == IO_OK) res = iload->CloseChunk();
    if (res != IO_OK) break;
  }
  // IO_END is the normal way out of the loop. Any other result is a failure, and the tables are
  // emptied, the monitored one included, so that no partly loaded record remains.
  if (res == IO_END) return IO_OK;
  ClearEntries();
  monitoredActions.clear();
  return res;
}

void RefAnimPFSource::ClearEntries() {
  // Connections are released before the actions because their reference numbers start after the
  // action table. Emptying that table first would shift every one of them.
  for (int i = static_cast<int>(addedConnections.size()) - 1; i >= 0; --i)
    if (addedConnections[static_cast<std::size_t>(i)]) DeleteReference(ConnectionRef(static_cast<std::size_t>(i)));
  addedConnections.clear();
  for (int i = static_cast<int>(addedActions.size()) - 1; i >= 0; --i)
    if (addedActions[static_cast<std::size_t>(i)]->node) DeleteReference(AddedRef(static_cast<std::size_t>(i)));
  // Monitored links point into the tables that go.
  for (auto& m : monitoredActions) {
    m->added = nullptr;
    m->toggled = nullptr;
  }
  addedActions.clear();
  toggledActions.clear();
  deletedConnections.clear();
}

// ---------------------------------------------------------------------------
// Reports.

MSTR& RefAnimPFSource::GetInfo(MSTR& text) {
  // The monitored actions are listed with their state and the positions of their added and toggled
  // entries, the same three values Save writes. Nodes that no longer exist get a placeholder text.
  RefAnim::GetInfo(text);
  text.Append(L"\nMonitored Actions: ");
  for (const auto& m : monitoredActions) {
    INode* node = LiveNode(m->node);
    text.Append(node ? PFDisplayName(node).data() : L"No Action Ref");
    text.AppendFormat(L"(%d), (%d), (%d), ", m->active, PositionOf(addedActions, m->added),
                      PositionOf(toggledActions, m->toggled));
  }
  text.Append(L"\nToggled Actions: ");
  for (const auto& t : toggledActions)
    text.AppendFormat(L"%s(%d)->%s", t->name.data(), t->index, t->active ? L"Active, " : L"Not Active, ");
  text.Append(L"\nAdded Actions: ");
  for (const auto& a : addedActions) {
    text.Append(a->node ? PFDisplayName(a->node).data() : L"No Action Ref");
    text.AppendFormat(L"(%d), (%d), ", a->index, RecordIdentity(a->node));
  }
  text.Append(L"\nMonitored Connections: ");
  for (AnimHandle h : connectionSnapshot) text.AppendFormat(L"(%d), ", RecordIdentity(LiveNode(h)));
  text.Append(L"\nAdded Connections: ");
  for (INode* c : addedConnections) {
    text.Append(c ? PFDisplayName(c).data() : L"No Connection Ref");
    text.AppendFormat(L"(%d), ", RecordIdentity(c));
  }
  text.Append(L"\nDeleted Connections: ");
  for (const auto& d : deletedConnections) text.AppendFormat(L"%s(%d)->", d->name.data(), d->index);
  return text;
}

void RefAnimPFSource::PrintInfo() {
  RefAnim::PrintInfo();
  the_listener->wputs(L"\n");
  the_listener->flush();
}

ClassDesc2* GetRefAnimPFSourceDesc() {
  static RefAnimPFSourceClassDesc desc;
  return &desc;
}
