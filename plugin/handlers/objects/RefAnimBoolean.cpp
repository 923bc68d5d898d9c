/*
 * Takes a snapshot of a Boolean's operands and marks the record when the live object no longer
 * matches it. SetReference fills the snapshot through CollectOperands; NotifyRefChanged then
 * compares states, solo operand and operand objects, and Collect compares names. The comparisons
 * don't refresh the snapshot, so later checks are still made against the values of the last
 * binding. States and solo are asked through the Boolean's published interface, and without one no
 * snapshot is taken.
 */
#include "handlers/objects/RefAnimBoolean.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "script/FPInterface.h"
#include "script/FPValue.h"
#include "script/Listener.h"
#include "util/OperationState.h"
#include "util/RecordIdentity.h"

#include <new>

namespace {

class RefAnimBooleanClassDesc : public KelvaronsClassDesc {
public:
  RefAnimBooleanClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_BOOLEAN, L"RefAnimBoolean", REFANIM_SUPER_CLASS_ID,
                           RefAnimBoolean::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimBoolean()); }
};

constexpr Class_ID kGeomBooleanClassID(0x7BC209AF, 0x01BBAC5F);
constexpr Interface_ID kGeomBooleanInterface(0x0404345E, 0x43C0523D);
constexpr Interface_ID kShapeBooleanInterface(0x6C414844, 0x46866190);
// Sent by a Boolean when its operand objects change.
constexpr RefMessage kOperandsChanged = 0x105;

// The Boolean's published interface and its function ids (active state,
// solo).
struct BooleanCalls {
  FPInterface* fpi = nullptr;
  FunctionID activeFn = 0;
  FunctionID soloFn = 0;
};

// The geometry interface is tried before the shape one, and the function ids are chosen together
// with it, because the two number their functions differently. A null fpi tells the caller that
// there is nothing to invoke.
BooleanCalls CallsOf(Animatable* anim) {
  if (!anim) return {};
  if (auto* fpi = dynamic_cast<FPInterface*>(anim->GetInterface(kGeomBooleanInterface))) return {fpi, 12, 11};
  if (auto* fpi = dynamic_cast<FPInterface*>(anim->GetInterface(kShapeBooleanInterface))) return {fpi, 16, 15};
  return {};
}

bool IsGeomBoolean(Animatable* anim) { return anim->ClassID() == kGeomBooleanClassID; }

int OperandCount(Animatable* anim) {
  const int lead = IsGeomBoolean(anim) ? 1 : 3;
  // Seven sub-animatables give (7 - 1) / 2 = 3 operands on the geometry Boolean, nine give (9 - 3)
  // / 2 = 3 on the shape Boolean. An object with too few would come out negative, such as (0 - 3)
  // / 2 = -1, hence the floor at 0.
  const int n = (anim->NumSubs() - lead) / 2;
  return n > 0 ? n : 0;
}

// Operand 2 is sub-animatable 5 on the geometry Boolean and 7 on the shape Boolean; the one after
// each operand is stepped over.
int OperandSub(Animatable* anim, int i) { return 2 * i + (IsGeomBoolean(anim) ? 1 : 3); }

// The answer of the active-state function, negated: whether operand i is on.
// A call that fails answers as the function's zero.
int ActiveState(const BooleanCalls& calls, int i) {
  int off = 0;
  FPValue index(TYPE_INDEX, i);
  FPValue out;
  // The answer is written through this address, so off has to live until Invoke returns.
  out.LoadByRef(TYPE_BOOL_BR, &off);
  FPParams params{index, out};
  calls.fpi->Invoke(calls.activeFn, &params);
  return !off;
}

int SoloIndex(const BooleanCalls& calls) {
  int solo = 0;
  FPValue out;
  out.LoadByRef(TYPE_INDEX_BR, &solo);
  FPParams params{out};
  calls.fpi->Invoke(calls.soloFn, &params);
  return solo;
}

} // namespace

void RefAnimBoolean::CollectOperands() {
  Animatable* anim = GetAnim();
  const BooleanCalls calls = CallsOf(anim);
  if (!calls.fpi) return;
  const int n = OperandCount(anim);
  // All three lists get the same length, which lets GetInfo use an operand's index for its name.
  operands_.assign(static_cast<std::size_t>(n), nullptr);
  names_.assign(static_cast<std::size_t>(n), MSTR());
  active_.assign(static_cast<std::size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    const auto at = static_cast<std::size_t>(i);
    operands_[at] = anim->SubAnim(OperandSub(anim, i));
    names_[at] = anim->SubAnimName(OperandSub(anim, i));
    active_[at] = ActiveState(calls, i);
  }
  solo_ = SoloIndex(calls);
}

bool RefAnimBoolean::StatesDiffer() {
  Animatable* anim = GetAnim();
  const BooleanCalls calls = CallsOf(anim);
  if (!calls.fpi) return false;
  const int n = OperandCount(anim);
  // Another count is a difference by itself, and testing it first keeps the index below inside
  // active_.
  if (n != static_cast<int>(active_.size())) return true;
  for (int i = 0; i < n; ++i)
    if ((ActiveState(calls, i) != 0) != (active_[static_cast<std::size_t>(i)] != 0)) return true;
  return SoloIndex(calls) != solo_;
}

// Needs a bound object, which NotifyRefChanged makes sure of before the call. Operands are
// compared by address, so an equal object in another place counts as different.
bool RefAnimBoolean::OperandsDiffer() {
  Animatable* anim = GetAnim();
  const int n = OperandCount(anim);
  if (n != static_cast<int>(operands_.size())) return true;
  for (int i = 0; i < n; ++i)
    if (anim->SubAnim(OperandSub(anim, i)) != operands_[static_cast<std::size_t>(i)]) return true;
  return false;
}

// Needs a bound object as well; Collect tests for one first.
bool RefAnimBoolean::NamesDiffer() {
  Animatable* anim = GetAnim();
  const int n = OperandCount(anim);
  if (n != static_cast<int>(names_.size())) return true;
  for (int i = 0; i < n; ++i)
    if (anim->SubAnimName(OperandSub(anim, i)) != names_[static_cast<std::size_t>(i)]) return true;
  return false;
}

void RefAnimBoolean::SetReference(int i, RefTargetHandle rtarg) {
  RefAnim::SetReference(i, rtarg);
  // The base has to store the object first, since CollectOperands asks GetAnim for it. Clearing
  // reference 0 leaves the old snapshot in place.
  if (i == 0 && GetAnim()) CollectOperands();
}

RefResult RefAnimBoolean::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                           BOOL) {
  try {
    if (GetOperationState() != Idle || IsHoldRestoring() || !hTarget || hTarget != GetAnim()) return REF_STOP;
    // A change message does not say what changed, so the record is marked after a comparison has
    // found a real difference.
    if ((message == REFMSG_CHANGE && StatesDiffer()) || (message == kOperandsChanged && OperandsDiffer()))
      MarkModified();
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

ReferenceTarget* RefAnimBoolean::Clone(RemapDir& remap) {
  auto* copy = new RefAnimBoolean;
  BaseClone(this, copy, remap);
  return copy;
}

void RefAnimBoolean::Collect(Animatable* root) {
  RefAnim::Collect(root);
  // Renames are looked for here because NotifyRefChanged does not compare names.
  if (GetAnim() && NamesDiffer()) MarkModified();
}

MSTR& RefAnimBoolean::GetInfo(MSTR& text) {
  RefAnim::GetInfo(text);
  text.Append(L"\nOperands: ");
  // The last operand is followed by a comma and a space too, as are the states below.
  for (std::size_t i = 0; i < operands_.size(); ++i)
    text.AppendFormat(L"%s (%d), ", names_[i].data(), RecordIdentity(operands_[i]));
  text.Append(L"\nActive States: ");
  for (int state : active_) text.AppendFormat(L"%d, ", state);
  text.AppendFormat(L"\nSolo Index: %d", solo_);
  return text;
}

void RefAnimBoolean::PrintInfo() {
  RefAnim::PrintInfo();
  the_listener->wputs(L"\n");
  // Pushes buffered text out so that it shows at once.
  the_listener->flush();
}

MSTR& RefAnimBoolean::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_BOOLEAN); }

ClassDesc2* GetRefAnimBooleanDesc() {
  static RefAnimBooleanClassDesc desc;
  return &desc;
}
