#include "records/RefAnim.h"

#include <unordered_map>

struct RefAnim::RareValues {
  BOOL forceApply = FALSE;
  int transientValue = 0;
};

// By record, for the records that set a rare value: an entry goes with its
// record, so a record made where a deleted one was starts without values.
// Never destroyed: records deleted while the process exits still drop theirs.
struct RefAnim::RareTable {
  static std::unordered_map<const RefAnim*, RareValues>& Get() {
    static auto* table = new std::unordered_map<const RefAnim*, RareValues>;
    return *table;
  }
};

RefAnim::RareValues* RefAnim::FindRareValues() const {
  return hasRareValues_ ? &RareTable::Get().find(this)->second : nullptr;
}

RefAnim::RareValues& RefAnim::MakeRareValues() {
  RareValues& values = RareTable::Get()[this];
  hasRareValues_ = true;
  return values;
}

void RefAnim::DropRareValues() noexcept {
  RareTable::Get().erase(this);
  hasRareValues_ = false;
}

BOOL RefAnim::StoredForceApply() const {
  const RareValues* values = FindRareValues();
  return values ? values->forceApply : FALSE;
}

void RefAnim::StoreForceApply(BOOL on) {
  if (on || hasRareValues_) MakeRareValues().forceApply = on;
}

BOOL RefAnim::GetForceApply() { return StoredForceApply(); }

void RefAnim::SetForceApply(BOOL on) { StoreForceApply(on); }

void RefAnim::SetTransientValue(int value) {
  if (value != 0 || hasRareValues_) MakeRareValues().transientValue = value;
}

int RefAnim::GetTransientValue() {
  const RareValues* values = FindRareValues();
  return values ? values->transientValue : 0;
}
