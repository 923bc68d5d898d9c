#include "records/SpareRecords.h"

#include "records/RefAnim.h"
#include "records/RefBase.h"

SpareRecords::~SpareRecords() {
  for (RefAnim* record : records_) {
    try {
      owner_.DropSpareRecord(record);
    } catch (...) {
    }
  }
}

RefAnim* SpareRecords::Take(int code, PathNamesView names, const PathNumbers& numbers) {
  // The walk asks in the order of the table the drop kept from the end:
  // read from the last kept back, the record asked for nearly always comes
  // first. The numbers tell most records apart; the names are read last.
  for (int i = records_.Count() - 1; i >= 0; --i) {
    RefAnim* record = records_.begin()[i];
    if (!record->PathByNumberIs(numbers) || record->KindCode() != code || !record->PathNamesAre(names)) continue;
    records_.Delete(i, 1);
    return record;
  }
  return nullptr;
}
