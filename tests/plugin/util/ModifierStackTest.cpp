// A node's modifier stack as a chain of derived objects: modifier positions
// counted from the bottom, and putting an object at the bottom.
#include "util/ModifierStack.h"

#include "objects/BendModifier.h"
#include "objects/BoxObject.h"
#include "objects/IDerivedObject.h"
#include "objects/TaperModifier.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "undo/Hold.h"

#include <gtest/gtest.h>

namespace {

// Empties the scene and the undo buffer before and after each test, so that nodes and undo records
// from one stack don't reach the next test. The tests build chains of derived objects by hand and
// check where a position or a new base object ends up.
class ModifierStackTest : public ::testing::Test {
protected:
  void SetUp() override {
    GetCOREInterface()->ResetScene();
    theHold.ClearUndoBuffer();
  }
  void TearDown() override {
    GetCOREInterface()->ResetScene();
    theHold.ClearUndoBuffer();
  }
};

TEST_F(ModifierStackTest, PositionsCountFromTheBottomOfTheChain) {
  // box <- inner (three modifiers) <- outer (one modifier)
  IDerivedObject* inner = CreateDerivedObject(new BoxObject);
  // Kept so that the end of the test can check that position 0 really finds the modifier added
  // first.
  Modifier* bottom = new BendModifier;
  inner->AddModifier(bottom);
  inner->AddModifier(new TaperModifier);
  inner->AddModifier(new BendModifier);
  IDerivedObject* outer = CreateDerivedObject(inner);
  outer->AddModifier(new TaperModifier);
  GetCOREInterface()->CreateObjectNode(outer);

  struct Row {
    int position;
    IDerivedObject* holder;
    int index;
  };
  // Positions count up from the bottom, while indexes in a derived object count down from its top.
  // Position 0 is index 3 - 1 - 0 = 2 in inner; position 3 passes inner's three and is index 0 in
  // outer. Position 5 is beyond the four modifiers: the holder becomes null and 5 - 4 = 1 is left
  // over.
  for (const Row& row : {Row{0, inner, 2}, Row{2, inner, 0}, Row{3, outer, 0}, Row{5, nullptr, 1}}) {
    SCOPED_TRACE(row.position);
    // ResolveModifierIndex overwrites both arguments, so each row starts again from outer.
    IDerivedObject* dobj = outer;
    int index = row.position;
    ResolveModifierIndex(dobj, index);
    EXPECT_EQ(dobj, row.holder);
    EXPECT_EQ(index, row.index);
  }
  IDerivedObject* dobj = outer;
  int index = 0;
  ResolveModifierIndex(dobj, index);
  EXPECT_EQ(dobj->GetModifier(index), bottom);
}

TEST_F(ModifierStackTest, AnObjectGoesBelowTheInnermostDerivedObject) {
  IDerivedObject* inner = CreateDerivedObject(new BoxObject);
  inner->AddModifier(new BendModifier);
  IDerivedObject* outer = CreateDerivedObject(inner);
  INode* stacked = GetCOREInterface()->CreateObjectNode(outer);
  auto* replacement = new BoxObject;
  SetBaseObject(stacked, replacement);
  // The node still refers to the top of its stack; only the reference held by the innermost
  // derived object changes.
  EXPECT_EQ(stacked->GetObjectRef(), outer);
  EXPECT_EQ(inner->GetObjRef(), replacement);

  // Without a stack the object becomes the node's object.
  INode* plain = GetCOREInterface()->CreateObjectNode(new BoxObject);
  auto* other = new BoxObject;
  SetBaseObject(plain, other);
  EXPECT_EQ(plain->GetObjectRef(), other);
}

} // namespace
