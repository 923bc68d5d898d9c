/*
 * Places a node by multiplying its own offset by the world transform of the node linked at the
 * requested time. The links are two parallel tables in the parameter block, where entry i of one
 * belongs to entry i of the other, so adding and deleting always touch both. LinkAt picks the link
 * for GetValue, while SetValue goes straight to the offset controller.
 */
#include "LinkControl.h"

#include "NoticeRestore.h"
#include "PRSControl.h"
#include "params/ParamBlockDesc2.h"
#include "plugins/ClassDirectory.h"
#include "scene/INode.h"
#include "undo/Hold.h"

namespace {

class LinkControlClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new LinkControl(loading)); }
  const MCHAR* ClassName() override { return L"Link_Constraint"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  Class_ID ClassID() override { return LINK_CONTROL_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

LinkControlClassDesc linkDesc;
// Defined after linkDesc, whose address it takes, and before the registration below, so the class
// is complete when it enters the directory.
ParamBlockDesc2 linkParams(0, L"LinkParameters", 0, &linkDesc, P_AUTO_CONSTRUCT, 1,
                           {
                               ParamDef(LinkControl::kTargets, L"targets", TYPE_TAB | TYPE_INODE, 0),
                               ParamDef(LinkControl::kStartTimes, L"start_times", TYPE_TAB | TYPE_TIMEVALUE, 0),
                           });

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&linkDesc, whyNot);
}();

Control* AsControl(ReferenceTarget* t) { return t ? static_cast<Control*>(t->GetInterface(I_CONTROL)) : nullptr; }

} // namespace

LinkControl::LinkControl(BOOL loading) {
  if (loading) return;
  ReplaceReference(0, new PRSControl);
  linkDesc.MakeAutoParamBlocks(this);
}

void LinkControl::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Link_Constraint"); }

Control* LinkControl::Offset() { return AsControl(offset_); }

int LinkControl::GetLinkCount() { return pblock_ ? pblock_->Count(kTargets) : 0; }

BOOL LinkControl::AddLink(INode* node, TimeValue start) {
  // A node that already leads to this constraint is refused, since linking to it would make its
  // transform depend on itself.
  if (!pblock_ || !node || node->TestAFlag(A_IS_DELETED) || node->LeadsTo(this)) return FALSE;
  const int n = GetLinkCount();
  pblock_->SetCount(kTargets, n + 1);
  pblock_->SetCount(kStartTimes, n + 1);
  // Both tables have grown by now, so index n exists in each. The target goes in last, and its
  // result is the answer of the call.
  pblock_->SetValue(kStartTimes, 0, static_cast<int>(start), n);
  return pblock_->SetValue(kTargets, 0, static_cast<ReferenceTarget*>(node), n);
}

BOOL LinkControl::DeleteLink(int index) {
  if (!pblock_ || index < 0 || index >= GetLinkCount()) return FALSE;
  pblock_->Delete(kTargets, index, 1);
  pblock_->Delete(kStartTimes, index, 1);
  return TRUE;
}

void LinkControl::ReplaceBlock(IParamBlock2* block) {
  if (block == pblock_) return;
  // Undo runs these entries backwards and redo forwards, so in either direction one of the two
  // notices comes after the block has been exchanged.
  if (theHold.Holding()) theHold.Put(new NoticeRestore(this, true));
  ReplaceReference(BlockRef(), block);
  if (theHold.Holding()) theHold.Put(new NoticeRestore(this, false));
  NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  NotifyDependents(FOREVER, 0, REFMSG_CHANGE);
}

// The order of the table does not matter: with starts 0 and 100, time 50 gives the first link and
// 100 the second. Without a block the count is 0 and pblock_ is not touched.
INode* LinkControl::LinkAt(TimeValue t) {
  INode* linked = nullptr;
  TimeValue latest = 0;
  for (int i = 0; i < GetLinkCount(); ++i) {
    int start = 0;
    ReferenceTarget* node = nullptr;
    Interval ignored = FOREVER;
    pblock_->GetValue(kStartTimes, t, start, ignored, i);
    pblock_->GetValue(kTargets, t, node, ignored, i);
    // latest has no meaning until a link is found, hence the test of linked: a lone link starting
    // at -100 counts although latest begins at 0. Of two equal starts the later entry wins.
    if (!node || start > t || (linked && start < latest)) continue;
    linked = dynamic_cast<INode*>(node);
    latest = start;
  }
  return linked;
}

void LinkControl::Copy(Control* from) {
  auto* other = dynamic_cast<LinkControl*>(from);
  // Copying from itself must stop here, as the links are deleted before the other's are read.
  if (!other || other == this) return;
  if (Control* mine = Offset(); mine && other->Offset()) mine->Copy(other->Offset());
  while (GetLinkCount() > 0) DeleteLink(GetLinkCount() - 1);
  for (int i = 0; i < other->GetLinkCount(); ++i) {
    int start = 0;
    ReferenceTarget* node = nullptr;
    Interval ignored = FOREVER;
    other->pblock_->GetValue(kStartTimes, 0, start, ignored, i);
    other->pblock_->GetValue(kTargets, 0, node, ignored, i);
    // AddLink refuses a null node or one that leads to this constraint, so the copy can end up
    // with fewer links.
    AddLink(dynamic_cast<INode*>(node), start);
  }
}

void LinkControl::GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) {
  Matrix3 local;
  if (Control* offset = Offset()) offset->GetValue(t, &local, valid, CTRL_ABSOLUTE);
  Matrix3& out = *static_cast<Matrix3*>(val);
  // While a link holds, the incoming transform is ignored even for CTRL_RELATIVE, because the
  // linked node's world transform takes the parent's place.
  if (INode* linked = LinkAt(t)) out = local * linked->GetNodeTM(t, &valid);
  else out = method == CTRL_RELATIVE ? local * out : local;
}

void LinkControl::SetValue(TimeValue t, void* val, int commit, GetSetMethod method) {
  if (Control* offset = Offset()) offset->SetValue(t, val, commit, method);
}

ReferenceTarget* LinkControl::Clone(RemapDir& remap) {
  // Built as if loading, so no default offset or block is made only to be replaced by the clones.
  auto* copy = new LinkControl(TRUE);
  remap.AddEntry(this, copy);
  if (offset_) copy->ReplaceReference(0, remap.CloneRef(offset_));
  CloneBlockInto(copy, remap);
  BaseClone(this, copy, remap);
  return copy;
}
