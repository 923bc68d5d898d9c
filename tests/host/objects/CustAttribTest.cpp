// Custom attributes: a container on any animatable, attributes added,
// replaced and removed as undoable steps that the owner's dependents hear
// of, and containers kept with their owners in scene files.
#include "ObjectSceneFixture.h"
#include "objects/BendModifier.h"
#include "objects/BoxObject.h"
#include "objects/CustAttribContainer.h"
#include "objects/ExtraDataAttrib.h"
#include "objects/IDerivedObject.h"

namespace {

using CustAttribTest = ObjectSceneTest;

TEST_F(CustAttribTest, AttributesComeAndGoAsUndoableStepsTheOwnersDependentsHearOf) {
  auto* box = new BoxObject();
  INode* node = MakeNode(L"Crate", box);
  // The watcher sits on the node, not on the box, so a message counts only if it has travelled
  // from the container through the box to the node.
  Watcher watcher(node);
  EXPECT_EQ(box->GetCustAttribContainer(), nullptr);
  box->AllocCustAttribContainer();
  ICustAttribContainer* cc = box->GetCustAttribContainer();
  ASSERT_NE(cc, nullptr);
  // A second call must keep the container already there; a fresh one would drop the attributes
  // held so far.
  box->AllocCustAttribContainer();
  EXPECT_EQ(box->GetCustAttribContainer(), cc) << "one container per animatable";
  EXPECT_EQ(cc->SuperClassID(), REF_MAKER_CLASS_ID);
  EXPECT_EQ(cc->ClassID(), CUSTATTRIB_CONTAINER_CLASS_ID);
  EXPECT_EQ(cc->GetOwner(), box);

  auto* first = new ExtraDataAttrib();
  auto* second = new ExtraDataAttrib();
  // Both additions share one hold, so a single Undo later takes both away and the count goes from
  // 2 to 0.
  theHold.Begin();
  cc->AppendCustAttrib(first);
  // Inserting at 0 puts the later attribute ahead of the first, so the order read back shows the
  // index was used and not just the order of the calls.
  cc->InsertCustAttrib(0, second);
  theHold.Accept(L"Add attributes");
  ASSERT_EQ(cc->GetNumCustAttribs(), 2);
  EXPECT_EQ(cc->GetCustAttrib(0), second);
  EXPECT_EQ(cc->GetCustAttrib(1), first);
  EXPECT_EQ(cc->GetCustAttrib(2), nullptr);
  EXPECT_EQ(cc->NumSubs(), 2);
  EXPECT_EQ(cc->SubAnim(1), first);
  EXPECT_EQ(cc->SubAnimName(1), MSTR(L"Extra Data"));
  EXPECT_EQ(first->SuperClassID(), CUST_ATTRIB_CLASS_ID);
  EXPECT_EQ(first->SubAnim(0), first->GetParamBlock(0));
  // Through the box, the node's dependents learn the structure changed.
  EXPECT_EQ(watcher.messages,
            (std::vector<RefMessage>{REFMSG_SUBANIM_STRUCTURE_CHANGED, REFMSG_SUBANIM_STRUCTURE_CHANGED}));

  // The handle is taken while the attribute is surely alive. Alive can then be asked about it
  // after the object is gone, when the pointer could no longer be used.
  const AnimHandle secondHandle = H(second);
  EXPECT_TRUE(cc->CanDeleteSubAnim(0));
  EXPECT_FALSE(cc->CanDeleteSubAnim(2));
  theHold.Begin();
  cc->DeleteSubAnim(0);
  theHold.Accept(L"Remove attribute");
  ASSERT_EQ(cc->GetNumCustAttribs(), 1);
  EXPECT_EQ(cc->GetCustAttrib(0), first);
  EXPECT_TRUE(Alive(secondHandle)) << "the undo record keeps the removed attribute";

  // The steps come back in reverse: the first Undo restores the removed attribute at its old place
  // 0, the second takes back both additions. The two Redos then run forward, through counts of 2
  // and 1.
  ASSERT_TRUE(theHold.Undo());
  ASSERT_EQ(cc->GetNumCustAttribs(), 2);
  EXPECT_EQ(cc->GetCustAttrib(0), second);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(cc->GetNumCustAttribs(), 0);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(cc->GetNumCustAttribs(), 2);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(cc->GetNumCustAttribs(), 1);
  // The removal's record was the last thing holding the attribute, so clearing the buffer must end
  // it.
  theHold.ClearUndoBuffer();
  EXPECT_FALSE(Alive(secondHandle));

  // Out of range: nothing happens.
  cc->RemoveCustAttrib(5);
  cc->SetCustAttrib(3, new ExtraDataAttrib());
  EXPECT_EQ(cc->GetNumCustAttribs(), 1);
}

TEST_F(CustAttribTest, CopiesCarryCopiesOfTheAttributes) {
  BoxObject box;
  box.AllocCustAttribContainer();
  auto* attribute = new ExtraDataAttrib();
  attribute->GetParamBlock(0)->SetValue(ExtraDataAttrib::kWeight, 0, 7.0f);
  box.GetCustAttribContainer()->AppendCustAttrib(attribute);

  DefaultRemapDir remap;
  ReferenceTarget* copy = box.Clone(remap);
  ICustAttribContainer* cc = copy->GetCustAttribContainer();
  ASSERT_NE(cc, nullptr);
  EXPECT_EQ(cc->GetOwner(), copy);
  ASSERT_EQ(cc->GetNumCustAttribs(), 1);
  // Another pointer with the same weight shows that the attribute was cloned, not shared between
  // the two boxes.
  EXPECT_NE(cc->GetCustAttrib(0), attribute);
  EXPECT_FLOAT_EQ(cc->GetCustAttrib(0)->GetParamBlock(0)->GetFloat(ExtraDataAttrib::kWeight), 7.0f);
  copy->MaybeAutoDelete();
}

TEST_F(CustAttribTest, ContainersGoWithTheirOwnersIntoSceneFiles) {
  auto* box = new BoxObject();
  INode* node = MakeNode(L"Crate", box);
  auto* bend = new BendModifier();
  // A modifier puts a derived object between the node and the box, which is why the reloaded node
  // is taken apart through IDerivedObject.
  ASSERT_TRUE(ip->AddModifier(*node, *bend));
  // On the object, on a modifier and on the node itself.
  for (Animatable* owner : std::vector<Animatable*>{box, bend, node}) {
    owner->AllocCustAttribContainer();
    auto* attribute = new ExtraDataAttrib();
    attribute->GetParamBlock(0)->SetValue(ExtraDataAttrib::kNotes, 0, L"kept");
    owner->GetCustAttribContainer()->AppendCustAttrib(attribute);
  }
  // Only the box's attribute gets a weight. It is read back on its own after the loop that checks
  // the notes of all three.
  box->GetCustAttribContainer()->GetCustAttrib(0)->GetParamBlock(0)->SetValue(ExtraDataAttrib::kWeight, 0, 3.5f);
  const AnimHandle oldContainer = H(box->GetCustAttribContainer());

  SaveAndReload();
  EXPECT_FALSE(Alive(oldContainer)) << "the container went with its owner";
  INode* loaded = ip->GetINodeByName(L"Crate");
  ASSERT_NE(loaded, nullptr);
  auto* dobj = dynamic_cast<IDerivedObject*>(loaded->GetObjectRef());
  ASSERT_NE(dobj, nullptr);
  // The same three owners as before saving: the base object, the modifier and the node. The old
  // pointers belong to the scene that was replaced, so they are found again from the loaded node.
  for (Animatable* owner : std::vector<Animatable*>{dobj->GetObjRef(), dobj->GetModifier(0), loaded}) {
    ICustAttribContainer* cc = owner->GetCustAttribContainer();
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(cc->GetOwner(), owner);
    ASSERT_EQ(cc->GetNumCustAttribs(), 1);
    auto* attribute = dynamic_cast<ExtraDataAttrib*>(cc->GetCustAttrib(0));
    ASSERT_NE(attribute, nullptr);
    EXPECT_EQ(MSTR(attribute->GetParamBlock(0)->GetStr(ExtraDataAttrib::kNotes)), MSTR(L"kept"));
  }
  EXPECT_FLOAT_EQ(
      dobj->GetObjRef()->GetCustAttribContainer()->GetCustAttrib(0)->GetParamBlock(0)->GetFloat(ExtraDataAttrib::kWeight),
      3.5f);
}

} // namespace
