/*
 * Registers the two helper classes and gives them their names and clones; PFAction also hands out
 * its action_ member as the interface by which IPFActionList::IsAction recognizes an action's
 * node.
 */
#include "PFSystem.h"

#include "ClassDirectory.h"
#include "StandInClassDesc.h"

namespace {

[[maybe_unused]] const bool kRegistered = [] {
  // The descriptors are static so that the addresses handed to the directory stay valid after the
  // lambda returns.
  static StandInClassDesc<PFSystem> systemDesc(L"PF System", L"PFSystem", HELPER_CLASS_ID, PF_SYSTEM_CLASS_ID);
  static StandInClassDesc<PFAction> actionDesc(L"PF Action", L"PFAction", HELPER_CLASS_ID, PF_ACTION_CLASS_ID);
  std::wstring whyNot;
  const bool system = GetClassDirectory().AddClass(&systemDesc, whyNot);
  // AddClass stands left of && so that the action class is added even when the system class was
  // refused.
  return GetClassDirectory().AddClass(&actionDesc, whyNot) && system;
}();

} // namespace

void PFSystem::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"PF System"); }

ReferenceTarget* PFSystem::Clone(RemapDir& remap) {
  auto* copy = new PFSystem();
  BaseClone(this, copy, remap);
  return copy;
}

void PFAction::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"PF Action"); }

BaseInterface* PFAction::GetInterface(Interface_ID id) {
  if (id == PFACTION_INTERFACE) return &action_;
  return HelperObject::GetInterface(id);
}

ReferenceTarget* PFAction::Clone(RemapDir& remap) {
  auto* copy = new PFAction();
  BaseClone(this, copy, remap);
  return copy;
}
