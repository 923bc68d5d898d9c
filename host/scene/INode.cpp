#include "INode.h"

#include "Interface.h"
#include "LayerManager.h"
#include "NodeHandles.h"
#include "NodeInterfaces.h"
#include "NodeRestore.h"
#include "anim/Control.h"
#include "core/HandlePage.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "io/LentChunks.h"
#include "io/NameChunk.h"
#include "notify/Notify.h"
#include "objects/IDerivedObject.h"
#include "plugins/ClassDirectory.h"
#include "undo/Hold.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr USHORT kNameChunk = 0x0100; // the name, a wide string

ULONG NextNodeHandle() {
  static ULONG next = 1;
  return next++;
}

// Live nodes by handle. Handles only grow, so the table is indexed by
// handle, in pages of neighbouring handles (HandlePage), a page freed
// once its last node is gone. Nodes made together (a merge) have
// neighbouring handles and sit side by side: a merge or a deletion of many
// nodes steps through a few pages where a hashed table, which scatters
// neighbouring keys over its whole array, misses the cache at every node
// once the scene outgrows it.
struct NodesByHandle {
  using Page = HandlePage<INode>;
  std::vector<std::unique_ptr<Page>> pages;

  void Add(ULONG handle, INode* node) {
    const std::size_t at = handle / Page::kSize;
    if (at >= pages.size()) pages.resize(at + 1);
    if (!pages[at]) pages[at] = std::make_unique<Page>();
    pages[at]->Put(handle, node);
  }
  void Remove(ULONG handle) {
    std::unique_ptr<Page>& page = pages[handle / Page::kSize];
    if (page->Take(handle)) page.reset();
  }
  INode* Find(ULONG handle) const {
    const std::size_t at = handle / Page::kSize;
    return at < pages.size() && pages[at] ? pages[at]->At(handle) : nullptr;
  }
};

// Never destroyed: nodes owned by other statics may go after it would.
NodesByHandle& Nodes() {
  static auto* nodes = new NodesByHandle();
  return *nodes;
}

// Scene files hold nodes in their object table; the reader makes each one
// through this descriptor, then fills and links it.
class NodeClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 0; }
  // A node made for a file being read stays outside the scene until the whole
  // file is read (Interface::AddDetachedNode).
  void* Create(BOOL loading) override {
    Interface* ip = GetCOREInterface();
    return loading ? ip->CreateDetachedNode() : ip->CreateEmptyNode();
  }
  const MCHAR* ClassName() override { return L"Node"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return BASENODE_CLASS_ID; }
  Class_ID ClassID() override { return NODE_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

// The slots are asked for on every walk of a node; a numbered interface
// query costs a virtual call where a dynamic_cast walks the class hierarchy.
Object* AsObject(ReferenceTarget* t) { return t ? static_cast<Object*>(t->GetInterface(I_OBJECT)) : nullptr; }
IDerivedObject* AsDerivedObject(ReferenceTarget* t) {
  return t ? static_cast<IDerivedObject*>(t->GetInterface(I_DERIVEDOBJECT)) : nullptr;
}
Control* AsControl(ReferenceTarget* t) { return t ? static_cast<Control*>(t->GetInterface(I_CONTROL)) : nullptr; }

[[maybe_unused]] const bool kRegistered = [] {
  static NodeClassDesc desc;
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&desc, whyNot);
}();

} // namespace

INode::INode(bool isRoot)
    // Any node but the root starts unnamed, with no copy of "": its load or its maker names it.
    : name_(isRoot ? WStr(L"Scene Root") : WStr()), handle_(NextNodeHandle()), isRoot_(isRoot),
      interfaces_(this) {
  LendTargetRoom(targetRoom_, NUM_REFS);
  NodeHandles::Add(this);
}

INode::~INode() { NodeHandles::Remove(this); }

void NodeHandles::Add(INode* node) { Nodes().Add(node->GetHandle(), node); }

void NodeHandles::Remove(INode* node) { Nodes().Remove(node->GetHandle()); }

INode* NodeHandles::Find(ULONG handle) { return Nodes().Find(handle); }

void INode::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Node"); }

void INode::SetName(const MCHAR* s) {
  MSTR newName(s);
  if (newName == name_) return;
  const MSTR oldName = name_;
  if (theHold.Holding()) theHold.Put(new NodeNameRestore(this, oldName));
  PutName(std::move(newName));
  NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE);
  if (inScene_) {
    NameChange change{oldName.data(), name_.data(), this};
    BroadcastNotification(NOTIFY_NODE_RENAMED, &change);
  }
}

INode* INode::GetChildNode(int i) {
  return children_.At(i);
}

void INode::AttachChild(INode* child, int keepTM) {
  if (!child || child->isRoot_ || !child->inScene_ || !inScene_) return;
  if (child->parent_ == this || child->IsAncestorOf(this)) return;
  Reparent(child, GetCOREInterface()->GetTime(), keepTM);
  BroadcastNotification(NOTIFY_NODE_LINKED, child);
}

void INode::Detach(TimeValue /*t*/, int keepTM) {
  if (isRoot_) return;
  GetCOREInterface()->GetRootNode()->AttachChild(this, keepTM);
}

bool INode::IsAncestorOf(INode* node) {
  for (INode* n = node; n; n = n->parent_)
    if (n == this) return true;
  return false;
}

void INode::Reparent(INode* child, TimeValue t, int keepTM) {
  INode* oldParent = child->parent_;
  // The placement before the move matters only to a child that keeps it: a
  // deleted node's children (which a deletion of the whole hierarchy then
  // deletes too) do not evaluate their transforms for nothing.
  Matrix3 world;
  Matrix3 oldParentTM;
  if (keepTM) {
    world = child->GetNodeTM(t);
    if (oldParent) oldParentTM = oldParent->GetNodeTM(t);
  }
  if (theHold.Holding()) theHold.Put(new NodeLinkRestore(child, oldParent, child->IndexInParent(), this));
  child->RemoveFromParent();
  child->InsertUnder(this, -1);
  if (!keepTM) return;
  Control* ctrl = child->GetTMController();
  if (ctrl && !ctrl->ChangeParents(t, oldParentTM, GetNodeTM(t), world)) child->SetNodeTM(t, world);
}

void INode::RemoveFromParent() {
  if (parent_ && siblingSlot_ >= 0) parent_->children_.Remove(this);
}

int INode::IndexInParent() { return parent_ && siblingSlot_ >= 0 ? parent_->children_.IndexOf(this) : -1; }

void INode::InsertUnder(INode* parent, int at) {
  if (!goesWhole_)
    for (INode* up = parent; up && up->goesWhole_; up = up->parent_) up->goesWhole_ = false;
  parent_ = parent;
  parent->children_.Insert(this, at);
  Interface* ip = GetCOREInterface();
  if (!ip->names_.Kept()) return;
  const bool listed = parent->nameSlot_ >= 0 || parent == ip->root_;
  if (listed == (nameSlot_ >= 0)) return;
  if (listed) ip->names_.AddTree(this);
  else ip->names_.RemoveTree(this);
}

void INode::TakeOutOfTree() {
  if (nameSlot_ >= 0) GetCOREInterface()->names_.RemoveTree(this);
  RemoveFromParent();
  parent_ = nullptr;
  inScene_ = false;
}

void INode::PutName(MSTR name) {
  if (nameSlot_ < 0) {
    name_ = std::move(name);
    return;
  }
  NodeNames& names = GetCOREInterface()->names_;
  names.Remove(this);
  name_ = std::move(name);
  names.Add(this);
}

bool INode::Before(INode* a, INode* b) {
  int depthA = 0;
  int depthB = 0;
  for (INode* up = a->parent_; up; up = up->parent_) ++depthA;
  for (INode* up = b->parent_; up; up = up->parent_) ++depthB;
  for (int d = depthA; d > depthB; --d) a = a->parent_;
  for (int d = depthB; d > depthA; --d) b = b->parent_;
  // One was the other's ancestor.
  if (a == b) return depthA < depthB;
  while (a->parent_ != b->parent_) {
    a = a->parent_;
    b = b->parent_;
  }
  // Slots keep their order among siblings, holes and room included.
  return a->siblingSlot_ < b->siblingSlot_;
}

IDerivedObject* INode::GetWSMDerivedObject() {
  IDerivedObject* dobj = AsDerivedObject(refs_[OBJ_REF]);
  return dobj && dobj->IsWorldSpace() ? dobj : nullptr;
}

Object* INode::GetObjectRef() {
  if (IDerivedObject* ws = GetWSMDerivedObject()) return ws->GetObjRef();
  return AsObject(refs_[OBJ_REF]);
}

Object* INode::GetObjOrWSMRef() { return AsObject(refs_[OBJ_REF]); }

void INode::SetObjectRef(Object* obj) {
  if (IDerivedObject* ws = GetWSMDerivedObject()) ws->ReferenceObject(obj);
  else ReplaceReference(OBJ_REF, obj);
  NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

IDerivedObject* INode::CreateWSMDerivedObject() {
  if (IDerivedObject* ws = GetWSMDerivedObject()) return ws;
  IDerivedObject* ws = CreateWSDerivedObject(GetObjectRef());
  ReplaceReference(OBJ_REF, ws);
  NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  return ws;
}

Control* INode::GetVisController() { return dynamic_cast<Control*>(refs_[VIS_REF]); }
BOOL INode::SetVisController(Control* c) { return SetFloatController(VIS_REF, c); }
Control* INode::GetImageBlurMultController() { return dynamic_cast<Control*>(refs_[IMBM_REF]); }
BOOL INode::SetImageBlurMultController(Control* c) { return SetFloatController(IMBM_REF, c); }
Control* INode::GetMotBlurOnOffController() { return dynamic_cast<Control*>(refs_[MBO_REF]); }
BOOL INode::SetMotBlurOnOffController(Control* c) { return SetFloatController(MBO_REF, c); }

BOOL INode::SetFloatController(int ref, Control* c) {
  if (c && c->SuperClassID() != CTRL_FLOAT_CLASS_ID) return FALSE;
  if (ReplaceReference(ref, c) != REF_SUCCEED) return FALSE;
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CONTROLREF_CHANGE);
  return TRUE;
}

ILayer* INode::GetLayer() { return dynamic_cast<ILayer*>(refs_[LAYER_REF]); }

BaseInterface* INode::GetInterface(Interface_ID id) {
  if (BaseInterface* bi = interfaces_.Find(id)) return bi;
  return ReferenceTarget::GetInterface(id);
}

Control* INode::GetTMController() { return AsControl(refs_[TM_REF]); }

BOOL INode::SetTMController(Control* c) {
  if (!c || ReplaceReference(TM_REF, c) != REF_SUCCEED) return FALSE;
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CONTROLREF_CHANGE);
  return TRUE;
}

Matrix3 INode::GetNodeTM(TimeValue t, Interval* valid) {
  if (isRoot_) return Matrix3();
  Matrix3 tm = parent_ ? parent_->GetNodeTM(t, valid) : Matrix3();
  if (Control* ctrl = GetTMController()) {
    Interval iv = FOREVER;
    ctrl->GetValue(t, &tm, iv, CTRL_RELATIVE);
    if (valid) *valid &= iv;
  }
  return tm;
}

void INode::SetNodeTM(TimeValue t, const Matrix3& tm) {
  Control* ctrl = GetTMController();
  if (isRoot_ || !ctrl) return;
  const Matrix3 parentTM = parent_ ? parent_->GetNodeTM(t) : Matrix3();
  Matrix3 local = tm * Inverse(parentTM);
  ctrl->SetValue(t, &local, 1, CTRL_ABSOLUTE);
}

int INode::Delete(TimeValue /*t*/, int keepChildPosition) {
  if (isRoot_ || !inScene_) return FALSE;
  GetCOREInterface()->DeleteNode(this, keepChildPosition);
  return TRUE;
}

RefTargetHandle INode::GetReference(int i) { return i >= 0 && i < NUM_REFS ? refs_[i] : nullptr; }

void INode::SetReference(int i, RefTargetHandle rtarg) {
  if (i >= 0 && i < NUM_REFS) refs_[i] = rtarg;
}

Animatable* INode::SubAnim(int i) {
  switch (i) {
  case 1: return GetWSMDerivedObject();
  case 3: return GetObjectRef();
  default: {
    const int ref = SubNumToRefNum(i);
    return ref < 0 ? nullptr : refs_[ref];
  }
  }
}

MSTR INode::SubAnimName(int i, bool /*localized*/) {
  switch (i) {
  case 0: return MSTR(L"Visibility");
  case 1: return MSTR(L"Space Warps");
  case 2: return MSTR(L"Transform");
  case 3: return MSTR(L"Object");
  case 4: return MSTR(L"Material");
  case 5: return MSTR(L"Image Motion Blur Multiplier");
  case 6: return MSTR(L"Object Motion Blur On/Off");
  default: return MSTR();
  }
}

// The world-space derived object and the object below it are not the same
// slot's: only the slot's current content answers for "Space Warps" or
// "Object".
int INode::SubNumToRefNum(int subNum) {
  switch (subNum) {
  case 0: return VIS_REF;
  case 1: return GetWSMDerivedObject() ? OBJ_REF : -1;
  case 2: return TM_REF;
  case 3: return GetWSMDerivedObject() ? -1 : OBJ_REF;
  case 4: return MTL_REF;
  case 5: return IMBM_REF;
  case 6: return MBO_REF;
  default: return -1;
  }
}

BOOL INode::CanAssignController(int subAnim) {
  return subAnim == 0 || subAnim == 2 || subAnim == 5 || subAnim == 6;
}

BOOL INode::AssignController(Animatable* control, int subAnim) {
  auto* c = dynamic_cast<Control*>(control);
  if (!c) return FALSE;
  switch (subAnim) {
  case 0: return SetVisController(c);
  case 2: return c->SuperClassID() == CTRL_MATRIX3_CLASS_ID ? SetTMController(c) : FALSE;
  case 5: return SetImageBlurMultController(c);
  case 6: return SetMotBlurOnOffController(c);
  default: return FALSE;
  }
}

BOOL INode::CanDeleteSubAnim(int i) {
  return (i == 0 || i == 5 || i == 6) && SubAnim(i) != nullptr;
}

void INode::DeleteSubAnim(int i) {
  if (CanDeleteSubAnim(i)) SetFloatController(SubNumToRefNum(i), nullptr);
}

RefResult INode::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                                   BOOL) {
  // Whatever part its transform controller names, for the node's dependents
  // a change of it is a change of the node's transform.
  if (message == REFMSG_CHANGE && hTarget && hTarget == GetReference(TM_REF)) partID = PART_TM;
  return REF_SUCCEED;
}

IOResult INode::Save(ISave* isave) {
  if (const IOResult res = SaveNameChunk(isave, kNameChunk, name_); res != IO_OK) return res;
  return SaveNodeProperties(isave, props_);
}

IOResult INode::Load(ILoad* iload) {
  IOResult res;
  // The name, which a save makes the first chunk, and the property values
  // after it, a score of small chunks, are taken in one step where the
  // stream lends their bytes. What is left is opened and read below, the
  // values looked for again after each chunk so read.
  {
    LentChunks chunks(iload);
    MSTR name;
    if (TakeLentName(chunks, kNameChunk, name)) {
      PutName(std::move(name));
      if (LoadNodeValues(chunks, props_)) return IO_OK;
    }
  }
  for (bool first = true;; first = false) {
    if (!first) {
      LentChunks chunks(iload);
      if (LoadNodeValues(chunks, props_)) return IO_OK;
    }
    if ((res = iload->OpenChunk()) != IO_OK) break;
    const USHORT id = iload->CurChunkID();
    if (id == kNameChunk) {
      wchar_t* name = nullptr;
      res = iload->ReadWStringChunk(&name);
      if (res != IO_OK) return res;
      PutName(MSTR(name));
    } else {
      bool known = false;
      res = LoadNodeProperty(iload, id, props_, known);
      if (res != IO_OK) return res;
      // A property's chunk is closed by its read.
      if (known) continue;
    }
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}
