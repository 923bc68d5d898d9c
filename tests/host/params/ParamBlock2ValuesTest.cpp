// Parameter block 2 values beyond numbers, points, texts and references: the
// float and int families, point2, point4, matrix3 and bitmaps, through undo,
// copies and scene files, the wider values of a block of few parameters, and
// the block 1 of the dummy helper.
#include "ParamFixture.h"
#include "host/support/ParamKindsObject.h"
#include "params/PBBitmap.h"
#include "params/ParamBlockDesc2.h"
#include "scene/DummyObject.h"

namespace {

// The default matrix with only row 3, the translation, changed, so a result that fell back to the
// default would not compare equal.
Matrix3 Moved() {
  Matrix3 m;
  m.SetRow(3, Point3(1.0f, 2.0f, 3.0f));
  return m;
}

// True only when all five edited values are present, so one check serves after the edit, the redo,
// the copy and the load. The bitmap pointer is tested before its name and width are read, which
// makes a block without a bitmap give false instead of a null access. The bitmap's height is not
// compared.
bool HoldsEdits(IParamBlock2* b) {
  return b->GetFloat(kAngle) == 0.5f && b->GetPoint2(kPoint2) == Point2(5.0f, 6.0f) &&
         b->GetPoint4(kPoint4) == Point4(1.0f, 2.0f, 3.0f, 4.0f) && b->GetMatrix3(kMatrix) == Moved() &&
         b->GetBitmap(kBitmap) && WStr(b->GetBitmap(kBitmap)->bi.Name()) == L"wood.png" &&
         b->GetBitmap(kBitmap)->bi.Width() == 64;
}

TEST_F(ParamFixture, OtherValueKindsAreUndoableCopiedAndSaved) {
  auto* object = new ParamKindsObject;
  INode* node = ip->CreateObjectNode(object);
  node->SetName(L"Kinds");
  IParamBlock2* b = object->Block();
  PBBitmap wood(BitmapInfo(L"wood.png", 64, 32));
  // One hold around all five edits makes them a single undo step, so the one Undo below must take
  // back every kind of value together.
  theHold.Begin();
  EXPECT_TRUE(b->SetValue(kAngle, 0, 0.5f));
  EXPECT_TRUE(b->SetValue(kPoint2, 0, Point2(5.0f, 6.0f)));
  EXPECT_TRUE(b->SetValue(kPoint4, 0, Point4(1.0f, 2.0f, 3.0f, 4.0f)));
  EXPECT_TRUE(b->SetValue(kMatrix, 0, Moved()));
  EXPECT_TRUE(b->SetValue(kBitmap, 0, &wood));
  theHold.Accept(L"edit");
  // The bitmap handed in is a local of this test, so the block must not keep its address.
  // HoldsEdits below then checks that the copy has the same name and width.
  EXPECT_NE(b->GetBitmap(kBitmap), &wood) << "the block keeps its own copy";
  // The HoldsEdits check that follows also proves that the refused call left the earlier (5, 6) in
  // place.
  EXPECT_FALSE(b->SetValue(kPoint2, 0, Point4())) << "a value of another kind is refused";
  ASSERT_TRUE(HoldsEdits(b));

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(b->GetPoint4(kPoint4), Point4());
  EXPECT_EQ(b->GetBitmap(kBitmap), nullptr);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_TRUE(HoldsEdits(b));

  DefaultRemapDir remap;
  auto* copy = static_cast<IParamBlock2*>(remap.CloneRef(b));
  EXPECT_TRUE(HoldsEdits(copy));
  // Different pointers show that the cloned block has a bitmap of its own instead of sharing the
  // source's.
  EXPECT_NE(copy->GetBitmap(kBitmap), b->GetBitmap(kBitmap));
  // Nothing refers to the cloned block, so the test has to release it itself.
  copy->MaybeAutoDelete();

  const std::wstring file = File(L"kinds.kvs");
  ip->SaveToFile(file.c_str());
  ip->LoadFromFile(file.c_str());
  // The loaded node is found by its name, since the pointers taken before the load belong to the
  // objects that were saved, not to those read back.
  INode* loaded = ip->GetINodeByName(L"Kinds");
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(HoldsEdits(static_cast<ParamKindsObject*>(loaded->GetObjectRef())->Block()));
}

// Few enough parameters that the block keeps them in place, which frees
// their wider values only once it knows one may hold them.
ParamBlockDesc2 fewParams(7, L"FewParameters", 0, nullptr, 0, 0,
                          {
                              ParamDef(0, L"text", TYPE_STRING, 0),
                              ParamDef(1, L"corner", TYPE_POINT2, 0),
                              ParamDef(2, L"names", TYPE_STRING_TAB, 0).TabSize(1),
                              ParamDef(3, L"size", TYPE_FLOAT, 0).Default(2.0f),
                          });

TEST_F(ParamFixture, ABlockOfFewParametersKeepsAndFreesItsWiderValues) {
  // The block has no owner and no class descriptor behind it, so its life is managed by this test,
  // which releases it in the last line.
  IParamBlock2* b = CreateParameterBlock2(&fewParams, nullptr);
  theHold.Begin();
  EXPECT_TRUE(b->SetValue(0, 0, L"first"));
  theHold.Accept(L"text");
  // Clearing the text gets a hold of its own. The first Undo therefore returns to "first", the
  // second to the empty start, and the Redo to "first" again.
  theHold.Begin();
  EXPECT_TRUE(b->SetValue(0, 0, L""));
  theHold.Accept(L"cleared");
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(WStr(b->GetStr(0)), L"first");
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(WStr(b->GetStr(0)), L"");
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(WStr(b->GetStr(0)), L"first");

  theHold.Begin();
  EXPECT_TRUE(b->SetValue(1, 0, Point2(3.0f, 4.0f)));
  // The table starts with one entry by its TabSize. Growing it to 3 makes index 2 valid for the
  // next call, and because the growth is inside the hold, Undo brings the count back to 1.
  EXPECT_EQ(b->SetCount(2, 3), 3);
  EXPECT_TRUE(b->SetValue(2, 0, L"kept", 2));
  theHold.Accept(L"more");

  DefaultRemapDir remap;
  auto* copy = static_cast<IParamBlock2*>(remap.CloneRef(b));
  // Undoing after the clone was made separates the two blocks: the original loses its point and
  // table entries, while the copy must still hold the text, (3, 4) and "kept". Parameter 3 was not
  // set, so the copy shows its default of 2.
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(b->GetPoint2(1), Point2());
  EXPECT_EQ(b->Count(2), 1);
  EXPECT_EQ(WStr(copy->GetStr(0)), L"first");
  EXPECT_EQ(copy->GetPoint2(1), Point2(3.0f, 4.0f));
  EXPECT_EQ(WStr(copy->GetStr(2, 0, 2)), L"kept");
  EXPECT_EQ(copy->GetFloat(3), 2.0f);
  copy->MaybeAutoDelete();
  b->MaybeAutoDelete();
}

TEST_F(ParamFixture, TheDummyKeepsItsValuesInAnOlderBlock) {
  auto* dummy = new DummyObject;
  ip->CreateObjectNode(dummy)->SetName(L"H");
  IParamBlock* b = dummy->GetBlock();
  ASSERT_NE(b, nullptr);
  // The block is itself the dummy's first sub-animatable.
  EXPECT_EQ(dummy->SubAnim(0), b);
  b->SetValue(DummyObject::kLength, 0, 33.0f);
  b->SetValue(DummyObject::kTint, 0, Color(1.0f, 0.0f, 0.0f));
  const std::wstring file = File(L"dummy.kvs");
  ip->SaveToFile(file.c_str());
  ip->LoadFromFile(file.c_str());
  auto* loaded = static_cast<DummyObject*>(ip->GetINodeByName(L"H")->GetObjectRef());
  EXPECT_EQ(loaded->GetBlock()->GetFloat(DummyObject::kLength), 33.0f);
  EXPECT_EQ(loaded->GetBlock()->GetColor(DummyObject::kTint), Color(1.0f, 0.0f, 0.0f));
}

} // namespace
