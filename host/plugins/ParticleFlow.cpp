/*
 * Recognizes actions and tests by the interfaces their base object answers, and implements the
 * test action's wire to its next event. The wire is a reference to the event's list object, not to
 * its node: SetNextActionList goes from the node down to the base object, and GetNextActionList
 * climbs back through the list's dependents to a node in the scene. The test's own node is not
 * stored, so callers pass it in for the change message.
 */
#include "ParticleFlow.h"

#include "ClassDirectory.h"
#include "StandInClassDesc.h"
#include "scene/INode.h"

namespace {

[[maybe_unused]] const bool kRegistered = [] {
  static StandInClassDesc<PFTestAction> desc(L"PF Test", L"PFTest", HELPER_CLASS_ID, PF_TEST_ACTION_CLASS_ID);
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

void PFTestAction::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"PF Test"); }

BaseInterface* PFTestAction::GetInterface(Interface_ID id) {
  if (id == PFACTION_INTERFACE) return &action_;
  if (id == PFTEST_INTERFACE) return static_cast<IPFTest*>(this);
  return HelperObject::GetInterface(id);
}

namespace {

// The scene node whose object (derived objects passed through) is obj.
INode* NodeHolding(ReferenceTarget* obj) {
  if (!obj) return nullptr;
  // For a list under modifiers, held by node N, the dependents include a derived object; the
  // recursion goes on to that object's dependents and finds N. A test wired to the list is a
  // dependent too and is passed over. When several scene nodes share the list, the first one met
  // is returned.
  for (ReferenceMaker* maker : obj->Dependents()) {
    if (auto* node = dynamic_cast<INode*>(maker); node && node->IsInScene()) return node;
    if (maker->SuperClassID() == GEN_DERIVOB_CLASS_ID)
      if (INode* node = NodeHolding(static_cast<ReferenceTarget*>(static_cast<Object*>(maker)))) return node;
  }
  return nullptr;
}

// With a null test the wire still changes, but this message is not sent.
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
  // ReplaceReference, unlike a plain assignment, registers the copy as a dependent of the list.
  if (next_) copy->ReplaceReference(0, next_);
  BaseClone(this, copy, remap);
  return copy;
}
