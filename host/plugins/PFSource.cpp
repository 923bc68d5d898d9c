/*
 * Implements a source as five parameter blocks held as references, with two interfaces on top: the
 * source's actions go through a PFActionTable bound to the actions block, and the source itself
 * handles the wired events in the lists block. Edits of the event set change the tab first and
 * then notify the dependents, while NotifyRefChanged holds back the lists block's own structure
 * message. The deletion of a wired node arrives through DeletedListAccessor, which calls
 * DropDeletedList. The constructor makes the blocks only when not loading; Clone fills them in for
 * a copy.
 */
#include "PFSource.h"

#include "ClassDirectory.h"
#include "params/IParamBlock2.h"
#include "params/PBAccessor.h"
#include "scene/INode.h"
#include "undo/Hold.h"

namespace {

class PFSourceClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 0; }
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new PFSource(loading)); }
  const MCHAR* ClassName() override { return L"PF Source"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return L"PFSource"; }
  SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
  Class_ID ClassID() override { return PF_SOURCE_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

// A wired event whose node goes leaves the set instead of an empty entry.
class DeletedListAccessor : public PBAccessor {
public:
  void DeleteReference(ReferenceMaker* owner, ParamID /*id*/, int tabIndex, ReferenceTarget* /*target*/) override {
    if (auto* source = dynamic_cast<PFSource*>(owner)) source->DropDeletedList(tabIndex);
  }
};

DeletedListAccessor deletedListAccessor;
PFSourceClassDesc sourceDesc;
// The number after P_AUTO_CONSTRUCT is the reference slot the block is put in. In these five
// descriptors it equals the block ID, which lets GetParamBlockByID pass an ID to GetParamBlock as
// an index.
ParamBlockDesc2 emissionParams(PFSource::kEmission, L"Emission", 0, &sourceDesc, P_AUTO_CONSTRUCT, 0,
                               {ParamDef(0, L"quantity", TYPE_INT, 0).Default(200).Range(0, 100000000)});
ParamBlockDesc2 displayParams(PFSource::kDisplay, L"Display", 0, &sourceDesc, P_AUTO_CONSTRUCT, 1,
                              {ParamDef(0, L"viewportPercent", TYPE_FLOAT, 0).Default(50.0f).Range(0.0f, 100.0f)});
ParamBlockDesc2 renderParams(PFSource::kRender, L"Render", 0, &sourceDesc, P_AUTO_CONSTRUCT, 2,
                             {ParamDef(0, L"renderPercent", TYPE_FLOAT, 0).Default(100.0f).Range(0.0f, 100.0f)});
ParamBlockDesc2 actionParams(PFSource::kActionsBlock, L"Actions", 0, &sourceDesc, P_AUTO_CONSTRUCT, 3,
                             {
                                 ParamDef(PFActionTable::kActions, L"actions", TYPE_INODE | TYPE_TAB, 0),
                                 ParamDef(PFActionTable::kActive, L"activity", TYPE_INT | TYPE_TAB, 0),
                                 ParamDef(PFActionTable::kDisplay, L"display", TYPE_BOOL, 0).Default(1),
                             });
ParamBlockDesc2 listParams(PFSource::kListsBlock, L"ActionLists", 0, &sourceDesc, P_AUTO_CONSTRUCT, 4,
                           {ParamDef(PFSource::kLists, L"actionLists", TYPE_INODE | TYPE_TAB, 0)
                                .Accessor(&deletedListAccessor)});

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&sourceDesc, whyNot);
}();

IParamBlock2* ActionsOf(ReferenceTarget* owner) {
  return static_cast<PFSource*>(owner)->GetParamBlock(PFSource::kActionsBlock);
}

// FindBaseObject looks through modifiers, so an event whose node carries some still counts as an
// action list.
bool HoldsActionList(INode* node) {
  Object* obj = node ? node->GetObjectRef() : nullptr;
  Object* pf = obj ? GetPFObject(obj->FindBaseObject()) : nullptr;
  return pf && pf->ClassID() == PF_ACTION_LIST_CLASS_ID;
}

} // namespace

PFSource::PFSource(BOOL loading) : actions_(this, &ActionsOf) {
  if (!loading) sourceDesc.MakeAutoParamBlocks(this);
}

void PFSource::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"PF Source"); }

BaseInterface* PFSource::GetInterface(Interface_ID id) {
  if (id == PFACTIONLIST_INTERFACE) return &actions_;
  if (id == PFACTIONLISTSET_INTERFACE) return static_cast<IPFActionListSet*>(this);
  return GeomObject::GetInterface(id);
}

RefTargetHandle PFSource::GetReference(int i) { return i >= 0 && i < kNumBlocks ? blocks_[i] : nullptr; }

void PFSource::SetReference(int i, RefTargetHandle rtarg) {
  if (i >= 0 && i < kNumBlocks) blocks_[i] = dynamic_cast<IParamBlock2*>(rtarg);
}

IParamBlock2* PFSource::GetParamBlock(int i) { return i >= 0 && i < kNumBlocks ? blocks_[i] : nullptr; }

// An absent lists block counts as 0, so the range checks in GetActionList, RemoveActionList and
// DropDeletedList also keep them from using a null block.
int PFSource::NumActionLists() { return blocks_[kListsBlock] ? blocks_[kListsBlock]->Count(kLists) : 0; }

INode* PFSource::GetActionList(int index) {
  if (index < 0 || index >= NumActionLists()) return nullptr;
  return blocks_[kListsBlock]->GetINode(kLists, 0, index);
}

bool PFSource::AppendActionList(INode* list) {
  IParamBlock2* pb = blocks_[kListsBlock];
  if (!pb || !HoldsActionList(list)) return false;
  const int n = pb->Count(kLists);
  // The set is searched before it grows, so a node already wired is refused with no change and no
  // message.
  for (int i = 0; i < n; ++i)
    if (pb->GetINode(kLists, 0, i) == list) return false;
  pb->SetCount(kLists, n + 1);
  pb->SetValue(kLists, 0, static_cast<ReferenceTarget*>(list), n);
  NotifyDependents(FOREVER, PART_ALL, PFMSG_LISTS_CHANGED, 0, TRUE);
  return true;
}

bool PFSource::RemoveActionList(int index) {
  if (index < 0 || index >= NumActionLists()) return false;
  blocks_[kListsBlock]->Delete(kLists, index, 1);
  NotifyDependents(FOREVER, PART_ALL, PFMSG_LISTS_CHANGED, 0, TRUE);
  return true;
}

// Differs from RemoveActionList in its message, which lets dependents tell a deleted event from an
// unwired one.
void PFSource::DropDeletedList(int index) {
  if (index < 0 || index >= NumActionLists()) return;
  blocks_[kListsBlock]->Delete(kLists, index, 1);
  NotifyDependents(FOREVER, PART_ALL, PFMSG_LIST_DROPPED, 0, TRUE);
}

RefResult PFSource::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message, BOOL) {
  // PFMSG_LISTS_CHANGED has the same value, 0x102, as this message. Without the stop, dependents
  // could hear it from the block between SetCount and SetValue in AppendActionList, when the last
  // entry is not yet set, and again from the source. On undo and redo those methods do not run, so
  // the block's message has to pass.
  if (hTarget && hTarget == blocks_[kListsBlock] && message == REFMSG_SUBANIM_STRUCTURE_CHANGED &&
      !theHold.RestoreOrRedoing())
    return REF_STOP;
  return REF_SUCCEED;
}

ReferenceTarget* PFSource::Clone(RemapDir& remap) {
  // TRUE leaves the copy's slots empty, so no default blocks are built just to be replaced below.
  auto* copy = new PFSource(TRUE);
  for (int i = 0; i < kNumBlocks; ++i)
    if (blocks_[i]) copy->ReplaceReference(i, remap.CloneRef(blocks_[i]));
  BaseClone(this, copy, remap);
  return copy;
}
