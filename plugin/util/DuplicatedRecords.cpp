/*
 * Holds one list, created empty on the first call and handed out by reference, so every caller
 * changes the same list.
 */
#include "util/DuplicatedRecords.h"

Tab<ReferenceMaker*>& GetDuplicatedRecordList() {
  static Tab<ReferenceMaker*> list;
  return list;
}
