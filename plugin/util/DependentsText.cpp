/*
 * Builds a text that identifies an object and, for some classes, the objects that depend on it.
 * Describe writes one object and calls DescribeMaker for each dependent it lists; that calls
 * Describe again for targets, so the text nests. Both append to one shared text and share the
 * expanding stack, which ends cycles.
 */
#include "util/DependentsText.h"

#include "entry/ClassIds.h"
#include "refs/ReferenceTarget.h"
#include "util/RecordIdentity.h"

#include <algorithm>
#include <vector>

namespace {

// The holder class whose second and third enumerated dependents are named in
// its description.
constexpr Class_ID kDependentsListedClass(0x402C7C2D, 0x0F9C3C6D);

class DepsEnumProc : public DependentEnumProc {
public:
  explicit DepsEnumProc(Tab<ReferenceMaker*>& makers) : makers_(makers) {}
  int proc(ReferenceMaker* rmaker) override {
    // Null makers are stored as well; DescribeMaker prints them as NULL.
    makers_.Append(rmaker);
    return DEP_ENUM_CONTINUE;
  }

private:
  Tab<ReferenceMaker*>& makers_;
};

void Describe(ReferenceTarget* target, MSTR& text, std::vector<ReferenceTarget*>& expanding);

void DescribeMaker(ReferenceMaker* maker, MSTR& text, std::vector<ReferenceTarget*>& expanding) {
  text.Append(L"\n");
  if (!maker) {
    text.Append(L"NULL");
    return;
  }
  // Dependents are makers; only targets can have dependents of their own.
  if (maker->IsRefTarget()) {
    Describe(static_cast<ReferenceTarget*>(maker), text, expanding);
    return;
  }
  // Reached only for makers that are not targets, so the description ends with this one line.
  MSTR name;
  maker->GetClassName(name, true);
  text += name;
  text.AppendFormat(L"(%d) SuperClassID:%d ClassID:(%d,%d)", RecordIdentity(maker),
                    static_cast<int>(maker->SuperClassID()), static_cast<int>(maker->ClassID().PartA()),
                    static_cast<int>(maker->ClassID().PartB()));
}

void Describe(ReferenceTarget* target, MSTR& text, std::vector<ReferenceTarget*>& expanding) {
  if (!target) {
    text.Append(L"NULL");
    return;
  }
  MSTR name;
  target->GetClassName(name, true);
  text += name;
  const SClass_ID sc = target->SuperClassID();
  const Class_ID cid = target->ClassID();
  text.AppendFormat(L"(%d) SuperClassID:%d ClassID:(%d,%d)", RecordIdentity(target), static_cast<int>(sc),
                    static_cast<int>(cid.PartA()), static_cast<int>(cid.PartB()));
  const bool listsDependents = sc == PARAMETER_BLOCK2_CLASS_ID || cid == kDependentsListedClass;
  // expanding holds the targets whose dependents are being listed right now. If block P has
  // dependent Q and Q has dependent P, the inner P gets its identity line but no second list.
  if (!listsDependents || std::find(expanding.begin(), expanding.end(), target) != expanding.end()) return;

  expanding.push_back(target);
  text.Append(L"\n<Dependents:");
  if (sc == PARAMETER_BLOCK2_CLASS_ID) {
    DependentIterator it(target);
    while (ReferenceMaker* maker = it.Next()) {
      // Skipped before DescribeMaker, so neither a line nor anything nested below appears for it.
      if (maker->SuperClassID() == REFANIM_SUPER_CLASS_ID) continue;
      DescribeMaker(maker, text, expanding);
    }
  } else {
    Tab<ReferenceMaker*> makers;
    CollectDependents(target, makers);
    // Entry 0 is the target itself, so listing starts at 1. A table of two entries yields one
    // line; a table of five still yields two.
    for (int i = 1; i <= 2 && i < makers.Count(); ++i) DescribeMaker(makers[i], text, expanding);
  }
  text.Append(L"\n>");
  // Popping limits the guard to the current path: an object reached again through a separate
  // branch is expanded there too.
  expanding.pop_back();
}

} // namespace

void CollectDependents(ReferenceTarget* target, Tab<ReferenceMaker*>& makers) {
  if (!target) return;
  DepsEnumProc proc(makers);
  target->DoEnumDependents(&proc);
}

MSTR GetDependentsText(ReferenceTarget* target) {
  try {
    MSTR text;
    // Both locals are dropped when something throws, so a half-built text never reaches the
    // caller.
    std::vector<ReferenceTarget*> expanding;
    Describe(target, text, expanding);
    return text;
  } catch (...) {
    return MSTR(L"Unable To Retrieve Data");
  }
}
