// Key controllers: interpolation between keys, the animate mode, edits with
// animation off, undo, copies and the controller queries.
#include "anim/AnimateMode.h"
#include "anim/KeyControl.h"
#include "anim/ListControl.h"
#include "anim/RotationMath.h"
#include "host/params/ParamFixture.h"
#include "plugins/ClassDirectory.h"

#include <cmath>
#include <numbers>

namespace {

using KeyControlTest = ParamFixture;

TEST_F(KeyControlTest, ValuesInterpolateLinearlyBetweenKeysAndHoldOutside) {
  // The later key is set first, so keys need not be added in order of time.
  FloatKeyControl* c = NewLinearFloat();
  c->SetKey(100, 30.0f);
  c->SetKey(0, 10.0f);
  struct Row {
    TimeValue t;
    float value;
    Interval valid;
  };
  // Between the keys the value is 10 + 20 * 25 / 100 = 15 and holds for that moment alone. At or
  // beyond an outer key it holds from that key to infinity.
  const Row rows[] = {
      {-50, 10.0f, Interval(TIME_NegInfinity, 0)}, {0, 10.0f, Interval(TIME_NegInfinity, 0)},
      {25, 15.0f, Interval(25, 25)},               {100, 30.0f, Interval(100, TIME_PosInfinity)},
      {200, 30.0f, Interval(100, TIME_PosInfinity)},
  };
  for (const Row& r : rows) {
    float v = 0;
    // GetValue narrows the interval it is given, so each row must start again from FOREVER.
    Interval valid = FOREVER;
    c->GetValue(r.t, &v, valid);
    EXPECT_FLOAT_EQ(v, r.value) << "at " << r.t;
    EXPECT_EQ(valid, r.valid) << "at " << r.t;
  }
  // The track gives 15 at time 25, and with CTRL_RELATIVE it is added to the incoming 5.
  float incoming = 5.0f;
  Interval valid = FOREVER;
  c->GetValue(25, &incoming, valid, CTRL_RELATIVE);
  EXPECT_FLOAT_EQ(incoming, 20.0f) << "relative adds the incoming value";
  c->DeleteThis();
}

TEST_F(KeyControlTest, RotationsTakeTheShorterArc) {
  RotationKeyControl* c = NewLinearRotation();
  const float quarter = std::numbers::pi_v<float> / 2;
  c->SetKey(0, Quat());
  c->SetKey(100, Quat::FromAngleAxis(quarter, Point3::ZAxis));
  // Halfway between no turn and a quarter turn about z lies an eighth of a turn about the same
  // axis.
  const Quat mid = c->ValueAt(50);
  const Quat expected = Quat::FromAngleAxis(quarter / 2, Point3::ZAxis);
  EXPECT_NEAR(mid.z, expected.z, 1e-5f);
  EXPECT_NEAR(mid.w, expected.w, 1e-5f);
  c->DeleteThis();
}

TEST_F(KeyControlTest, AnimateOnKeysAndAnimateOffMovesTheWholeTrack) {
  Point3KeyControl* c = NewLinearPosition();
  Point3 p(1.0f, 0.0f, 0.0f);
  c->SetValue(0, &p);
  EXPECT_EQ(c->NumKeys(), 0) << "without animation the value holds for all times";

  AnimateOn();
  Point3 q(3.0f, 0.0f, 0.0f);
  // The key at 200 brings a key at 0 with the old x of 1, so time 100 gives (1 + 3) / 2 = 2.
  c->SetValue(200, &q);
  AnimateOff();
  ASSERT_EQ(c->NumKeys(), 2) << "the first key away from 0 comes with the old value at 0";
  EXPECT_EQ(c->GetKeyValue(0), p);
  EXPECT_EQ(c->ValueAt(100), Point3(2.0f, 0.0f, 0.0f));

  // Off: at a key that key changes; elsewhere every key moves alike.
  Point3 atKey(5.0f, 0.0f, 0.0f);
  c->SetValue(200, &atKey);
  EXPECT_EQ(c->GetKeyValue(1), atKey);
  EXPECT_EQ(c->GetKeyValue(0), p);
  Point3 between(4.0f, 1.0f, 0.0f);
  // At time 100 the track stands at (3, 0, 0), halfway between x 1 and 5. Setting (4, 1, 0) is a
  // move by (1, 1, 0), which both keys get.
  c->SetValue(100, &between);
  EXPECT_EQ(c->GetKeyValue(0), Point3(2.0f, 1.0f, 0.0f));
  EXPECT_EQ(c->GetKeyValue(1), Point3(6.0f, 1.0f, 0.0f));
  c->DeleteThis();
}

TEST_F(KeyControlTest, EditsUndoAndRedoThroughTheHold) {
  FloatKeyControl* c = NewLinearFloat();
  float v = 2.0f;
  // Set before the hold begins, so undo returns to this constant and not to the controller's first
  // value.
  c->SetValue(0, &v);
  theHold.Begin();
  AnimateOn();
  v = 8.0f;
  c->SetValue(50, &v);
  AnimateOff();
  // Together with the keys at 0 and 50 from the animated set, this makes three, all taken back by
  // one undo.
  c->SetKey(80, 1.0f);
  theHold.Accept(L"Keys");
  ASSERT_EQ(c->NumKeys(), 3);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(c->NumKeys(), 0);
  EXPECT_FLOAT_EQ(c->ValueAt(50), 2.0f);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(c->NumKeys(), 3);
  EXPECT_FLOAT_EQ(c->ValueAt(50), 8.0f);
  // The steps are dropped before the controller is freed, so none of them outlives the object it
  // edits.
  theHold.ClearUndoBuffer();
  c->DeleteThis();
}

TEST_F(KeyControlTest, CopyTakesKeysFromItsOwnClassAndTheValueFromOthers) {
  FloatKeyControl* a = NewLinearFloat();
  a->SetKey(0, 1.0f);
  a->SetKey(10, 2.0f);
  FloatKeyControl* b = NewLinearFloat();
  b->Copy(a);
  EXPECT_EQ(b->NumKeys(), 2);
  EXPECT_FLOAT_EQ(b->ValueAt(5), 1.5f);

  // The list's value is taken at the scene's time. Key 10 of the first controller holds 2, so the
  // copy below gets 2 even when it is read at time 0.
  ip->SetTime(10);
  Point3KeyControl* pos = NewLinearPosition();
  Point3KeyControl* p3 = NewLinearPoint3();
  p3->Copy(pos);
  EXPECT_EQ(p3->NumKeys(), 0) << "another superclass is not copied";
  ListControlBase* list = NewFloatList();
  list->AppendItem(a, L"keys");
  FloatKeyControl* constant = NewLinearFloat();
  // This key shows that the copy replaces what was there: the key goes, and its 7 with it.
  constant->SetKey(0, 7.0f);
  constant->Copy(list);
  EXPECT_EQ(constant->NumKeys(), 0);
  EXPECT_FLOAT_EQ(constant->ValueAt(0), 2.0f) << "the list's value at the scene's time";
  // The first controller is missing here because it now belongs to the list.
  for (Control* c : std::initializer_list<Control*>{b, pos, p3, constant, list}) c->DeleteThis();
}

TEST_F(KeyControlTest, ControllerQueriesAndClassDirectoryNames) {
  struct Row {
    const MCHAR* name;
    SClass_ID superClass;
  };
  const Row rows[] = {{L"Linear_Float", CTRL_FLOAT_CLASS_ID},       {L"Linear_Point3", CTRL_POINT3_CLASS_ID},
                      {L"Linear_Position", CTRL_POSITION_CLASS_ID}, {L"Linear_Rotation", CTRL_ROTATION_CLASS_ID},
                      {L"Linear_Scale", CTRL_SCALE_CLASS_ID}};
  for (const Row& r : rows) {
    ClassDesc* cd = GetClassDirectory().FindClassByName(r.name);
    ASSERT_NE(cd, nullptr) << "no class " << r.name;
    EXPECT_EQ(cd->SuperClassID(), r.superClass);
    // The new object is taken as an Animatable before it is cast down to Control, the same path
    // Make uses in the controller kinds test.
    auto* c = static_cast<Control*>(static_cast<Animatable*>(cd->Create(FALSE)));
    EXPECT_EQ(c->ClassID(), cd->ClassID());
    EXPECT_EQ(c->GetInterface(I_CONTROL), c);
    EXPECT_TRUE(c->IsReplaceable());
    EXPECT_TRUE(c->CanCopyAnim());
    EXPECT_TRUE(c->IsLeaf());
    EXPECT_EQ(c->IsKeyable(), 1);
    c->DeleteThis();
  }
}

} // namespace
