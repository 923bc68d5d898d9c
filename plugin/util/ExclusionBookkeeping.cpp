/*
 * Finds the lists that name a reference's nodes and notes each finding on the node's RefNode.
 * Lights are reached through the tracker object, whose handle is kept between calls; render
 * elements are reached through the manager and matched against kHolderRows. That table also drives
 * GetHolderNodeList and AddNodeToHolderList, the read and write sides for holder lists. RecordFor
 * decides in both searches whether a node counts for the helper.
 */
#include "util/ExclusionBookkeeping.h"

#include "noderef/RefNode.h"
#include "objects/LightObject.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "scene/RenderElementMgr.h"
#include "script/FPInterface.h"
#include "script/FPParams.h"
#include "util/SceneQueries.h"
#include "util/TemporaryNode.h"

namespace {

constexpr Class_ID kLightTrackerClassId{0x2A930130, 0x168B3DD9};

// Describes how to reach the lists of one holder class. getters[i] and setters[i] belong to the
// same list i; entries at numLists and above are filler, since ListOf never selects them.
struct HolderRow {
  Class_ID classId;
  Interface_ID interfaceId;
  int numLists;
  FunctionID getters[3];
  FunctionID setters[3];
};

constexpr HolderRow kHolderRows[] = {
    {Class_ID(0x963A9436, 0x30D57A4A), Interface_ID(0x21482D22, 0x2F863572), 3, {0, 4, 8}, {1, 5, 9}},
    {Class_ID(0x6D5C764B, 0x084F18FD), Interface_ID(0x540F10A8, 0x30521421), 1, {0, 0, 0}, {1, 1, 1}},
    {Class_ID(0x7E99293C, 0x0A9013C7), Interface_ID(0x3E9F3354, 0x13DC2F00), 1, {0, 0, 0}, {1, 1, 1}},
};

// The tracker by handle: a remembered object that the host freed since is
// found again instead of being read.
AnimHandle lightTracker = 0;

const HolderRow* FindHolderRow(ReferenceTarget* holder) {
  if (!holder) return nullptr;
  const Class_ID cid = holder->ClassID();
  // Class ids are unique in the table, so the first match is the only one.
  for (const HolderRow& row : kHolderRows)
    if (row.classId == cid) return &row;
  return nullptr;
}

// The row's list for an index: lists 1 and 2 of a holder that has them,
// list 0 for every other index.
int ListOf(const HolderRow& row, int listIndex) {
  // With three lists, index 2 stays 2 and index 5 becomes 0; with one list, index 1 becomes 0 as
  // well. The result is therefore a valid index into getters and setters.
  return (listIndex == 1 || listIndex == 2) && listIndex < row.numLists ? listIndex : 0;
}

FPInterface* HolderInterface(ReferenceTarget* holder, const HolderRow& row) {
  return dynamic_cast<FPInterface*>(holder->GetInterface(row.interfaceId));
}

// The tracker is a dependent of every light node: a temporary light node
// shows it.
ReferenceMaker* FindLightTracker() {
  Interface* ip = GetCOREInterface();
  // The node exists only for this search and is deleted below whether or not the tracker was
  // found.
  INode* node = CreateTemporaryNode(ip->CreateLightObject(OMNI_LIGHT));
  ReferenceMaker* found = nullptr;
  DependentIterator it(node);
  for (ReferenceMaker* maker = it.Next(); maker && !found; maker = it.Next())
    if (maker->ClassID() == kLightTrackerClassId) found = maker;
  ip->DeleteNode(node);
  return found;
}

// The record of node when it belongs to helper (to any helper when null).
RefNode* RecordFor(INode* node, KelvaronsHelper* helper) {
  RefNode* record = node ? FindRefNode(node) : nullptr;
  // A null helper accepts a record of any owner, but a node without a record still gives null.
  return record && (!helper || record->GetOwner() == helper) ? record : nullptr;
}

} // namespace

ReferenceMaker* GetLightTrackerObject() {
  // When the object behind the handle is gone the result is null, which makes
  // RecordLightExclusions search again.
  return dynamic_cast<ReferenceMaker*>(Animatable::GetAnimByHandle(lightTracker));
}

void RecordLightExclusions(KelvaronsHelper* helper) {
  ReferenceMaker* tracker = GetLightTrackerObject();
  if (!tracker) {
    tracker = FindLightTracker();
    if (!tracker) return;
    // Stored only after a successful search, so a failed one is repeated on the next call.
    lightTracker = Animatable::GetHandleByAnim(tracker);
  }
  const int count = tracker->NumRefs();
  for (int i = 0; i < count; ++i) {
    ReferenceTarget* target = tracker->GetReference(i);
    // The superclass test must come first, because the static_cast below does not check that the
    // target is a node.
    if (!target || target->SuperClassID() != BASENODE_CLASS_ID) continue;
    Object* base = GetBaseObject(static_cast<INode*>(target));
    if (!base || base->SuperClassID() != LIGHT_CLASS_ID) continue;
    auto* light = dynamic_cast<LightObject*>(base);
    ExclList* list = light ? light->GetExclList() : nullptr;
    if (!list) continue;
    // Walking backwards keeps removal from skipping entries. With four entries and a null at 2,
    // removing it moves entry 3 down to 2, which was already visited, and the walk goes on at 1.
    for (int e = list->Count() - 1; e >= 0; --e) {
      INode* node = (*list)[e];
      if (!node) {
        list->RemoveNode(e);
        continue;
      }
      if (RefNode* record = RecordFor(node, helper)) record->AddFoundExclLight(light);
    }
  }
}

void RecordHolderExclusions(KelvaronsHelper* helper) {
  IRenderElementMgr* manager = GetCOREInterface()->GetCurRenderElementMgr();
  if (!manager) return;
  for (int i = 0; i < manager->NumRenderElements(); ++i) {
    IRenderElement* element = manager->GetRenderElement(i);
    // A null element or one of another class has no row and is skipped.
    const HolderRow* row = FindHolderRow(element);
    if (!row) continue;
    for (int list = 0; list < row->numLists; ++list) {
      const std::unique_ptr<Tab<INode*>> nodes = GetHolderNodeList(element, list);
      // Null means that the list could not be read; an empty list is a table without entries and
      // simply gives no findings.
      if (!nodes) continue;
      for (INode* node : *nodes)
        if (RefNode* record = RecordFor(node, helper)) record->AddFoundExclHolder(element, list);
    }
  }
}

std::unique_ptr<Tab<INode*>> GetHolderNodeList(ReferenceTarget* holder, int listIndex) {
  const HolderRow* row = FindHolderRow(holder);
  FPInterface* fpi = row ? HolderInterface(holder, *row) : nullptr;
  if (!fpi) return nullptr;
  FPValue value;
  fpi->Invoke(row->getters[ListOf(*row, listIndex)], value);
  // The value's type, not the status of Invoke, decides whether the getter delivered a node table.
  if (value.type != TYPE_INODE_TAB) return nullptr;
  // The caller gets its own copy, so changing it does not touch the holder. A null table of the
  // right type becomes an empty list, to which a node can still be added.
  return std::make_unique<Tab<INode*>>(value.n_tab ? *value.n_tab : Tab<INode*>());
}

bool AddNodeToHolderList(ReferenceTarget* holder, int listIndex, INode* node) {
  const HolderRow* row = FindHolderRow(holder);
  if (!row) return false;
  // The list is read, extended and written back whole. For the holder with three lists and index
  // 2, getter 8 reads the nodes and setter 9 writes them back with the new one last.
  std::unique_ptr<Tab<INode*>> nodes = GetHolderNodeList(holder, listIndex);
  FPInterface* fpi = nodes ? HolderInterface(holder, *row) : nullptr;
  if (!fpi) return false;
  nodes->Append(node);
  FPValue arg;
  arg.LoadNodeTab(nodes.get());
  FPParams params{arg};
  // The setter's answer is the result: a holder that refused the call has
  // not taken the node.
  return fpi->Invoke(row->setters[ListOf(*row, listIndex)], &params) == FPS_OK;
}
