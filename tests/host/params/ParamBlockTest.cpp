// Parameter block 1: parameters by index, sub-animatables of the animatable
// ones, values with undo, controllers and scene files.
#include "ParamFixture.h"
#include "ParamTestObject.h"
#include "anim/KeyControl.h"
#include "params/IParamBlock.h"

namespace {

// Each row gives type, name, whether it is animatable, and an id. Rows 0, 2 and 4 are animatable
// and so become sub-animatables 0, 1 and 2; the index tests below rest on this pattern. Row 1 has
// no name.
const ParamBlockDescID kDesc[] = {
    {TYPE_FLOAT, L"Radius", TRUE, 0},
    {TYPE_INT, nullptr, FALSE, 1},
    {TYPE_RGBA, L"Colour", TRUE, 2},
    {TYPE_POINT3, L"Offset", FALSE, 3},
    {TYPE_BOOL, L"Enabled", TRUE, 4},
};

class ParamBlockTest : public ParamFixture {
protected:
  // The base set-up empties the scene, so it must run before the node is created.
  void SetUp() override {
    ParamFixture::SetUp();
    obj = new ParamTestObject();
    node = ip->CreateObjectNode(obj);
    node->SetName(L"Holder");
    // The 5 must match the number of rows in kDesc; the 3 is the version that the tests read back,
    // also after loading.
    pb = CreateParameterBlock(kDesc, 5, 3);
    // The test object's spare reference holds the block.
    obj->ReplaceReference(1, pb);
  }
  ParamTestObject* obj = nullptr;
  INode* node = nullptr;
  IParamBlock* pb = nullptr;
};

TEST_F(ParamBlockTest, ParametersByIndexAndSubAnimatablesOfTheAnimatableOnes) {
  EXPECT_EQ(pb->SuperClassID(), PARAMETER_BLOCK_CLASS_ID);
  EXPECT_EQ(pb->NumParams(), 5);
  EXPECT_EQ(pb->GetVersion(), 3u);
  EXPECT_EQ(pb->GetParameterType(2), TYPE_RGBA);
  // Index 5 is one past the last parameter and gives TYPE_VOID.
  EXPECT_EQ(pb->GetParameterType(5), TYPE_VOID);
  EXPECT_EQ(pb->NumRefs(), 5);
  EXPECT_EQ(pb->NumSubs(), 3);
  // Sub-animatables count only the animatable rows: number 1 is parameter 2, and parameter 4 is
  // number 2. An index past the three, or a parameter that is not animatable, maps to -1.
  EXPECT_EQ(pb->AnimNumToParamNum(1), 2);
  EXPECT_EQ(pb->AnimNumToParamNum(3), -1);
  EXPECT_EQ(pb->ParamNumToAnimNum(4), 2);
  EXPECT_EQ(pb->ParamNumToAnimNum(1), -1);
  EXPECT_EQ(pb->SubAnimName(1), L"Colour");
  // References are numbered by parameter, not by sub-animatable, which is why there are 5 of them
  // and sub 2 leads to reference 4.
  EXPECT_EQ(pb->SubNumToRefNum(2), 4);
  EXPECT_FALSE(pb->SetController(1, NewLinearFloat())) << "parameter 1 is not animatable";
  // A value of the wrong type and an index out of range are both refused with a false result.
  EXPECT_FALSE(pb->SetValue(0, 0, Point3(1.0f, 2.0f, 3.0f)));
  EXPECT_FALSE(pb->SetValue(7, 0, 1.0f));
}

TEST_F(ParamBlockTest, ValuesUndoAndAnimatingMakesAController) {
  theHold.Begin();
  pb->SetValue(0, 0, 2.5f);
  pb->SetValue(1, 0, 7);
  pb->SetValue(2, 0, Color(1, 0, 0));
  pb->SetValue(4, 0, 1);
  theHold.Accept(L"Set");
  EXPECT_FLOAT_EQ(pb->GetFloat(0), 2.5f);
  EXPECT_EQ(pb->GetInt(1), 7);
  EXPECT_EQ(pb->GetColor(2), Color(1, 0, 0));
  // Parameter 4 was the last one set.
  EXPECT_EQ(pb->LastNotifyParamNum(), 4);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_FLOAT_EQ(pb->GetFloat(0), 0.0f);
  EXPECT_EQ(pb->GetInt(1), 0);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_FLOAT_EQ(pb->GetFloat(0), 2.5f);

  AnimateOn();
  // Setting a value at time 1000 with animation on creates the controller, and the old 2.5 remains
  // as the value at time 0. Halfway, at 500, linear interpolation gives 2.5 + (12.5 - 2.5) / 2 =
  // 7.5.
  pb->SetValue(0, 1000, 12.5f);
  AnimateOff();
  ASSERT_NE(pb->GetController(0), nullptr);
  EXPECT_EQ(pb->SubAnim(0), pb->GetController(0));
  EXPECT_FLOAT_EQ(pb->GetFloat(0, 500), 7.5f);
  pb->RemoveController(0);
  EXPECT_EQ(pb->GetController(0), nullptr);
  EXPECT_FLOAT_EQ(pb->GetFloat(0, 1000), 2.5f) << "the value at the scene's time (0) stays";
}

TEST_F(ParamBlockTest, TheBlockComesBackFromASceneFileWithItsDescriptionAndControllers) {
  pb->SetValue(3, 0, Point3(4.0f, 5.0f, 6.0f));
  FloatKeyControl* c = NewLinearFloat();
  c->SetKey(0, 1.0f);
  c->SetKey(100, 3.0f);
  // A float controller drives the bool parameter. At time 50 the keys give 1 + (3 - 1) / 2 = 2.0
  // and at 100 they give 3.0; GetInt reports 1 for both, so a bool is brought to 0 or 1 and not
  // just truncated.
  pb->SetController(4, c);
  const std::wstring file = File(L"pb1.kvs");
  ip->SaveToFile(file.c_str());
  ip->LoadFromFile(file.c_str());
  auto* loaded = dynamic_cast<ParamTestObject*>(ip->GetINodeByName(L"Holder")->GetObjectRef());
  ASSERT_NE(loaded, nullptr);
  // The casts are checked at run time, so an object or block of another class read from the file
  // ends the test here instead of being misused.
  auto* lpb = dynamic_cast<IParamBlock*>(loaded->GetReference(1));
  ASSERT_NE(lpb, nullptr);
  EXPECT_EQ(lpb->NumParams(), 5);
  EXPECT_EQ(lpb->GetVersion(), 3u);
  EXPECT_EQ(lpb->SubAnimName(2), L"Enabled");
  EXPECT_EQ(lpb->GetPoint3(3), Point3(4.0f, 5.0f, 6.0f));
  ASSERT_NE(lpb->GetController(4), nullptr);
  EXPECT_EQ(lpb->GetInt(4, 50), 1) << "2.0 from the keys";
  EXPECT_EQ(lpb->GetInt(4, 100), 1);
}

} // namespace
