#include "handlers/objects/Param2ArrayRestore.h"

#include "handlers/objects/RefAnimPblock2.h"

Param2ArrayRestore::Param2ArrayRestore(RefAnimPblock2* record, Which which, Pblock2Param* added, int addition)
    : added_(added), addition_(addition), record_(Animatable::GetHandleByAnim(record)), which_(which) {
  if (ParamList* list = List()) undoCopy_ = *list;
}

Param2ArrayRestore::~Param2ArrayRestore() {
  // A cancelled hold replays Restore(0) and drops the record at once: the
  // redo copy is then empty, so whether the added record is still owned is
  // asked of the list itself. With the parameter block record gone, its
  // list went with it, and an undone addition was not in it.
  if (!undone_ || !addition_ || !added_) return;
  ParamList* list = List();
  if (!list || list->Find(added_) < 0) delete added_;
}

ParamList* Param2ArrayRestore::List() const {
  auto* record = dynamic_cast<RefAnimPblock2*>(Animatable::GetAnimByHandle(record_));
  if (!record) return nullptr;
  return which_ == Which::Tabs ? &record->OverriddenTabList() : &record->OverriddenParamList();
}

void Param2ArrayRestore::Restore(int isUndo) {
  ParamList* list = List();
  if (!list) return;
  if (isUndo) redoCopy_ = *list;
  undone_ = 1;
  *list = undoCopy_;
}

void Param2ArrayRestore::Redo() {
  ParamList* list = List();
  if (!list) return;
  undone_ = 0;
  *list = redoCopy_;
}
