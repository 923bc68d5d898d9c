/*
 * Moves the element nodes of a multi-element text object out of its list and back as files are
 * saved, duplicated or reloaded. Collect empties the list and remembers the nodes, and
 * ReleaseExtraRefs refills it, called by PostSaveProc after a save. Override fills the local
 * object's list from the reloaded object and makes up the number from elementCount. That count is
 * kept current by SetAnim, WatchElements and Collect, and it outlives the emptied list, so Save
 * still writes the full number.
 */
#include "handlers/objects/RefAnimTextPlus.h"

#include "anim/Control.h"
#include "anim/IListControl.h"
#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "noderef/RefNode.h"
#include "notify/Notify.h"
#include "objects/Object.h"
#include "params/IParamBlock2.h"
#include "plugins/CreateInstance.h"
#include "refs/RefTargContainer.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "undo/Hold.h"
#include "util/DuplicatedRecords.h"
#include "util/OperationState.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace {

class RefAnimTextPlusClassDesc : public KelvaronsClassDesc {
public:
  RefAnimTextPlusClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_TEXT_PLUS, L"RefAnimTextPlus", REFANIM_SUPER_CLASS_ID,
                           RefAnimTextPlus::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimTextPlus()); }
};

constexpr int kElementListRef = 2;
constexpr DWORD kWireColorOverride = 0x1000;

// Answers null for a null object, one with fewer than three references, or a reference 2 of
// another type, so callers need a single test.
RefTargContainer* ElementListOf(Animatable* object) {
  auto* maker = dynamic_cast<ReferenceMaker*>(object);
  if (!maker || maker->NumRefs() <= kElementListRef) return nullptr;
  return dynamic_cast<RefTargContainer*>(maker->GetReference(kElementListRef));
}

IParamBlock2* Block0Of(Animatable* object) {
  return object && object->NumParamBlocks() > 0 ? object->GetParamBlock(0) : nullptr;
}

bool IsSceneNode(ReferenceTarget* target) { return target && target->SuperClassID() == BASENODE_CLASS_ID; }

void RemoveAllItems(RefTargContainer& list) {
  // Runs from the last item to the first, so that a removal cannot shift an index still to be
  // visited: three items go as 2, 1, 0.
  for (int i = list.GetNumItems() - 1; i >= 0; --i) list.RemoveItem(i);
}

// The handle of a deleted node resolves to null, which the cast passes on. This is why nodes are
// kept by handle and not by pointer.
INode* LiveNode(AnimHandle handle) { return dynamic_cast<INode*>(Animatable::GetAnimByHandle(handle)); }

// One transform part of an element node: a list of the part's kind whose
// entry 0 is the node's controller (or a new default one) named "Text
// Control", and whose entry 1, a new default controller, is active.
struct ListPart {
  SClass_ID listSuperClass;
  Class_ID listClass;
  SClass_ID defaultSuperClass;
  Class_ID defaultClass;
  // The member pointers let PutListOn treat position, rotation and scale with one body.
  Control* (Control::*get)();
  BOOL (Control::*set)(Control*);
};

const ListPart kListParts[] = {
    {CTRL_POSITION_CLASS_ID, Class_ID(0x4B4B1002, 0), CTRL_POSITION_CLASS_ID, Class_ID(0x118F7E02, 0xFFEE238A),
     &Control::GetPositionController, &Control::SetPositionController},
    {CTRL_ROTATION_CLASS_ID, Class_ID(0x4B4B1003, 0), CTRL_ROTATION_CLASS_ID, Class_ID(0x2012, 0),
     &Control::GetRotationController, &Control::SetRotationController},
    {CTRL_SCALE_CLASS_ID, Class_ID(0x4B4B1004, 0), CTRL_SCALE_CLASS_ID, Class_ID(0x2010, 0),
     &Control::GetScaleController, &Control::SetScaleController},
};

// An instance that turns out not to be a Control is deleted here, since the caller only sees null
// and could not free it.
Control* NewControl(SClass_ID sclass, const Class_ID& cid) {
  Animatable* made = CreateInstance(sclass, cid);
  auto* control = dynamic_cast<Control*>(made);
  if (made && !control) made->DeleteThis();
  return control;
}

// Wraps one part of transform in a list controller. The transform is changed by the last statement
// alone, so a failure on the way leaves it with the controller it had.
void PutListOn(Control* transform, const ListPart& part) {
  Control* list = NewControl(part.listSuperClass, part.listClass);
  if (!list) return;
  auto* entries = dynamic_cast<IListControl*>(list->GetInterface(LIST_CONTROL_INTERFACE));
  Control* current = (transform->*part.get)();
  if (!current) current = NewControl(part.defaultSuperClass, part.defaultClass);
  Control* second = NewControl(part.defaultSuperClass, part.defaultClass);
  if (!entries || !current || !second) {
    // Drops what was made here but spares the controller the transform still uses. If only second
    // is missing, the list goes, and current goes only when it was newly made.
    for (Control* c : {list, current, second})
      if (c && c != (transform->*part.get)()) c->MaybeAutoDelete();
    return;
  }
  // The order of the two appends gives the indexes used below: 0 is named, 1 is made active.
  entries->AppendItem(current, MSTR());
  entries->AppendItem(second, MSTR());
  entries->SetName(0, MSTR(L"Text Control"));
  entries->SetActive(1);
  (transform->*part.set)(list);
}

} // namespace

INode* MakeTextPlusElementNode(int index, INode* parent) {
  auto* object = dynamic_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, Class_ID(9, 0)));
  if (!object) return nullptr;
  INode* node = GetCOREInterface()->CreateObjectNode(object);
  if (!node) {
    // Without a node nothing owns the object, so it has to be dropped here.
    object->MaybeAutoDelete();
    return nullptr;
  }
  // The longest name fits: 12 characters, up to 11 for an int and the terminator make 24. Index 7
  // gives "ElementNode_0007".
  wchar_t name[32];
  std::swprintf(name, std::size(name), L"ElementNode_%04i", index);
  node->SetName(name);
  // A node without a transform controller is still returned, just without the lists.
  if (Control* transform = node->GetTMController())
    for (const ListPart& part : kListParts) PutListOn(transform, part);
  if (parent) parent->AttachChild(node);
  return node;
}

// The registration holds a bare pointer to this record, so it must not outlast it.
RefAnimTextPlus::~RefAnimTextPlus() { UnRegisterNotification(PostSaveProc, this, NOTIFY_FILE_POST_SAVE); }

MSTR& RefAnimTextPlus::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_TEXT_PLUS); }

Tab<INode*> RefAnimTextPlus::GetElementNodes(ReferenceTarget* object) {
  Tab<INode*> nodes;
  RefTargContainer* list = ElementListOf(object);
  // Entries that are null, not scene nodes or already seen are skipped, so the result can be
  // shorter than the list. elementCount, in contrast, counts raw entries.
  for (int i = 0; list && i < list->GetNumItems(); ++i) {
    ReferenceTarget* item = list->GetItem(i);
    auto* node = IsSceneNode(item) ? dynamic_cast<INode*>(item) : nullptr;
    if (node && nodes.Find(node) < 0) nodes.Append(node);
  }
  return nodes;
}

void RefAnimTextPlus::SetParam16(int value) {
  if (IParamBlock2* block = Block0Of(GetAnim())) block->SetValue(kParam16, 0, value);
}

Tab<INode*> RefAnimTextPlus::GetKeptElementNodes() const {
  Tab<INode*> nodes;
  for (AnimHandle handle : keptElementNodes)
    if (INode* node = LiveNode(handle)) nodes.Append(node);
  return nodes;
}

RefResult RefAnimTextPlus::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                                            RefMessage message, BOOL) {
  try {
    // Both watchers get the message and filter it on their own. An exception in the first skips
    // the second for this message.
    WatchElements(hTarget, message);
    WatchChange(hTarget, partID, message);
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

void RefAnimTextPlus::WatchElements(RefTargetHandle from, RefMessage message) {
  ReferenceTarget* anim = GetAnim();
  if (GetOperationState() != Idle || message != kElementsChanged || !from || from != anim) return;
  RefTargContainer* list = ElementListOf(anim);
  const int count = list ? list->GetNumItems() : 0;
  // While an undo or redo runs, only the count follows the list. No node is given a record then.
  if (IsHoldRestoring()) {
    elementCount = count;
    return;
  }
  if (count == elementCount) return;
  elementCount = count;
  // Goes over all nodes, not just the added ones, and leaves out those that already have a record.
  for (INode* node : GetElementNodes(anim))
    if (!FindRefNode(node)) HelperNotifyAnim(node, nullptr);
}

void RefAnimTextPlus::SetAnim(ReferenceTarget* anim) {
  // Calls RefAnim directly and so passes by the mirroring in RefAnimWithRefs::SetAnim.
  RefAnim::SetAnim(anim);
  RefTargContainer* list = ElementListOf(anim);
  elementCount = list ? list->GetNumItems() : 0;
}

// The order matters: parameter 16 is read before it is zeroed, and the nodes are noted before the
// list is emptied. With three nodes and a parameter of 5, param16Value becomes 5, three handles
// are kept, and the object is left with an empty list and 0.
void RefAnimTextPlus::Collect(Animatable* root) {
  RefAnim::Collect(root);
  ReferenceTarget* anim = GetAnim();
  // A record without flags leaves the object untouched.
  if (!anim || GetFlags() == 0) return;
  IParamBlock2* block = Block0Of(anim);
  param16Value = block ? block->GetInt(kParam16) : 0;
  RefTargContainer* list = ElementListOf(anim);
  if (!list) return;
  elementCount = list->GetNumItems();
  if (elementCount == 0) return;
  SetParam16(0);
  // Handles left from an earlier Collect would otherwise be appended to the list a second time.
  keptElementNodes.clear();
  for (INode* node : GetElementNodes(anim)) {
    keptElementNodes.push_back(Animatable::GetHandleByAnim(node));
    RefNode* record = FindRefNode(node);
    // A node that has no record yet gets one now, while it can still be reached through the list.
    // A null answer is tolerated: the node is kept all the same.
    if (!record) record = HelperNotifyAnim(node, nullptr);
    if (record) {
      record->SetOverrideFlag(kWireColorOverride, TRUE, FALSE);
      record->CaptureWireColor(record->GetNode());
    }
  }
  RemoveAllItems(*list);
  const OperationState state = GetOperationState();
  // Only a save and a duplicate arrange for the nodes to come back. In other states the list stays
  // empty after Collect.
  if (state == PreSave) RegisterNotification(PostSaveProc, this, NOTIFY_FILE_POST_SAVE);
  else if (state == Duplicating) GetDuplicatedRecordList().Append(this);
}

// Nodes deleted in the meantime are left out and the others keep their order. Clearing the handles
// makes a second call append nothing.
void RefAnimTextPlus::ReleaseExtraRefs() {
  if (ReferenceTarget* anim = GetAnim()) {
    if (RefTargContainer* list = ElementListOf(anim))
      for (INode* node : GetKeptElementNodes()) list->AppendItem(node);
    if (Block0Of(anim)) SetParam16(param16Value);
  }
  keptElementNodes.clear();
}

void RefAnimTextPlus::PostSaveProc(void* param, NotifyInfo* info) {
  // Unregisters first, so that one Collect leads to one release. The next save needs a new
  // registration.
  UnRegisterNotification(PostSaveProc, param, info ? info->intcode : NOTIFY_FILE_POST_SAVE);
  static_cast<RefAnimTextPlus*>(param)->ReleaseExtraRefs();
}

void RefAnimTextPlus::Override(Animatable* root) {
  ReferenceTarget* local = GetAnim();
  if (!local) return;
  if (!TestFlag(Replaced | Modified)) {
    RefAnim::Override(root);
    return;
  }
  Animatable* found = nullptr;
  Animatable* parent = nullptr;
  int subIndex = -1;
  int tabIndex = -1;
  PathNumbers used;
  // Nothing is moved until the fresh object is found and has the local object's class.
  if (!GetAnimByPath(root, found, parent, subIndex, tabIndex, used) || !found ||
      found->ClassID() != local->ClassID())
    return;
  INode* node = GetNode();
  RefTargContainer* localList = ElementListOf(local);
  RefTargContainer* freshList = ElementListOf(found);
  if (!node || !localList || !freshList) return;

  // The old entries go first, so that fresh item i lands at index i of the local list.
  RemoveAllItems(*localList);
  const int freshCount = freshList->GetNumItems();
  for (int i = 0; i < freshCount; ++i) {
    ReferenceTarget* item = freshList->GetItem(i);
    // A null entry is filled with a new node, which keeps the later indexes in place.
    localList->AppendItem(item ? item : MakeTextPlusElementNode(i, node));
  }
  // Emptied only after the transfer, so the nodes end up in the local list alone. freshCount was
  // read before this.
  RemoveAllItems(*freshList);
  // Makes the elements the fresh object lacks. With 3 fresh and an elementCount of 5, nodes 3 and
  // 4 are made and the count stays 5. With 6 fresh none is made and the count becomes 6.
  for (int i = freshCount; i < elementCount; ++i) localList->AppendItem(MakeTextPlusElementNode(i, node));
  elementCount = std::max(elementCount, freshCount);

  RefAnim::Override(root);
  // A kept value of 0 is not written, so the object then keeps the parameter it has.
  if (param16Value != 0 && Block0Of(local)) SetParam16(param16Value);
  SetPathByNumber(used, FALSE);
}

IOResult RefAnimTextPlus::Save(ISave* isave) {
  IOResult res = SaveBaseChunksWrapped(isave);
  if (res != IO_OK) return res;
  ULONG nb = 0;
  // Load reads the two ints in this order. The chunk is ended even after a failed write.
  isave->BeginChunk(kElementsChunk);
  res = isave->Write(&elementCount, sizeof(elementCount), &nb);
  if (res == IO_OK) res = isave->Write(&param16Value, sizeof(param16Value), &nb);
  isave->EndChunk();
  return res;
}

IOResult RefAnimTextPlus::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    const USHORT id = iload->CurChunkID();
    if (id == kBaseChunksWrapper) {
      res = RefAnim::Load(iload);
    } else if (id == kElementsChunk) {
      ULONG nb = 0;
      // Read into locals, so that a failed read or a refused count leaves both members as they
      // were. A count of -1 is refused, as is 1000 in a file of 400 bytes.
      int count = 0;
      int value = 0;
      res = iload->Read(&count, sizeof(count), &nb);
      if (res == IO_OK) res = iload->Read(&value, sizeof(value), &nb);
      // Each element the count announces is re-made as a node at a reload:
      // a count a file cannot have come from is damage.
      if (res == IO_OK && (count < 0 || static_cast<std::size_t>(count) > iload->FileLength())) res = IO_ERROR;
      if (res == IO_OK) {
        elementCount = count;
        param16Value = value;
      }
    }
    // The chunk is closed even after a failed read, and the read's error is the one reported.
    const IOResult closed = iload->CloseChunk();
    if (res != IO_OK) return res;
    if (closed != IO_OK) return closed;
  }
  return res == IO_END ? IO_OK : res;
}

// The kept handles are not copied: the nodes they name go back to the original's list, and a
// release on the copy appends none.
ReferenceTarget* RefAnimTextPlus::Clone(RemapDir& remap) {
  auto* copy = new RefAnimTextPlus;
  BaseClone(this, copy, remap);
  copy->elementCount = elementCount;
  copy->param16Value = param16Value;
  return copy;
}

ClassDesc2* GetRefAnimTextPlusDesc() {
  static RefAnimTextPlusClassDesc desc;
  return &desc;
}
