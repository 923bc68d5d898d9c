// Moving references from one object to another: which dependents follow and
// which stay (as a table), parameter blocks judged by their owner and the
// parameter that holds the reference, weak references, the notifications and
// the error text of a failed transfer.
#include "util/ReferenceTransfer.h"

#include "entry/ClassIds.h"
#include "objects/BoxObject.h"
#include "objects/HelperObject.h"
#include "params/IParamBlock2.h"
#include "undo/Hold.h"
#include "util/DependentsText.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// A dependent of any class, holding three slots; what the transfer rules ask
// of it is set per test.
class Maker : public ReferenceTarget {
public:
  // The name pointer is kept as given, not copied, so it must outlive the maker. The tests pass
  // string literals.
  Maker(SClass_ID sc, Class_ID cid, const wchar_t* name = L"Maker") : sc_(sc), cid_(cid), name_(name) {}

  SClass_ID SuperClassID() override { return sc_; }
  Class_ID ClassID() override { return cid_; }
  void GetClassName(MSTR& s, bool) override { s = name_; }
  int NumRefs() override { return 3; }
  // Reading slot throwAt fails on purpose, with a host MAXException carrying code 7 or, when
  // throwForeign is set, with a standard exception. Any other index outside 0 to 2 answers null.
  RefTargetHandle GetReference(int i) override {
    if (i == throwAt) {
      if (throwForeign) throw std::runtime_error("not a host error");
      throw MAXException(L"boom", 7);
    }
    return i >= 0 && i < 3 ? refs_[i] : nullptr;
  }
  void SetReference(int i, RefTargetHandle t) override {
    if (i >= 0 && i < 3) refs_[i] = t;
  }
  // One answer serves all three slots, so a refusal holds for the whole dependent.
  BOOL CanTransferReference(int) override { return permit; }
  // Setting real to FALSE turns every reference this maker holds into a weak one.
  BOOL IsRealDependency(ReferenceTarget*) override { return real; }
  // Messages and parts grow together, so entry i of one belongs to entry i of the other.
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID& part, RefMessage m, BOOL) override {
    messages.push_back(m);
    parts.push_back(part);
    return REF_SUCCEED;
  }
  BOOL permit = TRUE;
  BOOL real = TRUE;
  // No slot has index -1, so a maker does not throw until a test sets this.
  int throwAt = -1;
  bool throwForeign = false;
  std::vector<RefMessage> messages;
  std::vector<PartID> parts;

private:
  SClass_ID sc_;
  Class_ID cid_;
  const wchar_t* name_;
  ReferenceTarget* refs_[3] = {};
};

// A Particle Flow helper (one of the family the rules do not name), which
// is its own Particle Flow object and may answer the object interface.
class ParticleHelper : public HelperObject {
public:
  explicit ParticleHelper(bool pfObject) : pfObject_(pfObject) {}
  Class_ID ClassID() override { return Class_ID(0x74F93B10, 0x1EB34300); }
  ObjectState Eval(TimeValue) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"PF"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? block_ : nullptr; }
  void SetReference(int i, RefTargetHandle t) override {
    if (i == 0) block_ = t;
  }
  // Only this one interface ID is answered, and only when the object was built with pfObject set.
  // That lets a test change the interface while the class stays the same.
  BaseInterface* GetInterface(Interface_ID id) override {
    return id == Interface_ID(0x74F93D00, 0x1EB34500) && pfObject_ ? &pfInterface_ : nullptr;
  }
  using HelperObject::GetInterface;

private:
  bool pfObject_;
  ReferenceTarget* block_ = nullptr;
  BaseInterface pfInterface_;
};

class ReferenceTransfer : public ::testing::Test {
protected:
  void SetUp() override { theHold.ClearUndoBuffer(); }
  // Makers drop their references before they are deleted. Targets are not listed here, so a target
  // that was never referenced has to be deleted by its own test.
  void TearDown() override {
    for (Maker* m : makers_) {
      m->DeleteAllRefsFromMe();
      m->DeleteThis();
    }
    theHold.ClearUndoBuffer();
  }
  // A maker that holds target in slots 0 and 2 and other in slot 1.
  Maker* Holding(ReferenceTarget* target, ReferenceTarget* other, SClass_ID sc, Class_ID cid) {
    auto* m = new Maker(sc, cid);
    m->ReplaceReference(0, target);
    m->ReplaceReference(1, other);
    m->ReplaceReference(2, target);
    makers_.push_back(m);
    return m;
  }
  // Hands the maker to TearDown and returns it, so that a test can create it and set a reference
  // in one expression.
  Maker* Keep(Maker* m) {
    makers_.push_back(m);
    return m;
  }

  // Makers to be deleted by TearDown. Holding and Keep both add to it, so a maker must go through
  // just one of them or it would be deleted twice.
  std::vector<Maker*> makers_;
};

TEST_F(ReferenceTransfer, RulesDecideWhichDependentsFollow) {
  struct Row {
    const char* what;
    SClass_ID sc;
    Class_ID cid;
    BOOL permit;
    bool moves;
  };
  // The permit column is set against the expected result where a class rule must win: the two
  // record rows refuse and still move, while the named controllers, the bare classes and the
  // particle classes permit and still stay. Only the two ordinary object rows turn on the answer
  // itself.
  const Row rows[] = {
      {"node record, without asking", REFRECORD_SUPER_CLASS_ID, REFNODE_CLASS_ID, FALSE, true},
      {"animatable record, without asking", REFANIM_SUPER_CLASS_ID, Class_ID(0x1234, 0), FALSE, true},
      {"ordinary object that permits", GEOMOBJECT_CLASS_ID, Class_ID(1, 2), TRUE, true},
      {"ordinary object that refuses", GEOMOBJECT_CLASS_ID, Class_ID(1, 2), FALSE, false},
      {"matrix controller 1", CTRL_MATRIX3_CLASS_ID, Class_ID(0x78724378, 0x008A4FD9), TRUE, false},
      {"matrix controller 2", CTRL_MATRIX3_CLASS_ID, Class_ID(0x21C71167, 0x692D0DD7), TRUE, false},
      {"other matrix controller", CTRL_MATRIX3_CLASS_ID, Class_ID(0x2005, 0), TRUE, true},
      {"bare target", REF_TARGET_CLASS_ID, Class_ID(0, 0), TRUE, false},
      {"bare maker", REF_MAKER_CLASS_ID, Class_ID(0, 0), TRUE, false},
      {"maker class", REF_MAKER_CLASS_ID, Class_ID(0x125A4394, 0x78FA5578), TRUE, false},
      {"particle geometry", GEOMOBJECT_CLASS_ID, Class_ID(0x74F93B02, 0x1EB34300), TRUE, false},
      {"particle helper 1", HELPER_CLASS_ID, Class_ID(0x74F93B01, 0x1EB34300), TRUE, false},
      {"particle helper 7", HELPER_CLASS_ID, Class_ID(0x74F93B07, 0x1EB34300), TRUE, false},
      {"action list, not a block", HELPER_CLASS_ID, Class_ID(0x74F93B03, 0x1EB34300), TRUE, true},
  };
  auto* from = new BoxObject;
  auto* to = new BoxObject;
  auto* other = new BoxObject;
  std::vector<Maker*> made;
  for (const Row& r : rows) {
    Maker* m = Holding(from, other, r.sc, r.cid);
    m->permit = r.permit;
    made.push_back(m);
  }
  // All fourteen makers depend on the same object, so this single call also shows that a dependent
  // which stays behind does not end the walk for those after it.
  TransferNodeReferences(from, to, 0);
  for (std::size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(rows[i].what);
    // Slots 0 and 2 must agree: a dependent moves with both references or with neither.
    ReferenceTarget* expected = rows[i].moves ? to : from;
    EXPECT_EQ(made[i]->GetReference(0), expected);
    EXPECT_EQ(made[i]->GetReference(2), expected);
    EXPECT_EQ(made[i]->GetReference(1), other) << "a slot holding another object never moves";
  }
}

TEST_F(ReferenceTransfer, WeakDependentsFollowEvenAfterTheLastRealOneMoved) {
  auto* from = new BoxObject;
  // The handle is taken while the object still exists. After the transfer the pointer may dangle,
  // but the handle can still be looked up.
  const AnimHandle fromHandle = Animatable::GetHandleByAnim(from);
  auto* to = new BoxObject;
  // The real dependent is attached before the weak one. Once its two slots have moved, only weak
  // references to the old object remain, and deleting the object at that point would empty them
  // before they could follow.
  Maker* real = Holding(from, nullptr, GEOMOBJECT_CLASS_ID, Class_ID(1, 2));
  Maker* weak = Holding(from, nullptr, REFRECORD_SUPER_CLASS_ID, REFNODE_CLASS_ID);
  weak->real = FALSE;
  Keep(new Maker(GEOMOBJECT_CLASS_ID, Class_ID(1, 2)))->ReplaceReference(0, to); // keeps to alive

  TransferNodeReferences(from, to, 0);
  EXPECT_EQ(real->GetReference(0), to);
  EXPECT_EQ(weak->GetReference(0), to) << "the weak reference must follow, not be emptied";
  EXPECT_EQ(weak->GetReference(2), to);
  EXPECT_EQ(Animatable::GetAnimByHandle(fromHandle), nullptr)
      << "nothing real references from any more: delete-old deletes it after the walk";
}

// The old object has no dependents here, so nothing moves. Deletion after a transfer must depend
// on something having moved, not merely on the object being unreferenced.
TEST_F(ReferenceTransfer, AnObjectNothingMovedFromIsLeftAlone) {
  auto* from = new BoxObject;
  const AnimHandle fromHandle = Animatable::GetHandleByAnim(from);
  auto* to = new BoxObject;
  Keep(new Maker(GEOMOBJECT_CLASS_ID, Class_ID(1, 2)))->ReplaceReference(0, to);
  TransferNodeReferences(from, to, 0);
  EXPECT_NE(Animatable::GetAnimByHandle(fromHandle), nullptr);
  // Nothing ever referenced this object, so no released reference will free it and the test does
  // so itself.
  from->DeleteThis();
}

TEST_F(ReferenceTransfer, UndoPutsTheMovedReferencesBack) {
  auto* from = new BoxObject;
  auto* to = new BoxObject;
  Maker* m = Holding(from, nullptr, GEOMOBJECT_CLASS_ID, Class_ID(1, 2));
  Keep(new Maker(GEOMOBJECT_CLASS_ID, Class_ID(1, 2)))->ReplaceReference(0, to);
  // The transfer runs inside a hold, so its replacements form one undo entry. The old object loses
  // its last references here and still has to be there for the undo to point back to.
  theHold.Begin();
  TransferNodeReferences(from, to, 0);
  theHold.Accept(L"Transfer");
  EXPECT_EQ(m->GetReference(0), to);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(m->GetReference(0), from);
  EXPECT_EQ(m->GetReference(2), from);
}

TEST_F(ReferenceTransfer, NotifyTellsTheNewTargetsDependentsStructureThenChange) {
  for (int notify : {0, 1}) {
    SCOPED_TRACE(notify);
    auto* from = new BoxObject;
    auto* to = new BoxObject;
    // This dependent gives the transfer something to move. The maker that listens is a different
    // one and never referenced the old object.
    Holding(from, nullptr, GEOMOBJECT_CLASS_ID, Class_ID(1, 2));
    Maker* listener = Keep(new Maker(HELPER_CLASS_ID, Class_ID(3, 4)));
    listener->ReplaceReference(0, to);
    // Setting up the reference must not count, so only messages sent by the transfer itself are
    // compared.
    listener->messages.clear();
    TransferNodeReferences(from, to, notify);
    if (notify) {
      // The order is part of the check: dependents hear of the new structure before the general
      // change, and both messages carry the same part bits.
      EXPECT_EQ(listener->messages, (std::vector<RefMessage>{REFMSG_SUBANIM_STRUCTURE_CHANGED, REFMSG_CHANGE}));
      EXPECT_EQ(listener->parts, (std::vector<PartID>{0x800037FF, 0x800037FF}));
    } else {
      EXPECT_TRUE(listener->messages.empty());
    }
  }
}

// Parameter blocks: the owner's class decides first, then the parameter that
// holds the reference.
class PblockTransfer : public ReferenceTransfer {
protected:
  // Each ID stands for one case of the parameter rule: an ordinary reference, one with the flag,
  // one with an empty name and a table. The integer parameter holds no reference.
  enum : ParamID { kTarget = 1, kLocked = 2, kNameless = 3, kTargets = 4, kCount = 5 };

  // A block of desc_ owned by a maker of (sc, cid), holding from in param id.
  IParamBlock2* Block(ReferenceTarget* from, ParamID id, SClass_ID sc, Class_ID cid, bool owned = true) {
    Maker* owner = owned ? Keep(new Maker(sc, cid, L"Owner")) : nullptr;
    IParamBlock2* block = CreateParameterBlock2(&desc_, owner);
    // The owner keeps the block alive; an ownerless one gets a keeper.
    Maker* keeper = owner ? owner : Keep(new Maker(HELPER_CLASS_ID, Class_ID(9, 9)));
    keeper->ReplaceReference(0, block);
    // The table case uses the last of three entries, so the reference is found only if the empty
    // entries 0 and 1 are passed over.
    const int tab = id == kTargets ? 2 : 0;
    // The table needs its three entries before index 2 can be written.
    if (id == kTargets) block->SetCount(kTargets, 3);
    EXPECT_TRUE(block->SetValue(id, 0, from, tab));
    return block;
  }
  // Reads back the same place that Block wrote, entry 2 for the table and entry 0 otherwise.
  static ReferenceTarget* Held(IParamBlock2* block, ParamID id) {
    return block->GetReferenceTarget(id, 0, id == kTargets ? 2 : 0);
  }

  // Blocks are created with the address of this member. TearDown releases the makers that hold
  // them before the fixture and its description are destroyed. The value 0x8000 on the locked
  // parameter is the flag that stops a transfer.
  ParamBlockDesc2 desc_{0,       L"TestBlock", 0, nullptr, 0, 0,
                        {ParamDef(kTarget, L"target", TYPE_REFTARG), ParamDef(kLocked, L"locked", TYPE_REFTARG, 0x8000),
                         ParamDef(kNameless, L"", TYPE_REFTARG), ParamDef(kTargets, L"targets", TYPE_REFTARG_TAB),
                         ParamDef(kCount, L"count", TYPE_INT)}};
};

TEST_F(PblockTransfer, OwnerAndParameterDecide) {
  struct Row {
    const char* what;
    ParamID id;
    SClass_ID sc;
    Class_ID cid;
    bool moves;
  };
  // The first four rows share an ordinary owner, so the parameter decides. In the rest the owner
  // decides, and the parameter is chosen to say the opposite: the flagged or nameless one where
  // the reference must move, the plain one where particle helper 4 must keep it.
  const Row rows[] = {
      {"plain parameter", kTarget, GEOMOBJECT_CLASS_ID, Class_ID(5, 6), true},
      {"table entry", kTargets, GEOMOBJECT_CLASS_ID, Class_ID(5, 6), true},
      {"parameter with the no-transfer flag", kLocked, GEOMOBJECT_CLASS_ID, Class_ID(5, 6), false},
      {"parameter without a name", kNameless, GEOMOBJECT_CLASS_ID, Class_ID(5, 6), false},
      {"particle source owns it, whatever the parameter", kLocked, GEOMOBJECT_CLASS_ID, Class_ID(0x50320C9A, 0), true},
      {"action list owns it", kNameless, HELPER_CLASS_ID, Class_ID(0x74F93B03, 0x1EB34300), true},
      {"particle helper 4 owns it", kTarget, HELPER_CLASS_ID, Class_ID(0x74F93B04, 0x1EB34300), false},
      {"linked xform owns it", kLocked, OSM_CLASS_ID, Class_ID(0x000C4D33, 0), true},
      {"link constraint owns it", kLocked, CTRL_MATRIX3_CLASS_ID, Class_ID(0x873FE764, 77), true},
      {"path constraint owns it", kLocked, CTRL_POSITION_CLASS_ID, Class_ID(0x2011, 5), true},
      {"look-at constraint owns it", kLocked, CTRL_ROTATION_CLASS_ID, Class_ID(0x2021, 0), true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    auto* from = new BoxObject;
    auto* to = new BoxObject;
    Keep(new Maker(GEOMOBJECT_CLASS_ID, Class_ID(1, 2)))->ReplaceReference(0, from); // keeps from alive
    Keep(new Maker(GEOMOBJECT_CLASS_ID, Class_ID(1, 2)))->ReplaceReference(0, to);
    IParamBlock2* block = Block(from, r.id, r.sc, r.cid);
    TransferNodeReferences(from, to, 0);
    EXPECT_EQ(Held(block, r.id), r.moves ? to : from);
    // The owner is recorded for rows that stay as well as for those that move, so it tells which
    // block was looked at last, not which one changed.
    const PblockOwnerClass owner = GetLatestPblockOwner();
    EXPECT_EQ(owner.superClassId, r.sc);
    EXPECT_EQ(owner.classId, r.cid);
  }
}

// The flagged parameter would hold the reference back under an ordinary owner, so a move can only
// come from the interface the helper answers.
TEST_F(PblockTransfer, ParticleObjectHelperMovesOnlyWithTheInterface) {
  for (bool pf : {false, true}) {
    auto* from = new BoxObject;
    auto* to = new BoxObject;
    Keep(new Maker(GEOMOBJECT_CLASS_ID, Class_ID(1, 2)))->ReplaceReference(0, from);
    Keep(new Maker(GEOMOBJECT_CLASS_ID, Class_ID(1, 2)))->ReplaceReference(0, to);
    auto* owner = new ParticleHelper(pf);
    IParamBlock2* block = CreateParameterBlock2(&desc_, owner);
    owner->ReplaceReference(0, block);
    // The helper is no Maker and cannot be listed for TearDown. A listed maker references it
    // instead, and the helper in turn holds the block.
    Keep(new Maker(GEOMOBJECT_CLASS_ID, Class_ID(1, 2)))->ReplaceReference(0, owner);
    ASSERT_TRUE(block->SetValue(kLocked, 0, from));
    TransferNodeReferences(from, to, 0);
    EXPECT_EQ(block->GetReferenceTarget(kLocked), pf ? to : from) << pf;
  }
}

TEST_F(PblockTransfer, ABlockWithoutOwnerStaysAndLeavesTheLatestOwnerAlone) {
  auto* from = new BoxObject;
  auto* to = new BoxObject;
  Keep(new Maker(GEOMOBJECT_CLASS_ID, Class_ID(1, 2)))->ReplaceReference(0, from);
  // The first transfer leaves an unusual class ID as the latest owner. If the ownerless block
  // overwrote it, the comparison at the end would see the change.
  IParamBlock2* owned = Block(from, kTarget, GEOMOBJECT_CLASS_ID, Class_ID(0xABC, 0xDEF));
  TransferNodeReferences(from, to, 0);
  ASSERT_EQ(Held(owned, kTarget), to);

  auto* from2 = new BoxObject;
  Keep(new Maker(GEOMOBJECT_CLASS_ID, Class_ID(1, 2)))->ReplaceReference(0, from2);
  IParamBlock2* orphan = Block(from2, kTarget, 0, Class_ID(), false);
  ASSERT_EQ(orphan->GetOwner(), nullptr);
  TransferNodeReferences(from2, to, 0);
  EXPECT_EQ(Held(orphan, kTarget), from2);
  EXPECT_EQ(GetLatestPblockOwner().classId, Class_ID(0xABC, 0xDEF));
  EXPECT_EQ(GetLatestPblockOwner().superClassId, GEOMOBJECT_CLASS_ID);
}

TEST_F(ReferenceTransfer, AFailureListsEveryVisitedDependentAndKeepsWhatMoved) {
  for (bool foreign : {false, true}) {
    SCOPED_TRACE(foreign);
    auto* from = new BoxObject;
    auto* to = new BoxObject;
    // The expected text lists this maker first, which relies on dependents being visited in the
    // order they were attached. It has therefore already moved when the next one throws.
    Maker* first = Holding(from, nullptr, GEOMOBJECT_CLASS_ID, Class_ID(1, 2));
    Maker* failing = Holding(from, nullptr, HELPER_CLASS_ID, Class_ID(3, 4));
    failing->throwAt = 0;
    failing->throwForeign = foreign;
    // No parameter block takes part in this transfer, so the owner read here is still the latest
    // one when the error text is built.
    const PblockOwnerClass owner = GetLatestPblockOwner();
    MSTR expected(L"Error Transferring Node References\nDependents:\n");
    expected += GetDependentsText(first);
    expected += L"\n";
    expected += GetDependentsText(failing);
    expected.AppendFormat(L"\nLatest Pblock2 Owner: SuperClassID:%d ClassID: (%d,%d)", int(owner.superClassId),
                          int(owner.classId.PartA()), int(owner.classId.PartB()));
    // Only a host exception adds its own message to the text. A foreign one still arrives as a
    // MAXException, but without its wording.
    if (!foreign) expected += L"\n\nboom";
    try {
      TransferNodeReferences(from, to, 1);
      ADD_FAILURE() << "the transfer must fail";
    } catch (const MAXException& e) {
      EXPECT_EQ(e.ErrorMessage(), expected);
      // The code is 0 and not the 7 that was thrown, so callers cannot learn the original code
      // from this error.
      EXPECT_EQ(e.ErrorCode(), 0);
    }
    // The maker has to stop throwing before its slot is read below, or the check itself would
    // raise the exception again.
    failing->throwAt = -1;
    EXPECT_EQ(first->GetReference(0), to) << "nothing already replaced is undone";
    EXPECT_EQ(failing->GetReference(0), from);
  }
}

} // namespace
