// How the modifier-family records tell a local edit from the changes their
// modifiers send all the time: a cloth change makes the node's stack local,
// a linked-transform modifier counts only a new control node, an editable
// object counts every change but selections, display and NURBS topology, a
// container counts every change.
#include "plugin/noderef/ModifierRecordsFixture.h"
#include "plugin/handlers/RecordScene.h"

#include "handlers/objects/RefAnimCloth.h"
#include "handlers/objects/RefAnimContainer.h"
#include "handlers/objects/RefAnimLinkedXForm.h"
#include "handlers/objects/RefAnimPointObj.h"
#include "host/support/TestAnimatables.h"
#include "objects/ClothModifier.h"
#include "objects/IContainerObject.h"
#include "objects/LinkedXFormModifier.h"

namespace {

// This ID goes on a plain TestModifier, so the rows for the newer class depend on the class ID
// alone and not on the C++ type of ClothModifier.
constexpr Class_ID kNewerClothClassID{0x67C1CD47, 0x7782F878};

TEST_F(ModifierRecordsFixture, ClothChangesMakeTheStackLocalByPartIdAndClass) {
  struct Row {
    bool olderClass;
    PartID part;
    bool marks;
  };
  // Part 2 has to count for both classes. 0x23FF counts only for ClothModifier: the second row
  // expects a local stack, while the fourth sends the same message under kNewerClothClassID and
  // expects nothing. 0x10 is the part that even ClothModifier's record ignores.
  const Row rows[] = {
      {true, 2, true}, {true, 0x23FF, true}, {false, 2, true}, {false, 0x23FF, false}, {true, 0x10, false},
  };
  for (const Row& row : rows) {
    // Each row needs a stack that is not local yet, and a marked row leaves its node record
    // changed, so the scene starts over.
    GetCOREInterface()->ResetScene();
    INode* crate = NewNode(L"Crate");
    Modifier* cloth = nullptr;
    if (row.olderClass) {
      cloth = new ClothModifier;
    } else {
      auto* newer = new TestModifier;
      newer->SetClass(kNewerClothClassID);
      cloth = newer;
    }
    Add(crate, cloth);
    RefNode* owner = KeepRecord(crate);
    // The cast also checks that both class IDs lead to the same record type.
    auto* record = dynamic_cast<RefAnimCloth*>(RecordOf(owner, cloth));
    ASSERT_NE(record, nullptr);
    ASSERT_FALSE(owner->IsModsReplaced());

    // The message is sent by hand, so the row's part ID is the only thing that varies; no cloth
    // parameter is edited.
    cloth->NotifyDependents(FOREVER, row.part, REFMSG_CHANGE);
    EXPECT_EQ(owner->IsModsReplaced() != FALSE, row.marks) << "older " << row.olderClass << " part " << row.part;
    // A local stack drops the node record's modifier records, this one too.
    if (!row.marks) {
      EXPECT_FALSE(record->TestFlag(RefAnim::Modified)) << "the record itself is never marked";
    }
  }
}

TEST_F(ModifierRecordsFixture, ClothChangesDoNothingForAnOwnerThatIsNoNodeRecord) {
  auto* cloth = new ClothModifier;
  auto* record = new RefAnimCloth;
  // A RefHolder stands where the node record would be. It has no modifier stack to make local, so
  // the cloth record must cope with an owner of another type.
  auto* owner = new RefHolder(1);
  owner->ReplaceReference(0, record);
  record->SetOwner(owner);
  record->ReplaceReference(0, cloth);
  // Part 2 is the change that counts for both classes under a real node record, so flags of 0 here
  // come from the owner and not from an ignored part.
  cloth->NotifyDependents(FOREVER, 2, REFMSG_CHANGE);
  EXPECT_EQ(record->GetFlags(), 0);
  owner->MaybeAutoDelete();
}

TEST_F(ModifierRecordsFixture, LinkedXFormCountsOnlyANewControlNode) {
  INode* first = NewNode(L"Ctrl1");
  INode* second = NewNode(L"Ctrl2");
  INode* crate = NewNode(L"Crate");
  auto* linked = new LinkedXFormModifier;
  // The control node is set before the record exists, so the record has to read it when it is
  // bound and the later pick is a real change from first to second.
  linked->GetParamBlock(0)->SetValue(LinkedXFormModifier::kControl, 0, static_cast<ReferenceTarget*>(first));
  Add(crate, linked);
  RefNode* owner = KeepRecord(crate);
  auto* record = dynamic_cast<RefAnimLinkedXForm*>(RecordOf(owner, linked));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetControlNode(), first);

  linked->GetParamBlock(0)->SetValue(LinkedXFormModifier::kBlend, 0, 0.5f);
  EXPECT_FALSE(record->TestFlag(RefAnim::Modified)) << "another parameter";

  // The pick is one undo step, so that the Undo below can take back both the parameter and the
  // record's mark.
  theHold.Begin();
  linked->GetParamBlock(0)->SetValue(LinkedXFormModifier::kControl, 0, static_cast<ReferenceTarget*>(second));
  theHold.Accept(L"pick");
  EXPECT_TRUE(record->TestFlag(RefAnim::Modified));
  EXPECT_EQ(record->GetControlNode(), second);

  // Undo puts first back into the parameter, which is again a change of control node. Counted as
  // an edit, it would leave the record Modified although nothing local remains.
  ASSERT_TRUE(theHold.Undo());
  EXPECT_FALSE(record->TestFlag(RefAnim::Modified));
  EXPECT_EQ(record->GetControlNode(), first) << "the undo only re-reads the control node";
}

TEST_F(ModifierRecordsFixture, EditableObjectsCountEveryChangeButMinorOnesAndNurbsTopology) {
  struct Row {
    Class_ID cid;
    PartID part;
    bool marks;
  };
  const Row rows[] = {
      {Class_ID(0xE44F10B3, 0), 2, true},              // vertices of an editable mesh
      {Class_ID(0xE44F10B3, 0), 1, true},              // its topology
      {Class_ID(0xE44F10B3, 0), 0x10, false},          // a selection
      {Class_ID(0xE44F10B3, 0), 0x60, false},          // selection and display
      {Class_ID(0x76A11646, 0x12A822FB), 1, false},    // NURBS topology
      {Class_ID(0x76A11646, 0x12A822FB), 2, true},     // NURBS vertices
  };
  for (const Row& row : rows) {
    auto* object = new TestObject;
    // The class must be set before the record refers to the object, because the same part 1 counts
    // for an editable mesh and not for NURBS.
    object->SetSuperClass(GEOMOBJECT_CLASS_ID).SetClass(row.cid);
    auto* record = new RefAnimPointObj;
    record->ReplaceReference(0, object);
    object->NotifyDependents(FOREVER, row.part, REFMSG_CHANGE);
    EXPECT_EQ(record->TestFlag(RefAnim::Modified) != 0, row.marks) << "part " << row.part;
    record->MaybeAutoDelete();
  }
}

// A container helper that counts the calls of its interface.
class TestContainer : public TestObject, public IContainerObject {
public:
  TestContainer() { SetSuperClass(HELPER_CLASS_ID).SetClass(CONTAINER_CLASS_ID); }
  BaseInterface* GetInterface(Interface_ID id) override {
    // The cast picks the IContainerObject base of this object, whose address can differ from that
    // of the TestObject base. Other interface IDs keep the answer of TestObject.
    return id == IID_CONTAINER ? static_cast<IContainerObject*>(this) : TestObject::GetInterface(id);
  }
  using TestObject::GetInterface;
  FPInterfaceDesc* GetDesc() override { return nullptr; }
  void ContainerStepA() override { ++stepA; }
  void ContainerStepB() override { ++stepB; }
  bool ContainerIsReady() override { return true; }
  int stepA = 0;
  int stepB = 0;

protected:
  FPStatus _dispatch_fn(FunctionID, TimeValue, FPValue&, FPParams*) override { return FPS_NO_SUCH_FUNCTION; }
};

TEST_F(ModifierRecordsFixture, AContainerRecordMarksOnAnyChangeAndLetsGoAtTheUnload) {
  auto* container = new TestContainer;
  auto* record = new RefAnimContainer;
  record->ReplaceReference(0, container);
  container->NotifyDependents(FOREVER, 0x10, REFMSG_CHANGE);
  EXPECT_TRUE(record->TestFlag(RefAnim::Modified)) << "a selection-only change marks it too";

  record->Collect(nullptr);
  EXPECT_EQ(container->stepA, 0) << "only an unload drives the container";
  {
    // The state holds only until the end of this block, so the two Collect calls differ in nothing
    // but Unloading: stepA stays 0 after the first and is 1 after the second.
    OperationStateScope unloading(Unloading);
    record->Collect(nullptr);
  }
  EXPECT_EQ(container->stepA, 1);
  record->MaybeAutoDelete();
}

} // namespace
