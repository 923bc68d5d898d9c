#include "ParticleFlow.h"

#include "ClassDirectory.h"
#include "scene/INode.h"

namespace {

class PFTestActionClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 0; }
  void* Create(BOOL /*loading*/) override { return static_cast<Animatable*>(new PFTestAction()); }
  const MCHAR* ClassName() override { return L"PF Test"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return L"PFTest"; }
  SClass_ID SuperClassID() override { return HELPER_CLASS_ID; }
  Class_ID ClassID() override { return PF_TEST_ACTION_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

[[maybe_unused]] const bool kRegistered = [] {
  static PFTestActionClassDesc desc;
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&desc, whyNot);
}();

} // namespace

Object* GetPFObject(Object* obj) { return obj; }

namespace {

bool AnswersPFInterface(INode* node, Interface_ID id) {
  Object* obj = node ? node->GetObjectRef() : nullptr;
  Object* base = obj ? obj->FindBaseObject() : nullptr;
  Object* pf = GetPFObject(base);
  return pf && pf->GetInterface(id) != nullptr;
}

} // namespace

bool IPFActionList::IsAction(INode* node) { return AnswersPFInterface(node, PFACTION_INTERFACE); }

bool IPFActionList::IsTest(INode* node) { return AnswersPFInterface(node, PFTEST_INTERFACE); }

void PFTestAction::GetClassName(MSTR& s, bool /*localized*/) { s = L"PF Test"; }

BaseInterface* PFTestAction::GetInterface(Interface_ID id) {
  if (id == PFACTION_INTERFACE) return &action_;
  if (id == PFTEST_INTERFACE) return static_cast<IPFTest*>(this);
  return HelperObject::GetInterface(id);
}

namespace {

// The scene node whose object (derived objects passed through) is obj.
INode* NodeHolding(ReferenceTarget* obj) {
  if (!obj) return nullptr;
  for (ReferenceMaker* maker : obj->Dependents()) {
    if (auto* node = dynamic_cast<INode*>(maker); node && node->IsInScene()) return node;
    if (maker->SuperClassID() == GEN_DERIVOB_CLASS_ID)
      if (INode* node = NodeHolding(static_cast<ReferenceTarget*>(static_cast<Object*>(maker)))) return node;
  }
  return nullptr;
}

void TellNextChanged(INode* test) {
  if (test) test->NotifyDependents(FOREVER, PART_ALL, PFMSG_NEXT_LIST_CHANGED, 0, TRUE);
}

} // namespace

INode* PFTestAction::GetNextActionList(INode* /*test*/) { return NodeHolding(next_); }

bool PFTestAction::SetNextActionList(INode* next, INode* test) {
  Object* obj = next ? next->GetObjectRef() : nullptr;
  Object* list = obj ? GetPFObject(obj->FindBaseObject()) : nullptr;
  if (!list || list->ClassID() != PF_ACTION_LIST_CLASS_ID) return false;
  ReplaceReference(0, list);
  TellNextChanged(test);
  return true;
}

void PFTestAction::ClearNextActionList(INode* test) {
  if (!next_) return;
  DeleteReference(0);
  TellNextChanged(test);
}

ReferenceTarget* PFTestAction::Clone(RemapDir& remap) {
  auto* copy = new PFTestAction();
  if (next_) copy->ReplaceReference(0, next_);
  BaseClone(this, copy, remap);
  return copy;
}
