// The modifier helpers the modifier kinds build on: putting the kept modifier
// back into a freshly merged stack, finding its ModContext, and carrying it
// away from its stack.
#include "RefAnimTestObjects.h"

#include "entry/PluginEntry.h"
#include "objects/BendModifier.h"
#include "objects/BoxObject.h"
#include "objects/IDerivedObject.h"
#include "objects/TaperModifier.h"
#include "records/EmptyBaseObject.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "undo/Hold.h"
#include "util/OperationState.h"

#include <gtest/gtest.h>

namespace {

// A modifier kind's re-apply, which comes back through RelinkModifier.
class LoopingModifierKind : public RefAnim {
public:
  // The made-up code 0x7E5A gives this test kind a class ID of its own.
  Class_ID ClassID() override { return RefAnimClassID(0x7E5A); }
  void Override(Animatable* root) override {
    // Counted before the relink, so that a nested entry from RelinkModifier would show up as a
    // second call.
    ++calls;
    RelinkModifier(root, nullptr, nullptr);
  }
  int calls = 0;
};

// Each test starts from a fresh scene with a two-modifier stack and an owner whose target is the
// stack's node. Tests add records to that owner and then play a kept modifier against the one
// already in the stack.
class RefAnimModifier : public ::testing::Test {
protected:
  void SetUp() override {
    DllMain(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH, nullptr);
    SetOperationState(Idle);
    theHold.ClearUndoBuffer();
    GetCOREInterface()->ResetScene();
    owner_ = new TestOwner;
    // A box with a taper below a bend (the bend on top).
    node_ = GetCOREInterface()->CreateObjectNode(new BoxObject);
    taper_ = new TaperModifier;
    fresh_ = new BendModifier;
    GetCOREInterface()->AddModifier(*node_, *taper_, 0);
    // Both modifiers go in at index 0, so the later one pushes the earlier down: the bend ends at
    // index 0 and the taper at index 1.
    GetCOREInterface()->AddModifier(*node_, *fresh_, 0);
    owner_->SetTarget(node_);
  }
  void TearDown() override {
    owner_->DeleteThis();
    GetCOREInterface()->ResetScene();
    theHold.ClearUndoBuffer();
  }

  // Null unless the node's object is a derived object, which the AddModifier calls in SetUp make
  // it.
  IDerivedObject* Stack() { return dynamic_cast<IDerivedObject*>(node_->GetObjectRef()); }

  // Adds a record with the given state bits that tracks bend under the path Mods/Bend. The
  // modifier passed need not be the one in the stack, nor even a bend; the tests rely on that
  // mismatch.
  RefAnim* TrackBend(ReferenceTarget* bend, int state, RefAnim* record = nullptr) {
    if (!record) record = new RefAnim;
    owner_->Add(record);
    record->SetFlags(state, 0);
    record->SetPath(PathOf({L"Mods", L"Bend"}));
    // The last number starts at 1, although the bend is second from the bottom, so a relink that
    // refreshes the path must change it to 2.
    record->SetPathByNumber(NumbersOf({2, 1}), FALSE);
    record->SetAnim(bend);
    return record;
  }

  TestOwner* owner_ = nullptr;
  INode* node_ = nullptr;
  TaperModifier* taper_ = nullptr;
  BendModifier* fresh_ = nullptr;
};

TEST_F(RefAnimModifier, KeptModifierTakesTheFreshOnesPlaceInTheStack) {
  IDerivedObject* stack = Stack();
  ASSERT_NE(stack, nullptr);
  ASSERT_EQ(stack->NumModifiers(), 2);
  auto* kept = new BendModifier;
  RefAnim* record = TrackBend(kept, RefAnim::Modified);
  // Taken while the fresh bend still exists: the relink deletes it, and from then on fresh_
  // dangles and only the handle can be asked about it.
  const AnimHandle freshHandle = Animatable::GetHandleByAnim(fresh_);

  record->RelinkModifier(node_, nullptr, nullptr);
  ASSERT_EQ(stack->NumModifiers(), 2);
  EXPECT_EQ(stack->GetModifier(0), kept);
  EXPECT_EQ(stack->GetModifier(1), taper_);
  EXPECT_EQ(Animatable::GetAnimByHandle(freshHandle), nullptr);
  EXPECT_EQ(record->GetAnim(), kept);
  EXPECT_EQ(record->GetPathByNumber(), NumbersOf({2, 2})) << "the bend sits second from the bottom";
}

TEST_F(RefAnimModifier, OnlyAModifiedRecordRelinks) {
  auto* kept = new BendModifier;
  RefAnim* record = TrackBend(kept, RefAnim::Toggled);
  // The path resolves to a bend of the same class here, so the Toggled state alone is what holds
  // the relink back.
  record->RelinkModifier(node_, nullptr, nullptr);
  EXPECT_EQ(Stack()->GetModifier(0), fresh_);

  // A modifier of another class at the path is left alone too.
  auto* taper = new TaperModifier;
  RefAnim* other = TrackBend(taper, RefAnim::Modified);
  other->RelinkModifier(node_, nullptr, nullptr);
  EXPECT_EQ(Stack()->GetModifier(0), fresh_);
}

TEST_F(RefAnimModifier, ModContextComesFromTheOldCarrierWhenItHoldsTheKeptModifier) {
  auto* kept = new BendModifier;
  IDerivedObject* carrier = CreateDerivedObject(new EmptyBaseObject);
  auto* context = new ModContext;
  // The carrier stands in for the stack the kept bend was in before, pairing it with a context
  // that can be recognised by its pointer.
  carrier->AddModifier(kept, context, 0);
  RefAnim* record = TrackBend(kept, RefAnim::Modified);
  record->RelinkModifier(node_, carrier, nullptr);
  EXPECT_EQ(Stack()->GetModifier(0), kept);
  EXPECT_EQ(Stack()->GetModContext(0), context);
  carrier->DeleteThis();
}

TEST_F(RefAnimModifier, OutsideAStackTheBaseReapplyRunsOnce) {
  // The root holds the bend directly in reference 0, with no derived object between, so there is
  // no stack to relink into. Path number 1 matches reference 0.
  auto* root = new TestAnim(REF_TARGET_CLASS_ID, Class_ID(0x7E570040, 0), {L"Bend"});
  auto* freshOutside = new BendModifier;
  root->ReplaceReference(0, freshOutside);
  owner_->SetTarget(root);
  auto* kept = new BendModifier;
  auto* kind = new LoopingModifierKind;
  owner_->Add(kind);
  kind->SetFlags(RefAnim::Modified, 0);
  kind->SetPath(PathOf({L"Bend"}));
  kind->SetPathByNumber(NumbersOf({1}), FALSE);
  kind->SetAnim(kept);

  // Override counts one call and enters RelinkModifier, which must fall back to the base re-apply
  // without dispatching to this override again; otherwise the two would call each other without
  // end.
  kind->Override(root);
  EXPECT_EQ(kind->calls, 1) << "the kind's own re-apply was entered again";
  EXPECT_EQ(root->GetReference(0), kept) << "the base re-apply put the kept modifier in";
  EXPECT_EQ(kind->GetLastOperation(), 120);
}

TEST_F(RefAnimModifier, ContextAndCarriersOfTheTrackedModifier) {
  // Here the record tracks the very bend that is in the stack, so its path and its modifier agree.
  RefAnim* record = TrackBend(fresh_, RefAnim::Modified);
  ModContext* context = record->FindModContext(node_);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context, Stack()->GetModContext(0));

  ModContext* handedOut = nullptr;
  EXPECT_EQ(record->MakeModifierCarrier(node_, handedOut), nullptr) << "no local data, no carrier";
  // The context is handed out even though no carrier is made, so a null result does not mean that
  // no context was found.
  EXPECT_EQ(handedOut, context);

  // Unlike the call above, this one makes a carrier without local data too. The carrier shares the
  // modifier and context with the stack, and the test has to delete it.
  IDerivedObject* carrier = record->MakeModifierCarrierEx(node_);
  ASSERT_NE(carrier, nullptr);
  EXPECT_FALSE(carrier->IsWorldSpace());
  EXPECT_EQ(carrier->GetObjRef()->ClassID(), EMPTY_BASE_OBJECT_CLASS_ID);
  ASSERT_EQ(carrier->NumModifiers(), 1);
  EXPECT_EQ(carrier->GetModifier(0), fresh_);
  EXPECT_EQ(carrier->GetModContext(0), context);
  carrier->DeleteThis();

  auto* elsewhere = new BendModifier;
  RefAnim* stray = TrackBend(elsewhere, RefAnim::Modified);
  EXPECT_EQ(stray->FindModContext(node_), nullptr) << "the path leads to another modifier";
  EXPECT_EQ(stray->MakeModifierCarrierEx(node_), nullptr);
  auto* empty = new RefAnim;
  owner_->Add(empty);
  // handedOut still holds the context from the earlier call, so the null below proves that the
  // call resets it for a record with no modifier.
  EXPECT_EQ(empty->MakeModifierCarrier(node_, handedOut), nullptr);
  EXPECT_EQ(handedOut, nullptr);
}

} // namespace
