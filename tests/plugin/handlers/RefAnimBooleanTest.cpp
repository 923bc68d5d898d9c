// The Boolean record: the operands it counts on either Boolean, the edits
// that mark it Modified at once (an operand switched off, a solo operand,
// an operand added), and a rename, which only Collect finds.
#include "plugin/handlers/ObjectKindFixture.h"

#include "handlers/objects/RefAnimBoolean.h"
#include "objects/BooleanObject.h"
#include "objects/BoxObject.h"
#include "objects/CircleShape.h"

#include <functional>

namespace {

using RefAnimBooleanTest = ObjectKindFixture;

// Builds a Boolean of either kind with one operand per name. The Boolean's super class decides the
// operand type: a shape Boolean gets circles, any other gets boxes. Operands are added in the
// order of the names, so for {"Left", "Right"} index 0 is Left and index 1 is Right.
template <class Kind>
Kind* WithOperands(std::initializer_list<const wchar_t*> names) {
  auto* boolean = new Kind;
  for (const wchar_t* name : names) {
    Object* operand = boolean->SuperClassID() == SHAPE_CLASS_ID ? static_cast<Object*>(new CircleShape)
                                                                : static_cast<Object*>(new BoxObject);
    boolean->Operands().Add(operand, MSTR(name));
  }
  return boolean;
}

TEST_F(RefAnimBooleanTest, OperandsAreCountedFromTheSubAnimatablesOfEitherBoolean) {
  auto* geom = WithOperands<GeomBoolean>({L"Left", L"Right"});
  geom->Operands().SetOff(1, TRUE);
  geom->Operands().SetSolo(0);
  // Two operands give five sub-animatables here, and the shape Boolean below also has five with a
  // single operand. The operand count therefore cannot be taken from NumSubs alone.
  ASSERT_EQ(geom->NumSubs(), 5);
  auto* record = Bind<RefAnimBoolean>(geom);
  EXPECT_EQ(record->KeptOperandCount(), 2);
  // A state of 1 means active, so switching off operand 1 reads back as {1, 0}.
  EXPECT_EQ(record->KeptActiveStates(), (std::vector<int>{1, 0}));
  EXPECT_EQ(record->KeptSoloIndex(), 0);
  MSTR info;
  const std::string text = WStr(record->GetInfo(info).data()).ToUTF8();
  EXPECT_NE(text.find("\nOperands: Left ("), std::string::npos);
  EXPECT_NE(text.find("\nActive States: 1, 0, \nSolo Index: 0"), std::string::npos);

  auto* shape = WithOperands<ShapeBoolean>({L"Ring"});
  ASSERT_EQ(shape->NumSubs(), 5);
  auto* shapeRecord = Bind<RefAnimBoolean>(shape);
  EXPECT_EQ(shapeRecord->KeptOperandCount(), 1);
  // No operand was made solo, which the record keeps as -1 because 0 is a valid index.
  EXPECT_EQ(shapeRecord->KeptSoloIndex(), -1);
}

TEST_F(RefAnimBooleanTest, StatesSoloAndOperandsMarkAtOnceARenameOnlyAtCollect) {
  const struct {
    const char* what;
    std::function<void(BooleanOperands&)> edit;
    bool atOnce;
  } rows[] = {
      {"operand switched off", [](BooleanOperands& ops) { ops.SetOff(0, TRUE); }, true},
      {"solo operand", [](BooleanOperands& ops) { ops.SetSolo(1); }, true},
      {"operand added", [](BooleanOperands& ops) { ops.Add(new BoxObject, MSTR(L"Third")); }, true},
      {"operand renamed", [](BooleanOperands& ops) { ops.SetName(1, MSTR(L"Hole")); }, false},
  };
  // Each row gets a new Boolean and a new record, so a Modified flag left by one edit cannot hide
  // a miss in the next.
  for (const bool shape : {false, true}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.what) + (shape ? " (shape Boolean)" : " (geometry Boolean)"));
      BooleanOperands* ops = nullptr;
      RefAnimBoolean* record = nullptr;
      if (shape) {
        auto* b = WithOperands<ShapeBoolean>({L"Left", L"Right"});
        ops = &b->Operands();
        record = Bind<RefAnimBoolean>(b);
      } else {
        auto* b = WithOperands<GeomBoolean>({L"Left", L"Right"});
        ops = &b->Operands();
        record = Bind<RefAnimBoolean>(b);
      }
      Undoable([&] { row.edit(*ops); });
      // The flag is read before Collect runs, which separates edits noticed as they happen from
      // the rename.
      EXPECT_EQ(record->TestFlag(RefAnim::Modified) != 0, row.atOnce);
      Collect(record);
      EXPECT_TRUE(record->TestFlag(RefAnim::Modified));
      // After the "operand added" row the Boolean holds three operands, yet the record still
      // reports two: Collect compares against the kept state and does not refresh it.
      EXPECT_EQ(record->KeptOperandCount(), 2) << "detection keeps what was read";
    }
  }
}

} // namespace
