// What the tests of the object kinds (text, external reference, Boolean,
// bevel profile) share: a record bound to an object at path "Object" (path
// child 1), kept alive by a holder node as a helper keeps its records, and
// a reload that collects the record (Unloading) and re-applies it onto a
// root holding the fresh object (Loading).
#pragma once

#include "plugin/records/RefBaseFixture.h"

// The root a reload hands the record: "Object" at path child 1, a slot
// whose object may be exchanged (as a node's object is).
class ObjectRoot : public RefHolder {
public:
  explicit ObjectRoot(ReferenceTarget* object) : RefHolder(1) { ReplaceReference(0, object); }
  ~ObjectRoot() override { DeleteAllRefsFromMe(); }
  int NumSubs() override { return 1; }
  Animatable* SubAnim(int) override { return GetReference(0); }
  MSTR SubAnimName(int, bool) override { return MSTR(L"Object"); }
  int SubNumToRefNum(int subNum) override { return subNum == 0 ? 0 : -1; }
  BOOL CanAssignController(int subAnim) override { return subAnim == 0; }
};

class ObjectKindFixture : public RefBaseFixture {
protected:
  template <class Kind>
  Kind* Bind(ReferenceTarget* object) {
    auto* record = new Kind;
    record->SetPath(Names({L"Object"}));
    record->SetPathByNumber(Numbers({1}), FALSE);
    record->SetAnim(object);
    return Keep(record);
  }

  template <class Kind>
  static Kind* Keep(Kind* record) {
    auto* holder = new RefHolder(1);
    holder->ReplaceReference(0, record);
    GetCOREInterface()->CreateObjectNode(holder);
    return record;
  }

  // An edit as the user makes it: one undo step.
  template <class Edit>
  static void Undoable(Edit edit) {
    theHold.Begin();
    edit();
    theHold.Accept(L"edit");
  }

  static void Collect(RefAnim* record) {
    OperationStateScope unloading(Unloading);
    record->Collect(nullptr);
  }

  static void Reapply(RefAnim* record, ObjectRoot& root) {
    OperationStateScope loading(Loading);
    record->Override(&root);
  }

  // Collect, then the re-apply onto root.
  static void Reload(RefAnim* record, ObjectRoot& root) {
    Collect(record);
    Reapply(record, root);
  }
};
