// Parameter block 2: descriptions, values and their undo, tables, the owner's
// notices, controllers and the animate mode, accessors, copies and scene
// files.
#include "ParamFixture.h"
#include "ParamTestObject.h"
#include "anim/KeyControl.h"
#include "core/MaxException.h"
#include "host/objects/ChunkRoundTrip.h"
#include "io/ChunkWriter.h"
#include "objects/BoxObject.h"
#include "params/ParamBlock2.h"
#include "plugins/ClassDirectory.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

// Exercises a parameter block through the object that owns it. The fixture gives each test a new
// owner, its scene node and its block. Tests set values through the block and then look in three
// places: the values read back, the messages the owner recorded, and the dependents of the objects
// referred to. Edits between Begin and Accept on the hold form one undo step. File tests save and
// load the scene, then look the node up again by its name, Thing, and work on the loaded block.
bool DependsOn(ReferenceMaker* maker, ReferenceTarget* target) {
  const std::vector<ReferenceMaker*> deps = target->Dependents();
  return std::find(deps.begin(), deps.end(), maker) != deps.end();
}

class ParamBlock2Test : public ParamFixture {
protected:
  void SetUp() override {
    ParamFixture::SetUp();
    obj = new ParamTestObject();
    node = ip->CreateObjectNode(obj);
    node->SetName(L"Thing");
    pb = obj->pblock();
    ASSERT_NE(pb, nullptr);
    // The accessor is shared by all tests, so its log is emptied last, after the object and its
    // block have been made.
    TheTestAccessor().calls.clear();
  }

  // Whether the owner heard a message about parameter id since the last call.
  bool Heard(RefMessage message, ParamID id) {
    const bool found = std::any_of(obj->heard.begin(), obj->heard.end(),
                                   [&](const auto& h) { return h.first == message && h.second == id; });
    // The log is emptied on a miss too, so one step can be asked about only one parameter: a
    // second call would no longer find messages sent before the first.
    obj->heard.clear();
    return found;
  }

  // The fixture deletes none of these. The node holds the object, and the object holds the block
  // as its reference 0.
  ParamTestObject* obj = nullptr;
  INode* node = nullptr;
  IParamBlock2* pb = nullptr;
};

TEST_F(ParamBlock2Test, DescribesItsParametersAndStartsAtTheDefaults) {
  EXPECT_EQ(pb->ID(), 0);
  EXPECT_EQ(pb->SuperClassID(), PARAMETER_BLOCK2_CLASS_ID);
  EXPECT_EQ(pb->GetOwner(), obj);
  EXPECT_EQ(pb->GetDesc()->cd, GetParamTestObjectDesc());
  EXPECT_EQ(pb->NumParams(), 15);
  // A parameter's position and its id are different numbers, and calls take one or the other.
  // Positions run from 0 to 14 here, and both mappings answer -1 for what they do not know.
  EXPECT_EQ(pb->IndextoID(9), kWeights);
  EXPECT_EQ(pb->IDtoIndex(kNames), 13);
  EXPECT_EQ(pb->IndextoID(15), -1);
  EXPECT_EQ(pb->IDtoIndex(99), -1);
  EXPECT_EQ(pb->GetParameterType(kWeights), TYPE_FLOAT_TAB);
  EXPECT_EQ(pb->GetParameterType(kTarget), TYPE_INODE);
  // An unknown id has an answer here, TYPE_VOID, whereas GetParamDef further down has no
  // definition to return and throws.
  EXPECT_EQ(pb->GetParameterType(99), TYPE_VOID);
  EXPECT_EQ(pb->GetParamDef(kLabel).int_name, L"label");
  EXPECT_EQ(pb->GetParamDef(kActive).flags, P_TRANSIENT | P_RESET_DEFAULT);
  EXPECT_THROW(pb->GetParamDef(99), MAXException);

  EXPECT_FLOAT_EQ(pb->GetFloat(kHeight), 25.0f);
  EXPECT_EQ(pb->GetInt(kSegs), 4);
  EXPECT_EQ(pb->GetInt(kOn), TRUE);
  EXPECT_EQ(pb->GetPoint3(kOffset), Point3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(pb->GetColor(kTint), Color(0.5f, 0.5f, 0.5f));
  EXPECT_STREQ(pb->GetStr(kLabel), L"hello");
  EXPECT_EQ(pb->GetINode(kTarget), nullptr);
  EXPECT_EQ(pb->Count(kWeights), 2);
  EXPECT_FLOAT_EQ(pb->GetFloat(kWeights, 0, 1), 1.0f);
  // A single value counts 0 and not 1, the same as an empty table, so the count alone does not
  // tell the two apart.
  EXPECT_EQ(pb->Count(kHeight), 0);
  // Two weights and the single reference values hold slots (the owner holds
  // "owned"); the node table starts empty.
  EXPECT_EQ(pb->NumRefs(), 6);
  EXPECT_EQ(pb->NumSubs(), 5);
  EXPECT_EQ(pb->SubAnimName(0), L"height");
  // Each table entry is a sub-animatable of its own, named after the table and its index. With
  // "weights 0" as number 3, the second weight is number 4.
  EXPECT_EQ(pb->SubAnimName(3), L"weights 0");
}

TEST_F(ParamBlock2Test, ValuesOfAnotherKindAreRefusedAndChangeNothing) {
  BoxObject* box = new BoxObject();
  struct Case {
    const char* what;
    BOOL result;
  };
  // The six calls run while the array is being filled, before any result is checked, so the checks
  // after the loop cover the effects of all of them together.
  const Case cases[] = {
      {"text into a float", pb->SetValue(kHeight, 0, L"tall")},
      {"number into a text", pb->SetValue(kLabel, 0, 2.0f)},
      {"point into an int", pb->SetValue(kSegs, 0, Point3(1.0f, 1.0f, 1.0f))},
      {"object into a node", pb->SetValue(kTarget, 0, static_cast<ReferenceTarget*>(box))},
      {"entry past the table", pb->SetValue(kWeights, 0, 3.0f, 2)},
      {"unknown parameter", pb->SetValue(99, 0, 3.0f)},
  };
  for (const Case& c : cases) EXPECT_FALSE(c.result) << c.what;
  // Starting from -1, which is not a value the block holds, shows that a failed read leaves the
  // caller's variable alone.
  float f = -1;
  Interval valid = FOREVER;
  EXPECT_FALSE(pb->GetValue(kLabel, 0, f, valid));
  EXPECT_EQ(f, -1);
  EXPECT_FLOAT_EQ(pb->GetFloat(kHeight), 25.0f);
  EXPECT_STREQ(pb->GetStr(kLabel), L"hello");
  EXPECT_EQ(pb->GetReferenceTarget(kTarget), nullptr);
  // A refused set is silent as well. Nothing has emptied the log since set-up, so this also needs
  // the set-up to leave no messages.
  EXPECT_TRUE(obj->heard.empty());
  // The refused set took no reference to the box, so it still belongs to the test.
  box->DeleteThis();
}

TEST_F(ParamBlock2Test, ValuesUndoAndRedoThroughTheHoldAndTheOwnerHearsEachChange) {
  INode* other = ip->CreateObjectNode(new BoxObject());
  // All five sets share one Begin and Accept, so a single Undo takes them back together and a
  // single Redo brings them all back.
  theHold.Begin();
  EXPECT_TRUE(pb->SetValue(kHeight, 0, 40.0f));
  EXPECT_TRUE(Heard(REFMSG_CHANGE, kHeight));
  EXPECT_TRUE(pb->SetValue(kLabel, 0, L"world"));
  EXPECT_TRUE(pb->SetValue(kTint, 0, Color(1, 0, 0)));
  EXPECT_TRUE(pb->SetValue(kTarget, 0, other));
  EXPECT_TRUE(Heard(REFMSG_CHANGE, kTarget));
  EXPECT_TRUE(pb->SetValue(kOn, 0, FALSE));
  theHold.Accept(L"Edit");

  EXPECT_FLOAT_EQ(pb->GetFloat(kHeight), 40.0f);
  EXPECT_EQ(pb->GetINode(kTarget), other);
  // A node value is a real reference, so the block appears among the node's dependents.
  EXPECT_TRUE(DependsOn(pb, other));

  ASSERT_TRUE(theHold.Undo());
  EXPECT_FLOAT_EQ(pb->GetFloat(kHeight), 25.0f);
  EXPECT_STREQ(pb->GetStr(kLabel), L"hello");
  EXPECT_EQ(pb->GetColor(kTint), Color(0.5f, 0.5f, 0.5f));
  EXPECT_EQ(pb->GetINode(kTarget), nullptr);
  EXPECT_EQ(pb->GetInt(kOn), TRUE);
  // The log was last emptied after the target was set, and only the on value has been set since. A
  // height message can therefore come only from the undo.
  EXPECT_TRUE(Heard(REFMSG_CHANGE, kHeight)) << "undo tells the owner too";

  ASSERT_TRUE(theHold.Redo());
  EXPECT_FLOAT_EQ(pb->GetFloat(kHeight), 40.0f);
  EXPECT_STREQ(pb->GetStr(kLabel), L"world");
  EXPECT_EQ(pb->GetColor(kTint), Color(1, 0, 0));
  EXPECT_EQ(pb->GetINode(kTarget), other);
  EXPECT_EQ(pb->GetInt(kOn), FALSE);
  // The height check after the undo emptied the log, so this message comes from the redo.
  EXPECT_TRUE(Heard(REFMSG_CHANGE, kTarget));
}

TEST_F(ParamBlock2Test, NumbersAreClampedIntoTheRangeAndBoolsAreZeroOrOne) {
  // The height's range is 0 to 100: 500 is stored as 100, and the integer -3 is first taken as a
  // float and then raised to 0.
  pb->SetValue(kHeight, 0, 500.0f);
  EXPECT_FLOAT_EQ(pb->GetFloat(kHeight), 100.0f);
  pb->SetValue(kHeight, 0, -3);
  EXPECT_FLOAT_EQ(pb->GetFloat(kHeight), 0.0f);
  pb->SetValue(kOn, 0, 7);
  EXPECT_EQ(pb->GetInt(kOn), 1);
  // 2.6 becomes 3, so a float is rounded on its way into an integer parameter and not cut to 2.
  pb->SetValue(kSegs, 0, 2.6f);
  EXPECT_EQ(pb->GetInt(kSegs), 3);
}

TEST_F(ParamBlock2Test, TablesGrowAndShrinkWithTheirReferencesAndUndoPutsThemBack) {
  INode* a = ip->CreateObjectNode(new BoxObject());
  INode* b = ip->CreateObjectNode(new BoxObject());
  INode* c = ip->CreateObjectNode(new BoxObject());
  // The count of references before the table grows is the base for later checks, since each node
  // entry adds a slot of its own.
  const int refsBefore = pb->NumRefs();

  theHold.Begin();
  // SetCount returns the new count. Growing the table changes the block's slots, which the owner
  // hears as a structure change and not as a plain value change.
  EXPECT_EQ(pb->SetCount(kNodes, 3), 3);
  EXPECT_TRUE(Heard(REFMSG_SUBANIM_STRUCTURE_CHANGED, kNodes));
  pb->SetValue(kNodes, 0, a, 0);
  pb->SetValue(kNodes, 0, b, 1);
  pb->SetValue(kNodes, 0, c, 2);
  theHold.Accept(L"Fill");
  EXPECT_EQ(pb->NumRefs(), refsBefore + 3);

  theHold.Begin();
  // Delete returns the count that remains. The later entries move down one place, so b and c are
  // now at 0 and 1.
  EXPECT_EQ(pb->Delete(kNodes, 0, 1), 2);
  theHold.Accept(L"Delete first");
  EXPECT_EQ(pb->GetINode(kNodes, 0, 0), b);
  EXPECT_EQ(pb->GetINode(kNodes, 0, 1), c);
  EXPECT_FALSE(DependsOn(pb, a)) << "the removed entry's reference went with it";

  theHold.Begin();
  pb->SetCount(kNodes, 0);
  theHold.Accept(L"Empty");
  EXPECT_EQ(pb->NumRefs(), refsBefore);
  EXPECT_FALSE(DependsOn(pb, b));

  // Undo runs backwards through the three steps: this one takes back the emptying and gives two
  // entries, the next takes back the deletion and gives three.
  ASSERT_TRUE(theHold.Undo());
  ASSERT_EQ(pb->Count(kNodes), 2);
  EXPECT_EQ(pb->GetINode(kNodes, 0, 0), b);
  EXPECT_EQ(pb->GetINode(kNodes, 0, 1), c);
  ASSERT_TRUE(theHold.Undo());
  ASSERT_EQ(pb->Count(kNodes), 3);
  EXPECT_EQ(pb->GetINode(kNodes, 0, 0), a);
  // The node table's entries are the block's last three references, so the first of them sits at
  // the count minus 3. The undo must restore the slots in that order as well as the values.
  EXPECT_EQ(pb->GetReference(pb->NumRefs() - 3), a);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(pb->GetINode(kNodes, 0, 0), b);

  // Strings and numbers shrink and grow back to their defaults.
  pb->SetCount(kNames, 2);
  pb->SetValue(kNames, 0, L"x", 1);
  // Shrinking drops the text at index 1 for good. Growing again makes a new entry with the
  // default, so "x" must not reappear.
  pb->SetCount(kNames, 1);
  pb->SetCount(kNames, 2);
  EXPECT_STREQ(pb->GetStr(kNames, 0, 1), L"");

  // A single value stays where it is while the tables beside it grow: its
  // text, read before, still reads.
  const MCHAR* label = pb->GetStr(kLabel, 0);
  pb->SetCount(kNames, 100);
  pb->SetCount(kWeights, 100);
  EXPECT_STREQ(label, L"hello");
}

TEST_F(ParamBlock2Test, AnOwnerHeldValueLivesInTheOwnersSlot) {
  BoxObject* box = new BoxObject();
  theHold.Begin();
  EXPECT_TRUE(pb->SetValue(kOwned, 0, static_cast<ReferenceTarget*>(box)));
  theHold.Accept(L"Own");
  // The value sits in the owner's reference 1 and the block only reads it from there. The box
  // therefore has the owner as its dependent and not the block, and the block needs no slot for
  // it.
  EXPECT_EQ(obj->GetReference(1), box);
  EXPECT_EQ(pb->GetReferenceTarget(kOwned), box);
  EXPECT_TRUE(DependsOn(obj, box));
  EXPECT_FALSE(DependsOn(pb, box));
  EXPECT_TRUE(Heard(REFMSG_CHANGE, kOwned));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(obj->GetReference(1), nullptr);
  EXPECT_TRUE(Heard(REFMSG_CHANGE, kOwned));

  // A block without owner has nowhere to keep it.
  IParamBlock2* alone = CreateParameterBlock2(pb->GetDesc(), nullptr);
  EXPECT_FALSE(alone->SetValue(kOwned, 0, static_cast<ReferenceTarget*>(box)));
  // This block has neither owner nor dependent, so the test deletes it.
  alone->DeleteThis();
}

TEST_F(ParamBlock2Test, TheOwnerIsForgottenOnlyWhenItLetsGoOfTheBlock) {
  // The second object uses its reference 1 as a spare slot for the block, while its own block
  // stays in reference 0.
  auto* other = new ParamTestObject();
  ASSERT_EQ(other->ReplaceReference(1, pb), REF_SUCCEED);
  ASSERT_EQ(other->ReplaceReference(1, nullptr), REF_SUCCEED);
  EXPECT_EQ(pb->GetOwner(), obj) << "another dependent leaving keeps the owner";

  ASSERT_EQ(other->ReplaceReference(1, pb), REF_SUCCEED);
  EXPECT_EQ(pb->GetOwner(), obj) << "a second dependent does not take the block over";
  // The block outlives this because the other object still references it. Without that second
  // dependent it could be freed here, and asking for its owner would read freed memory.
  ASSERT_EQ(obj->ReplaceReference(0, nullptr), REF_SUCCEED);
  EXPECT_EQ(pb->GetOwner(), nullptr) << "the owner let go while another still holds the block";
  // Deleting the last holder releases the block too, so pb is not used after this.
  other->DeleteThis();
}

TEST_F(ParamBlock2Test, AnOwnerlessBlockIsAdoptedByTheClassItsDescriptorNamesNow) {
  // The descriptor's class is asked of its class descriptor once: pointed at
  // another, its blocks go by the other's class from then on.
  ParamBlockDesc2* desc = pb->GetDesc();
  ClassDesc2* box = GetClassDirectory().FindClass2(GEOMOBJECT_CLASS_ID, BOX_OBJECT_CLASS_ID);
  ASSERT_NE(box, nullptr);
  // Both makers are of the same class, so only the class named by the descriptor at the moment of
  // referencing can make their results differ.
  auto* first = new ParamTestObject();
  auto* second = new ParamTestObject();
  IParamBlock2* stray = CreateParameterBlock2(desc, nullptr);
  IParamBlock2* adopted = CreateParameterBlock2(desc, nullptr);
  // The descriptor changes after both blocks were made. An owner chosen from what it named at
  // creation would give the wrong answer for the first block.
  desc->cd = box;
  ASSERT_EQ(first->ReplaceReference(1, stray), REF_SUCCEED);
  // The descriptor is shared with the fixture's block, so the original class has to be put back
  // for later users as well as for the second half of this test.
  desc->cd = GetParamTestObjectDesc();
  ASSERT_EQ(second->ReplaceReference(1, adopted), REF_SUCCEED);
  EXPECT_EQ(stray->GetOwner(), nullptr) << "a maker of another class than the descriptor's";
  EXPECT_EQ(adopted->GetOwner(), second) << "a maker of the class the descriptor names again";
  first->DeleteThis();
  second->DeleteThis();
}

TEST_F(ParamBlock2Test, AnimatingKeysTheValueThroughANewController) {
  // This is time 1600, which makes the halfway point used below 800.
  const TimeValue t = 10 * 160;
  theHold.Begin();
  // Only the set happens in animate mode. There, a set at a time other than 0 creates a controller
  // and a key instead of replacing the plain value.
  AnimateOn();
  EXPECT_TRUE(pb->SetValue(kHeight, t, 55.0f));
  AnimateOff();
  theHold.Accept(L"Animate");

  auto* c = dynamic_cast<FloatKeyControl*>(pb->GetController(kHeight));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->SuperClassID(), CTRL_FLOAT_CLASS_ID);
  // One key at time 0 keeps the old value 25 and one at t holds the new 55. Without the first, the
  // set would change the value at time 0 as well.
  ASSERT_EQ(c->NumKeys(), 2);
  EXPECT_FLOAT_EQ(pb->GetFloat(kHeight, 0), 25.0f);
  EXPECT_FLOAT_EQ(pb->GetFloat(kHeight, t), 55.0f);
  // Halfway between the keys a linear controller gives (25 + 55) / 2 = 40.
  EXPECT_FLOAT_EQ(pb->GetFloat(kHeight, t / 2), 40.0f);
  Interval valid = FOREVER;
  float v = 0;
  pb->GetValue(kHeight, t / 2, v, valid);
  // The value changes throughout the span between the keys, so it is valid only for the instant
  // asked about.
  EXPECT_EQ(valid, Interval(t / 2, t / 2));

  // Editing the controller tells the owner which parameter changed.
  obj->heard.clear();
  c->SetKey(t, 60.0f);
  EXPECT_TRUE(Heard(REFMSG_CHANGE, kHeight));

  obj->heard.clear();
  // The undo removes the controller and with it the key edited to 60, which was changed outside
  // the hold. The plain value 25 is back at t.
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(pb->GetController(kHeight), nullptr);
  EXPECT_FLOAT_EQ(pb->GetFloat(kHeight, t), 25.0f);
  EXPECT_TRUE(Heard(REFMSG_SUBANIM_STRUCTURE_CHANGED, kHeight)) << "the controller left the sub-animatables";
}

TEST_F(ParamBlock2Test, ControllersAreCheckedByTypeAndLeaveTheirValueWhenRemoved) {
  // The scene's time matters later: removing the controller keeps the value it has at this time.
  ip->SetTime(100);
  EXPECT_FALSE(pb->SetController(kHeight, 0, NewLinearPoint3())) << "a point3 controller on a float";
  EXPECT_FALSE(pb->SetController(kSegs, 0, NewLinearFloat())) << "segs is not animatable";
  FloatKeyControl* c = NewLinearFloat();
  // The keys give 10 at time 0 and 30 at time 200, so the value at 100 is 20.
  c->SetKey(0, 10.0f);
  c->SetKey(200, 30.0f);
  obj->heard.clear();
  EXPECT_TRUE(pb->SetController(kHeight, 0, c));
  EXPECT_TRUE(Heard(REFMSG_CONTROLREF_CHANGE, kHeight));
  EXPECT_EQ(c->NumKeys(), 2) << "assigned as it is";
  EXPECT_FLOAT_EQ(pb->GetFloat(kHeight, 100), 20.0f);

  theHold.Begin();
  // This call takes the parameter's position where SetController takes its id, hence the
  // conversion.
  pb->RemoveController(pb->IDtoIndex(kHeight), 0);
  theHold.Accept(L"Remove");
  EXPECT_EQ(pb->GetController(kHeight), nullptr);
  // Asked at time 0, where the controller gave 10, the block now answers 20, so the value left
  // behind no longer depends on time.
  EXPECT_FLOAT_EQ(pb->GetFloat(kHeight, 0), 20.0f) << "the value at the scene's time stays";
  ASSERT_TRUE(theHold.Undo());
  // Undo brings back the same controller object and not a copy, so pointers to it still match.
  EXPECT_EQ(pb->GetController(kHeight), c);

  // Table entries carry controllers of their own.
  Point3KeyControl* p = NewLinearPoint3();
  EXPECT_TRUE(pb->SetControllerByIndex(pb->IDtoIndex(kOffset), 0, p, TRUE));
  EXPECT_EQ(p->ValueAt(0), Point3(1.0f, 2.0f, 3.0f)) << "preserveValue hands over the value";
  // The number is that of a sub-animatable, not of a parameter: 4 is the second weight. The first
  // weight is checked afterwards to stay without a controller.
  EXPECT_TRUE(pb->AssignController(NewLinearFloat(), 4));
  EXPECT_NE(pb->GetController(kWeights, 1), nullptr);
  EXPECT_EQ(pb->GetController(kWeights, 0), nullptr);

  // By position, with the same checks of the entry.
  EXPECT_EQ(pb->GetControllerByIndex(pb->IDtoIndex(kHeight)), c);
  EXPECT_EQ(pb->GetControllerByIndex(pb->IDtoIndex(kWeights), 1), pb->GetController(kWeights, 1));
  EXPECT_EQ(pb->GetControllerByIndex(pb->IDtoIndex(kHeight), 3), c) << "a single value, whatever the table index";
  EXPECT_EQ(pb->GetControllerByIndex(pb->IDtoIndex(kWeights), 2), nullptr) << "past the table's end";
  EXPECT_EQ(pb->GetControllerByIndex(pb->IDtoIndex(kWeights), -1), nullptr) << "before the table's start";
  EXPECT_EQ(pb->GetControllerByIndex(pb->IDtoIndex(kSegs)), nullptr) << "segs is not animatable";
  // The parameter count is the first position past the end, so this and -1 test both sides of the
  // valid range.
  EXPECT_EQ(pb->GetControllerByIndex(pb->NumParams()), nullptr);
  EXPECT_EQ(pb->GetControllerByIndex(-1), nullptr);
}

TEST_F(ParamBlock2Test, TheAccessorHearsSetsWithTheNewValueButNotUndoAndShapesWhatIsRead) {
  theHold.Begin();
  pb->SetValue(kWatched, 0, 7);
  theHold.Accept(L"Set");
  // The size is asserted and not just expected because the next checks index the first call.
  ASSERT_EQ(TheTestAccessor().calls.size(), 1u);
  EXPECT_EQ(TheTestAccessor().calls[0].owner, obj);
  EXPECT_EQ(TheTestAccessor().calls[0].id, kWatched);
  EXPECT_EQ(TheTestAccessor().calls[0].value, 7) << "Set sees the value held, not what Get makes of it";
  EXPECT_EQ(pb->GetInt(kWatched), 14) << "readers get what Get makes of it";
  ASSERT_TRUE(theHold.Undo());
  // The held value is 0 again, and what Get makes of it is 0 too. The unchanged number of calls
  // shows that undo restores the value without going through Set.
  EXPECT_EQ(pb->GetInt(kWatched), 0);
  EXPECT_EQ(TheTestAccessor().calls.size(), 1u);
}

TEST_F(ParamBlock2Test, ACopyHasItsOwnValuesAndControllersAndSharesNodes) {
  INode* other = ip->CreateObjectNode(new BoxObject());
  pb->SetValue(kTarget, 0, other);
  pb->SetValue(kLabel, 0, L"copied");
  FloatKeyControl* c = NewLinearFloat();
  c->SetKey(0, 5.0f);
  pb->SetController(kHeight, 0, c);

  DefaultRemapDir remap;
  // Only the owner is cloned by name here. Its block is copied along with it, through the
  // reference.
  auto* copy = static_cast<ParamTestObject*>(remap.CloneRef(obj));
  ASSERT_NE(copy, nullptr);
  IParamBlock2* cpb = copy->pblock();
  ASSERT_NE(cpb, pb);
  EXPECT_EQ(cpb->GetOwner(), copy) << "a copied block takes the object that references it as owner";
  EXPECT_STREQ(cpb->GetStr(kLabel), L"copied");
  // The copy points to the same node, while its controller is a new object holding the same key.
  // Animating the copy therefore leaves the original alone.
  EXPECT_EQ(cpb->GetINode(kTarget), other);
  ASSERT_NE(cpb->GetController(kHeight), nullptr);
  EXPECT_NE(cpb->GetController(kHeight), c);
  EXPECT_FLOAT_EQ(cpb->GetFloat(kHeight), 5.0f);
  // Changing the copy and then reading the original shows that the text is not shared.
  cpb->SetValue(kLabel, 0, L"changed");
  EXPECT_STREQ(pb->GetStr(kLabel), L"copied");

  // The handle is taken while the block still exists, since its pointer cannot be used after the
  // deletion.
  const AnimHandle copyBlock = H(cpb);
  copy->DeleteThis();
  EXPECT_FALSE(Alive(copyBlock));
}

TEST_F(ParamBlock2Test, ValuesTablesReferencesAndControllersComeBackFromASceneFile) {
  INode* other = ip->CreateObjectNode(new BoxObject());
  other->SetName(L"Other");
  pb->SetValue(kSegs, 0, 9);
  pb->SetValue(kTint, 0, Color(0.25f, 0.5f, 0.75f));
  pb->SetValue(kLabel, 0, L"saved text");
  pb->SetValue(kFile, 0, L"/tmp/some file.max");
  pb->SetValue(kTarget, 0, other);
  // FALSE differs from the default TRUE, so reading TRUE after the load shows that this value was
  // left out of the file.
  pb->SetValue(kActive, 0, FALSE);
  pb->SetCount(kWeights, 3);
  pb->SetValue(kWeights, 0, 0.5f, 2);
  pb->SetCount(kNodes, 2);
  // Entry 0 stays empty on purpose of the check below: the file must keep empty places, or the
  // node would come back at index 0.
  pb->SetValue(kNodes, 0, other, 1);
  pb->SetCount(kNames, 2);
  pb->SetValue(kNames, 0, L"second", 1);
  AnimateOn();
  pb->SetValue(kHeight, 1600, 75.0f);
  AnimateOff();

  // The descriptor is fetched before the load because the loaded block must use this same
  // descriptor object, not an equal one.
  ParamBlockDesc2* desc = pb->GetDesc();
  const std::wstring file = File(L"params.kvs");
  ip->SaveToFile(file.c_str());
  ip->LoadFromFile(file.c_str());

  INode* thing = ip->GetINodeByName(L"Thing");
  ASSERT_NE(thing, nullptr);
  auto* loaded = dynamic_cast<ParamTestObject*>(thing->GetObjectRef());
  ASSERT_NE(loaded, nullptr);
  IParamBlock2* lpb = loaded->pblock();
  ASSERT_NE(lpb, nullptr);
  EXPECT_EQ(lpb->GetOwner(), loaded);
  EXPECT_EQ(lpb->GetDesc(), desc);
  EXPECT_EQ(lpb->GetInt(kSegs), 9);
  EXPECT_EQ(lpb->GetColor(kTint), Color(0.25f, 0.5f, 0.75f));
  EXPECT_STREQ(lpb->GetStr(kLabel), L"saved text");
  EXPECT_STREQ(lpb->GetStr(kFile), L"/tmp/some file.max");
  EXPECT_EQ(lpb->GetInt(kActive), TRUE) << "transient values are not saved";
  // The load makes new nodes, so the reference is compared with the node found by name and not
  // with the earlier pointer.
  EXPECT_EQ(lpb->GetINode(kTarget), ip->GetINodeByName(L"Other"));
  ASSERT_EQ(lpb->Count(kWeights), 3);
  EXPECT_FLOAT_EQ(lpb->GetFloat(kWeights, 0, 2), 0.5f);
  ASSERT_EQ(lpb->Count(kNodes), 2);
  EXPECT_EQ(lpb->GetINode(kNodes, 0, 0), nullptr);
  EXPECT_EQ(lpb->GetINode(kNodes, 0, 1), ip->GetINodeByName(L"Other"));
  EXPECT_STREQ(lpb->GetStr(kNames, 0, 1), L"second");
  auto* c = dynamic_cast<FloatKeyControl*>(lpb->GetController(kHeight));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->NumKeys(), 2);
  // The keys are 25 at time 0 and 75 at 1600, so 800 gives 50. This shows that both the values and
  // the times of the keys were saved.
  EXPECT_FLOAT_EQ(lpb->GetFloat(kHeight, 800), 50.0f);
}


// Saved floats beyond int's range read as ints at its nearest end (NaN as 0)
// once they come back from a file, never as a wrapped or undefined value.
TEST_F(ParamBlock2Test, SavedFloatsBeyondIntsRangeReadAsTheNearestInt) {
  // An int ends at 2147483647 and -2147483648, so the values of 3 billion lie just outside and
  // 1e30 far outside. The last row is within range and drops its fraction toward zero: -7.5 reads
  // as -7.
  const struct {
    float saved;
    int asInt;
  } rows[] = {{3.0e9f, std::numeric_limits<int>::max()},
              {-3.0e9f, std::numeric_limits<int>::min()},
              {1.0e30f, std::numeric_limits<int>::max()},
              {std::numeric_limits<float>::quiet_NaN(), 0},
              {-7.5f, -7}};
  // The weights take these numbers as they are, where the height would cut them to its range
  // before they reached the file.
  pb->SetCount(kWeights, static_cast<int>(std::size(rows)));
  for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) pb->SetValue(kWeights, 0, rows[i].saved, i);
  const std::wstring file = File(L"far-floats.kvs");
  ip->SaveToFile(file.c_str());
  ip->LoadFromFile(file.c_str());

  IParamBlock2* lpb = dynamic_cast<ParamTestObject*>(ip->GetINodeByName(L"Thing")->GetObjectRef())->pblock();
  // This stops the test if entries are missing, before the loop reads past the table's end.
  ASSERT_EQ(lpb->Count(kWeights), static_cast<int>(std::size(rows)));
  for (int i = 0; i < static_cast<int>(std::size(rows)); ++i)
    EXPECT_EQ(lpb->GetInt(kWeights, 0, i), rows[i].asInt) << "row " << i;
}

// Single numbers come back from a file readable as either kind, as they
// were before the save.
TEST_F(ParamBlock2Test, SingleNumbersComeBackFromASceneFileAsEitherKind) {
  pb->SetValue(kHeight, 0, 75.5f);
  pb->SetValue(kSegs, 0, 9);
  pb->SetValue(kOn, 0, FALSE);
  // Both conversions are recorded before the save instead of being written as fixed numbers. The
  // test thus asks only that loading changes nothing, not how 75.5 becomes an integer.
  const int heightAsInt = pb->GetInt(kHeight);
  const float segsAsFloat = pb->GetFloat(kSegs);
  const std::wstring file = File(L"single-numbers.kvs");
  ip->SaveToFile(file.c_str());
  ip->LoadFromFile(file.c_str());

  IParamBlock2* lpb = dynamic_cast<ParamTestObject*>(ip->GetINodeByName(L"Thing")->GetObjectRef())->pblock();
  EXPECT_FLOAT_EQ(lpb->GetFloat(kHeight), 75.5f);
  EXPECT_EQ(lpb->GetInt(kHeight), heightAsInt);
  EXPECT_EQ(lpb->GetInt(kSegs), 9);
  EXPECT_FLOAT_EQ(lpb->GetFloat(kSegs), segsAsFloat);
  EXPECT_EQ(lpb->GetInt(kOn), FALSE);
}

// A block reads its usual parameter chunks in one step where the stream
// lends their bytes: whatever they hold, it makes of them what the read
// chunk by chunk makes, and refuses what that refuses, saying the same.
TEST_F(ParamBlock2Test, ParameterChunksReadInOneStepAsChunkByChunk) {
  using Bytes = std::vector<BYTE>;
  pb->SetValue(kSegs, 0, 9);
  pb->SetValue(kLabel, 0, L"saved text");
  pb->SetCount(kWeights, 3);
  pb->SetValue(kWeights, 0, 0.5f, 2);
  const Bytes saved = SaveChunks(*static_cast<ParamBlock2*>(pb));
  // The block's header chunk names its class and block: 16 bytes.
  const Bytes header(saved.begin(), saved.begin() + 6 + 16);
  // Packs integers as four bytes each in the machine's own order, for chunk heads and values
  // alike.
  const auto numbers = [](std::initializer_list<int> values) {
    Bytes b(values.size() * 4);
    std::memcpy(b.data(), std::data(values), b.size());
    return b;
  };
  // A parameter's chunk: its head (id, type, count, then what extra holds),
  // then its numbers when there are any, then the chunks in after.
  const auto param = [](Bytes head, const Bytes* values, std::initializer_list<Bytes> after = {}) {
    ChunkWriter w;
    w.BeginChunk(0x0002);
    w.BeginChunk(0x0003);
    w.Write(head.data(), head.size());
    w.EndChunk();
    // A null pointer leaves the number chunk out altogether, which is a different input from a
    // number chunk with nothing in it.
    if (values) {
      w.BeginChunk(0x0004);
      w.Write(values->data(), values->size());
      w.EndChunk();
    }
    // These chunks go in before the outer chunk is closed, so they belong to the parameter and do
    // not follow it.
    for (const Bytes& b : after) w.PutChunks(b.data(), b.size());
    w.EndChunk();
    return w.Bytes();
  };
  const Bytes nine = numbers({9});
  const Bytes twoInts = numbers({9, 10});
  // Three zero integers have the same bytes as three floats of 0.0. The copy at offset 4 then
  // makes the second weight 0.5.
  Bytes weights = numbers({0, 0, 0});
  const float half = 0.5f;
  std::memcpy(weights.data() + 4, &half, 4);
  // The first 6 bytes are the chunk's own head. They are skipped because OneChunk writes a new one
  // with the length of the changed content.
  Bytes headerAndMore(header.begin() + 6, header.end());
  headerAndMore.push_back(1);
  const Bytes segs = param(numbers({kSegs, TYPE_INT, 1}), &nine);
  const Bytes text = OneWStringChunk(0x0005, L"other text");

  // Each row is a name and the pieces that are joined into one stream. Where a valid segs chunk
  // follows an odd one, the outcome also shows whether reading went on after it. The count of 1 <<
  // 30 node slots comes without any numbers, so it must be judged against the file's size and not
  // simply allocated.
  const ChunkRun cases[] = {
      {"the chunks a save writes", {saved}},
      {"a value, a table", {header, segs, param(numbers({kWeights, TYPE_FLOAT_TAB, 3}), &weights)}},
      {"parameters before the header", {segs, header, segs}},
      {"a header twice", {header, segs, header, segs}},
      {"a header one value short", {OneChunk(0x0001, Bytes(header.begin() + 6, header.end() - 4)), segs}},
      {"a header with a byte more", {OneChunk(0x0001, headerAndMore), segs}},
      {"a header of no description", {OneChunk(0x0001, numbers({0x99, 1, 2, 0})), segs}},
      {"more numbers than the count", {header, param(numbers({kSegs, TYPE_INT, 1}), &twoInts)}},
      {"fewer numbers than the count", {header, param(numbers({kSegs, TYPE_INT, 2}), &nine)}},
      {"a count below zero", {header, param(numbers({kSegs, TYPE_INT, -1}), &nine)}},
      {"a count below zero, no numbers", {header, param(numbers({kSegs, TYPE_INT, -1}), nullptr)}},
      {"a head one value short", {header, param(numbers({kSegs, TYPE_INT}), &nine)}},
      {"a head one value long", {header, param(numbers({kSegs, TYPE_INT, 1, 5}), &nine)}},
      {"a value of another type", {header, param(numbers({kSegs, TYPE_FLOAT, 1}), &nine)}},
      {"a parameter of no definition", {header, param(numbers({99, TYPE_INT, 1}), &nine), segs}},
      {"a chunk after the numbers", {header, param(numbers({kSegs, TYPE_INT, 1}), &nine, {OneChunk(0x0999, {1})})}},
      {"a text", {header, param(numbers({kLabel, TYPE_STRING, 1}), nullptr, {text}), segs}},
      {"more node slots than the file holds", {header, param(numbers({kNodes, TYPE_INODE_TAB, 1 << 30}), nullptr)}},
      {"a parameter chunk past the end", {header, Bytes(segs.begin(), segs.end() - 1)}},
  };
  // The blocks start without descriptor or owner, so what they know of their parameters has to
  // come from the header chunk they read.
  const auto make = [] { return new ParamBlock2(nullptr, nullptr); };
  ExpectOneStepAsByChunk(make, cases);
  // What the cases show: the values are taken, and a count the chunk
  // cannot hold refused.
  EXPECT_EQ(LoadOutcomeOf(make, saved, true).saved, saved);
  Bytes bad = header;
  // A valid value comes first, then a count of 2 with only 4 of the 8 bytes it needs. The load
  // must fail although the earlier chunk was fine.
  for (const Bytes& b : {segs, param(numbers({kSegs, TYPE_INT, 2}), &nine)}) bad.insert(bad.end(), b.begin(), b.end());
  EXPECT_EQ(LoadOutcomeOf(make, bad, true).res, IO_ERROR);
}

} // namespace
