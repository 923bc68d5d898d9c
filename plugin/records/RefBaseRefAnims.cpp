// The RefAnim table of RefBase: making records by kind, adding, dropping and
// renewing them, and running the record operations over the whole table with
// failures named after the record that failed.
#include "records/RefBase.h"

#include "helper/KelvaronsHelper.h"
#include "records/CollectingOwner.h"
#include "records/KindClassifier.h"
#include "records/RecordFactory.h"
#include "records/RefAnim.h"
#include "records/SpareRecords.h"
#include "util/OperationState.h"
#include "util/ReferenceError.h"
#include "util/RefMsgsOff.h"

#include <optional>

namespace {

ReferenceTarget* AsTarget(Animatable* anim) { return anim ? anim->AsReferenceTarget() : nullptr; }

// Whether path begins with prefix (whole entries compared).
template <typename T> bool BeginsWith(const Tab<T>& path, const Tab<T>& prefix) {
  if (path.Count() < prefix.Count()) return false;
  for (int i = 0; i < prefix.Count(); ++i)
    if (!(path[i] == prefix[i])) return false;
  return true;
}

// Releases a record that nobody took: its owner link goes and, as nothing
// references it, the reference system frees it.
class UnclaimedRecord {
public:
  explicit UnclaimedRecord(RefAnim* record) : record_(record) {}
  ~UnclaimedRecord() {
    if (!record_) return;
    record_->SetOwner(nullptr);
    record_->MaybeAutoDelete();
  }
  UnclaimedRecord(const UnclaimedRecord&) = delete;
  UnclaimedRecord& operator=(const UnclaimedRecord&) = delete;
  RefAnim* Release() {
    RefAnim* record = record_;
    record_ = nullptr;
    return record;
  }

private:
  RefAnim* record_;
};

// The slot of maker that holds record, or -1.
int FindSlotOf(ReferenceMaker* maker, RefAnim* record) {
  for (int i = 0; i < maker->NumRefs(); ++i)
    if (maker->GetReference(i) == record) return i;
  return -1;
}

} // namespace

void RefBase::AddRefAnim(RefAnim* record) {
  refAnims_.Append(nullptr);
  if (!record) return;
  const std::pair<int, RefAnim*> entry(refAnims_.Count(), record);
  RefMsgsOff off;
  ReplaceWithRecords({&entry, 1});
}

void RefBase::DropUnchangedRefAnims(SpareRecords* spares) {
  // A record kept while the hold records would leave its slot with no
  // record of the change for an undo to put back.
  const bool keep = spares && !theHold.Holding();
  for (int i = refAnims_.Count() - 1; i >= 0; --i) {
    RefAnim* record = refAnims_[i];
    if (record && record->GetFlags() != 0) continue;
    if (record) {
      if (keep && record->MakeBare()) spares->Keep(record);
      else DeleteReference(i + 1);
    }
    refAnims_.Delete(i, 1);
  }
}

void RefBase::DropSpareRecord(RefAnim* record) {
  refAnims_.Append(record);
  const int slot = refAnims_.Count();
  DeleteReference(slot);
  refAnims_.Delete(slot - 1, 1);
}

RefAnim* RefBase::TakeSpareRecord(SpareRecords& spares, int code, Animatable* anim, PathNamesView names,
                                  const PathNumbers& numbers) {
  ReferenceTarget* target = AsTarget(anim);
  if (!target) return nullptr;
  RefAnim* record = spares.Take(code, names, numbers);
  if (!record) return nullptr;
  // As MakeRefAnim leaves a new record of the kind, which already holds the
  // path and is this record's.
  record->SetFlags(kStateNew, 0);
  record->HoldPathByNumber();
  if (code & KindFlagForceApply) record->SetForceApply(TRUE);
  try {
    record->SetAnim(target);
  } catch (const MAXException& e) {
    spares.Keep(record);
    ThrowRefAnimError(record, L"Error setting anim while creating RefAnim", &e);
  } catch (...) {
    spares.Keep(record);
    ThrowRefAnimError(record, L"Unknown Error setting anim while creating RefAnim");
  }
  return record;
}

void RefBase::DeleteRefAnimsUnderPath(const PathNames& names, const PathNumbers& numbers, RefAnim* except) {
  for (int i = refAnims_.Count() - 1; i >= 0; --i) {
    RefAnim* record = refAnims_[i];
    if (!record || record == except) continue;
    if (!BeginsWith(record->GetPathByNumber(), numbers)) continue;
    if (names.Count() > 0 && !BeginsWith(record->GetPath(), names)) continue;
    DeleteReference(i + 1);
  }
}

RefAnim* RefBase::FindRefAnimOfOwner(RefBase* record, Animatable* anim, const PathNumbers& numbers) {
  // The first of anim's records in the order of its dependents, found on
  // the walk itself: a kept record's rebuild asks for every record it makes,
  // and a list of them all cost a heap block each time one was there.
  ReferenceTarget* target = AsRefTarget(anim);
  if (!target) return nullptr;
  DependentIterator it(target);
  while (ReferenceMaker* maker = it.Next()) {
    if (maker->SuperClassID() != REFANIM_SUPER_CLASS_ID) continue;
    RefAnim* candidate = AsRefAnim(maker);
    if (candidate && candidate->GetAnim() == target && candidate->GetOwner() == record &&
        candidate->PathByNumberIs(numbers))
      return candidate;
  }
  return nullptr;
}

void RefBase::CollectRefAnims() {
  // A node record has set one already, around the rest of its collect.
  std::optional<CollectingOwner> collecting;
  if (!CollectingOwner::IsCollecting(this)) {
    KelvaronsHelper* helper = GetOwner();
    // No record's collect takes the node record off its node.
    collecting.emplace(this, helper ? &helper->GetLocDepAnswers() : nullptr,
                       HasNodeRecord(target_) ? target_ : nullptr);
  }
  // Records may add entries while they collect: the count is read each time.
  for (int i = 0; i < refAnims_.Count(); ++i) {
    RefAnim* record = refAnims_[i];
    if (!record) continue;
    try {
      record->Collect(target_);
    } catch (const MAXException& e) {
      ThrowRefAnimError(record, L"Error Collecting RefAnim", &e);
    } catch (...) {
      ThrowRefAnimError(record, L"Unknown Error Collecting RefAnim");
    }
  }
}

int RefBase::OverrideRefAnims() {
  Animatable* root = GetRootAnim();
  if (!root) return 0;
  for (int i = 0; i < refAnims_.Count(); ++i) {
    RefAnim* record = refAnims_[i];
    if (!record) continue;
    try {
      record->Override(root);
    } catch (const MAXException& e) {
      ThrowRefAnimError(record, L"Error Overriding RefAnim", &e);
    } catch (...) {
      ThrowRefAnimError(record, L"Unknown Error Overriding RefAnim");
    }
  }
  return refAnims_.Count();
}

void RefBase::CallPreOverrideHooks(Tab<INode*>& nodes) {
  for (int i = 0; i < refAnims_.Count(); ++i)
    if (RefAnim* record = refAnims_[i]) record->PreOverrideHook(nodes);
}

RefAnim* RefBase::MakeRefAnim(int code, Animatable* anim, PathNamesView names, const PathNumbers& numbers,
                              int state) {
  ReferenceTarget* target = AsTarget(anim);
  if (anim && !target) return nullptr;
  const std::size_t pathBytes = PackedPath::BytesFor(names, numbers);
  RefAnim* record = CreateRefAnim(code, pathBytes);
  if (!record) return nullptr;
  // Nothing references the new record yet: it is released again unless it
  // is handed out, also when binding it throws (after the error text, which
  // reads the record, is built).
  UnclaimedRecord unclaimed(record);
  record->SetOwner(this);
  record->SetFlags(state, 0);
  record->SetPaths(names, numbers, pathBytes);
  // A new record's switch is off: only a kind that asks for it is told.
  if (code & KindFlagForceApply) record->SetForceApply(TRUE);
  try {
    record->SetAnim(target);
  } catch (const MAXException& e) {
    ThrowRefAnimError(record, L"Error setting anim while creating RefAnim", &e);
  } catch (...) {
    ThrowRefAnimError(record, L"Unknown Error setting anim while creating RefAnim");
  }
  // A stand-in reports another code: an owner asking with the full code
  // drops it again.
  if (MakesStandIn(code)) return nullptr;
  return unclaimed.Release();
}

RefAnim* RefBase::RemakeRefAnim(RefAnim* record) {
  return MakeRefAnim(record->KindCode(), record->GetAnim(), record->GetPath(), record->GetPathByNumber(), kStateNew);
}

RefAnim* RefBase::MakeRefAnimForAnim(Animatable* anim, Animatable* context, const PathNames& names,
                                     const PathNumbers& numbers, int state) {
  return MakeRefAnim(GetRefAnimKind(anim, context), anim, names, numbers, state);
}

void RefBase::Reset(int flags) {
  const int stamp = GetOperationStamp();
  const int count = refAnims_.Count();
  for (int i = 0; i < count && i < refAnims_.Count(); ++i) {
    RefAnim* entry = refAnims_[i];
    if (!entry || entry->GetTransientValue() == stamp || !ShouldResetRefAnim(entry, flags)) continue;

    // Records of other scene-object records that follow the same animatable
    // are renewed with this one, so no record is left behind on a stale state.
    if (ReferenceTarget* anim = entry->GetAnim()) {
      Tab<RefAnim*> others;
      FindRefAnimsOf(anim, others);
      for (RefAnim* other : others) {
        if (other == entry) continue;
        const int state = other->ComputeState();
        if (state != 1 && state != 2) continue;
        auto* owner = dynamic_cast<RefBase*>(other->GetOwner());
        if (!owner) continue;
        const int slot = FindSlotOf(owner, other);
        if (slot < 0) continue;
        if (state == 1) {
          owner->DeleteReference(slot);
          continue;
        }
        other->SetFlags(0, 0);
        RefAnim* fresh = owner->RemakeRefAnim(other);
        if (fresh) fresh->SetTransientValue(stamp);
        owner->ReplaceReference(slot, fresh);
      }
    }

    const int state = entry->ComputeState();
    if (state == 1) {
      DeleteReference(i + 1);
    } else if (state == 2) {
      entry->SetFlags(0, 0);
      RefAnim* fresh = RemakeRefAnim(entry);
      if (fresh) fresh->SetTransientValue(stamp);
      ReplaceReference(i + 1, fresh);
    }
  }
}
