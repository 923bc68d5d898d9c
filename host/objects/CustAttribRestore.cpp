/*
 * Undo record of one edit to a container's attribute list. It holds the lists from before and
 * after and puts either back through PutAttribs, while a keeper is handed the attributes of both
 * lists until the record is destroyed.
 */
#include "CustAttribRestore.h"

#include "CustAttrib.h"

namespace {

std::vector<ReferenceTarget*> Targets(const std::vector<CustAttrib*>& list) {
  return std::vector<ReferenceTarget*>(list.begin(), list.end());
}

} // namespace

CustAttribRestore::CustAttribRestore(CustAttribContainer* cc)
    : cc_(Animatable::GetHandleByAnim(cc)), before_(cc->GetAttribs()), keeper_(new UndoKeeper) {
  keeper_->Keep(Targets(before_));
}

CustAttribRestore::~CustAttribRestore() {
  keeper_->ReleaseAll();
  keeper_->DeleteThis();
}

void CustAttribRestore::SetAfter(const std::vector<CustAttrib*>& after) {
  after_ = after;
  keeper_->Keep(Targets(after_));
}

void CustAttribRestore::Restore(int /*isUndo*/) { Put(before_); }

void CustAttribRestore::Redo() { Put(after_); }

void CustAttribRestore::Put(const std::vector<CustAttrib*>& list) {
  // The container is looked up by handle each time, so a record that outlives it does nothing.
  auto* cc = dynamic_cast<CustAttribContainer*>(Animatable::GetAnimByHandle(cc_));
  if (cc && !cc->TestAFlag(A_IS_DELETED)) cc->PutAttribs(list);
}
