// The default transform controller: its value relative to and apart from a
// parent, undoable edits, copies, and its matrix in a scene file.
#include "anim/MatrixControl.h"
#include "host/objects/ChunkRoundTrip.h"
#include "undo/Hold.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Records the messages a controller sends its dependents.
class Listener : public ReferenceMaker {
public:
  // The default initialiser of target_ runs before this body, so the pointer that ReplaceReference
  // stores through SetReference is kept.
  explicit Listener(ReferenceTarget* target) { ReplaceReference(0, target); }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? target_ : nullptr; }
  void SetReference(int i, RefTargetHandle t) override {
    if (i == 0) target_ = t;
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID& part, RefMessage message, BOOL) override {
    if (message == REFMSG_CHANGE) changes.push_back(part);
    return REF_SUCCEED;
  }
  std::vector<PartID> changes;

private:
  RefTargetHandle target_ = nullptr;
};

Matrix3 Offset(float x, float y, float z) { return TransMatrix(Point3(x, y, z)); }

class MatrixControlTest : public ::testing::Test {
protected:
  // theHold is shared by all tests, so a hold left open by a failed ASSERT is cancelled level by
  // level before the undo buffer is emptied.
  void TearDown() override {
    while (theHold.NestingLevel() > 0) theHold.Cancel();
    theHold.ClearUndoBuffer();
  }
};

TEST_F(MatrixControlTest, RelativeValueComposesWithTheIncomingParent) {
  // The left factor applies first: the turn leaves the offset (1, 2, 3) alone, and the parent then
  // moves it to (11, 2, 3). Multiplied the other way round, the parent's 10 would be turned as
  // well.
  Matrix3 local = RotateZMatrix(0.5f) * Offset(1, 2, 3);
  MatrixControl ctrl(local);
  const Matrix3 parent = Offset(10, 0, 0);

  Matrix3 value = parent;
  Interval valid = FOREVER;
  ctrl.GetValue(0, &value, valid, CTRL_RELATIVE);
  EXPECT_EQ(value, local * parent);
  EXPECT_EQ(valid, FOREVER);

  // Refilled with the parent, so the absolute form has to overwrite what comes in and not multiply
  // onto it.
  value = parent;
  ctrl.GetValue(0, &value, valid, CTRL_ABSOLUTE);
  EXPECT_EQ(value, local);

  Matrix3 alone;
  ASSERT_TRUE(ctrl.GetLocalTMComponents(0, alone, valid));
  EXPECT_EQ(alone, local);
}

TEST_F(MatrixControlTest, AnswersTheControllerQueries) {
  MatrixControl ctrl;
  // Cast to Control* first, since a void pointer compares by bare address and a base may lie at
  // another address than the whole object.
  EXPECT_EQ(ctrl.GetInterface(I_CONTROL), static_cast<void*>(static_cast<Control*>(&ctrl)));
  EXPECT_EQ(ctrl.GetInterface(I_CONTROL + 1), nullptr);
  EXPECT_EQ(ctrl.SuperClassID(), CTRL_MATRIX3_CLASS_ID);
  EXPECT_TRUE(ctrl.IsReplaceable());
  EXPECT_TRUE(ctrl.IsLeaf());
  EXPECT_EQ(ctrl.GetPositionController(), nullptr);
  EXPECT_FALSE(ctrl.SetRotationController(&ctrl));
}

TEST_F(MatrixControlTest, SetValueTellsDependentsAndUndoes) {
  auto* ctrl = new MatrixControl(Offset(1, 0, 0));
  Listener listener(ctrl);

  theHold.Begin();
  Matrix3 next = Offset(5, 0, 0);
  ctrl->SetValue(0, &next, 1, CTRL_ABSOLUTE);
  Matrix3 more = Offset(0, 1, 0);
  ctrl->SetValue(0, &more, 1, CTRL_RELATIVE);
  // One Accept closes both edits into a single entry, so one Undo goes from (5, 1, 0) straight
  // back to (1, 0, 0), not to (5, 0, 0).
  theHold.Accept(L"Move");

  EXPECT_EQ(ctrl->GetLocalTM(), Offset(5, 1, 0));
  EXPECT_EQ(listener.changes, (std::vector<PartID>{PART_TM, PART_TM}));

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(ctrl->GetLocalTM(), Offset(1, 0, 0));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(ctrl->GetLocalTM(), Offset(5, 1, 0));

  // The same value again is no change: no message, no record.
  listener.changes.clear();
  theHold.Begin();
  Matrix3 same = ctrl->GetLocalTM();
  ctrl->SetValue(0, &same);
  theHold.Accept(L"Nothing");
  EXPECT_TRUE(listener.changes.empty());
  // Move is still the newest entry, so accepting the empty hold added none.
  EXPECT_EQ(theHold.UndoName(), MSTR(L"Move"));
  // Dropped while the listener is still whole: a base destructor could no longer reach its
  // GetReference and SetReference overrides.
  listener.DeleteAllRefsFromMe();
}

TEST_F(MatrixControlTest, CloneAndCopyTakeTheMatrix) {
  MatrixControl ctrl(Offset(3, 4, 5));
  DefaultRemapDir remap;
  auto* clone = static_cast<MatrixControl*>(ctrl.Clone(remap));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetLocalTM(), ctrl.GetLocalTM());

  MatrixControl other;
  other.Copy(clone);
  EXPECT_EQ(other.GetLocalTM(), Offset(3, 4, 5));
  clone->DeleteThis();
}

TEST_F(MatrixControlTest, MatrixSurvivesSaveAndLoadBitForBit) {
  Matrix3 local = RotateZMatrix(1.25f) * ScaleMatrix(Point3(2.0f, 3.0f, 4.0f)) * Offset(-1.5f, 7, 0.125f);
  local.flags = 0xA5A50000u; // whatever the flags word holds comes back
  MatrixControl saved(local);
  const std::vector<BYTE> bytes = SaveChunks(saved);

  MatrixControl loaded;
  ASSERT_EQ(LoadChunks(loaded, bytes), IO_OK);
  // Compares raw bytes, so the flags word counts and 0 differs from -0, which a float comparison
  // would call equal.
  EXPECT_EQ(std::memcmp(&loaded.GetLocalTM(), &local, sizeof(Matrix3)), 0);
}

TEST_F(MatrixControlTest, ShortMatrixChunkIsAReadError) {
  MatrixControl loaded(Offset(1, 1, 1));
  // Forty bytes make ten floats, short of the twelve that the matrix's four rows need.
  EXPECT_EQ(LoadChunks(loaded, OneChunk(0x0100, std::vector<BYTE>(40, 0))), IO_ERROR);
  // The failed read leaves the old matrix whole, not partly zeroed.
  EXPECT_EQ(loaded.GetLocalTM(), Offset(1, 1, 1));
  // Chunks of other ids are skipped.
  EXPECT_EQ(LoadChunks(loaded, OneChunk(0x0777, std::vector<BYTE>(8, 1))), IO_OK);
  EXPECT_EQ(loaded.GetLocalTM(), Offset(1, 1, 1));
}

} // namespace
