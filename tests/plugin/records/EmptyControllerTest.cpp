// The placeholder transform controller: its fixed matrix in a node hierarchy,
// its chunk, its clone and its answers to the host's controller queries.
#include "records/EmptyController.h"

#include "anim/MatrixControl.h"
#include "io/ChunkWriter.h"
#include "io/SceneLoad.h"
#include "io/SceneSave.h"
#include "objects/BoxObject.h"
#include "scene/INode.h"
#include "scene/Interface.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace {

// Pins down a controller that holds one fixed matrix: a node multiplies it in front of the
// parent's transform, and setters, copying and world-transform writes leave it unchanged. The
// chunk tests save it into bytes in memory and load those back, covering the layout, a foreign id,
// cut-off content and no content. Stored matrices are compared bit by bit, because a NaN never
// equals itself and -0.0 equals 0.0; node transforms are compared with a tolerance, as they may
// pass through further arithmetic.
bool SameBits(const Matrix3& a, const Matrix3& b) { return std::memcmp(&a, &b, sizeof(Matrix3)) == 0; }

// A transform with rotation, scale and translation, so that a wrong order of
// multiplication shows.
Matrix3 SomeLocal() {
  Matrix3 m = RotateZMatrix(0.5f);
  m.Scale(Point3(2.0f, 1.0f, 3.0f));
  // Set last, so the translation row is exactly (1, -2, 4) whatever the scaling did before.
  m.SetTrans(Point3(1.0f, -2.0f, 4.0f));
  return m;
}

// Two rotations about Z alone would commute; this translation and the uneven scale of SomeLocal
// make m * p differ from p * m.
Matrix3 SomeParent() {
  Matrix3 p = RotateZMatrix(-1.25f);
  p.SetTrans(Point3(10.0f, 20.0f, -5.0f));
  return p;
}

// Odd bits: a negative zero, a NaN with a payload, a denormal and flags that
// no arithmetic would produce; a save and load must keep them all.
Matrix3 OddBits() {
  Matrix3 m = SomeLocal();
  m.m[0][1] = -0.0f;
  // The bit pattern is set directly, because a conversion from a number could not choose the
  // payload of a NaN.
  m.m[1][2] = std::bit_cast<float>(0x7FC01234u);
  m.m[2][0] = std::numeric_limits<float>::denorm_min();
  m.flags = 0xA5000003u;
  return m;
}

// Compares the twelve matrix values only; the flags are left out.
void ExpectNear(const Matrix3& a, const Matrix3& b) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-4f) << "row " << r << " col " << c;
}

class EmptyControllerInScene : public ::testing::Test {
protected:
  // Nodes live in the one scene behind the interface, so they are cleared here and the next test
  // starts without them.
  void TearDown() override { GetCOREInterface()->ResetScene(); }

  // Works through the node's default controller, which accepts a value. A node with an
  // EmptyController cannot be placed this way and gets its matrix through the constructor.
  INode* NodeAt(const Matrix3& world) {
    INode* node = GetCOREInterface()->CreateObjectNode(new BoxObject());
    node->SetNodeTM(0, world);
    return node;
  }
};

TEST_F(EmptyControllerInScene, WorldTransformIsFixedMatrixTimesParentAndSurvivesReparenting) {
  const Matrix3 m = SomeLocal();
  const Matrix3 p = SomeParent();
  INode* parent = NodeAt(p);
  INode* child = GetCOREInterface()->CreateObjectNode(new BoxObject());
  child->SetTMController(new EmptyController(m));

  // The 1 asks to keep the child's world transform, which would take a new local matrix. The
  // controller accepts none, so m stays and the world transform becomes m * p.
  parent->AttachChild(child, 1);
  ExpectNear(child->GetNodeTM(0), m * p);

  // Moving it under another parent keeps the local transform, not the world one.
  const Matrix3 q = TransMatrix(Point3(-3.0f, 7.0f, 1.0f)) * RotateZMatrix(2.0f);
  INode* other = NodeAt(q);
  other->AttachChild(child, 1);
  ExpectNear(child->GetNodeTM(0), m * q);

  child->Detach(0, 1);
  ExpectNear(child->GetNodeTM(0), m);
  Matrix3 local;
  Interval valid = FOREVER;
  // Asks the controller itself, so the local matrix is seen apart from what the node composes.
  ASSERT_TRUE(child->GetTMController()->GetLocalTMComponents(0, local, valid));
  ExpectNear(local, m);

  // Setting a world transform changes nothing either.
  child->SetNodeTM(0, TransMatrix(Point3(100.0f, 0.0f, 0.0f)));
  ExpectNear(child->GetNodeTM(0), m);
}

TEST(EmptyController, GetValueComposesOnlyWhenRelativeAndLeavesValidityAlone) {
  EmptyController ctrl(SomeLocal());
  const Matrix3 p = SomeParent();

  // The buffer is input and output at once: it enters holding the parent's matrix and leaves
  // holding the product.
  Matrix3 relative = p;
  // A bounded interval shows a change in either direction; FOREVER could not show a widening.
  Interval valid(10, 20);
  ctrl.GetValue(0, &relative, valid, CTRL_RELATIVE);
  // The bits agree only if the controller multiplies in this same order, flags included.
  EXPECT_TRUE(SameBits(relative, SomeLocal() * p));
  EXPECT_EQ(valid, Interval(10, 20));

  Matrix3 absolute = p;
  // In absolute mode the parent's matrix in the buffer is overwritten, not multiplied.
  ctrl.GetValue(0, &absolute, valid, CTRL_ABSOLUTE);
  EXPECT_TRUE(SameBits(absolute, SomeLocal()));
}

TEST(EmptyController, CloneHasTheSameBitsAndNeitherTakesAValue) {
  EmptyController original(OddBits());
  DefaultRemapDir remap;
  auto* copy = static_cast<EmptyController*>(original.Clone(remap));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ClassID(), EMPTY_CONTROLLER_CLASS_ID);
  EXPECT_TRUE(SameBits(copy->GetMatrix(), OddBits()));

  Matrix3 other = TransMatrix(Point3(5.0f, 5.0f, 5.0f));
  // The absolute and the relative form are each tried on one of the two objects, then Copy from a
  // controller that holds a different matrix.
  original.SetValue(0, &other, 1, CTRL_ABSOLUTE);
  copy->SetValue(0, &other, 1, CTRL_RELATIVE);
  MatrixControl source(other);
  copy->Copy(&source);
  EXPECT_TRUE(SameBits(original.GetMatrix(), OddBits()));
  EXPECT_TRUE(SameBits(copy->GetMatrix(), OddBits()));
  // Only the clone is deleted; the original lives on the stack.
  copy->DeleteThis();
}

TEST(EmptyController, AnswersTheControllerQueries) {
  EmptyController ctrl;
  EXPECT_TRUE(SameBits(ctrl.GetMatrix(), Matrix3()));
  EXPECT_EQ(ctrl.SuperClassID(), CTRL_MATRIX3_CLASS_ID);
  // The expected address is taken through the Control base, since a base part may lie at another
  // address than the whole object and void* comparison would see the difference.
  EXPECT_EQ(ctrl.GetInterface(I_CONTROL), static_cast<void*>(static_cast<Control*>(&ctrl)));
  EXPECT_EQ(ctrl.IsLeaf(), TRUE);
  EXPECT_EQ(ctrl.IsKeyable(), 0);
  EXPECT_EQ(ctrl.IsReplaceable(), TRUE);
  EXPECT_EQ(ctrl.InheritsParentTransform(), TRUE);
  EXPECT_EQ(ctrl.CanCopyAnim(), FALSE);
  EXPECT_EQ(ctrl.NumSubs(), 0);
  // With a count of 0, index 0 is already out of range and must still get an answer.
  EXPECT_EQ(ctrl.SubAnim(0), nullptr);
  EXPECT_EQ(ctrl.SubAnimName(0), MSTR(L""));
  EXPECT_EQ(ctrl.NumRefs(), 0);
  EXPECT_EQ(ctrl.GetReference(0), nullptr);
  EXPECT_EQ(ctrl.GetPositionController(), nullptr);
  EXPECT_EQ(ctrl.GetRotationController(), nullptr);
  EXPECT_EQ(ctrl.GetScaleController(), nullptr);
  // A usable controller is offered, so FALSE means that the setter refuses it and not that the
  // argument was null.
  MatrixControl sub;
  EXPECT_EQ(ctrl.SetPositionController(&sub), FALSE);
  EXPECT_EQ(ctrl.SetRotationController(&sub), FALSE);
  EXPECT_EQ(ctrl.SetScaleController(&sub), FALSE);
}

// Chunks written through the scene writer's object stream, read back through
// the scene reader's.
class EmptyControllerChunks : public ::testing::Test {
protected:
  // Gives the whole chunk, header included. The checks are EXPECT and not ASSERT because a fatal
  // check returns without a value, which a function with a result cannot do.
  std::vector<BYTE> SaveBytes(EmptyController& ctrl) {
    ChunkWriter writer;
    SavedObjectIds ids;
    SceneSave save(writer, ids, L"test.kvs");
    EXPECT_EQ(ctrl.Save(&save), IO_OK);
    EXPECT_EQ(save.FinishObject(), L"");
    return writer.Bytes();
  }

  // The reader gets a view of the bytes, not a copy, so they must stay alive and unchanged during
  // the call.
  IOResult LoadBytes(EmptyController& ctrl, const std::vector<BYTE>& bytes) {
    SceneLoad load(std::span<const BYTE>(bytes), 0, fileName_, postLoad_);
    return ctrl.Load(&load);
  }

  // Wraps chosen content in a chunk of any id, which gives the load tests input that Save would
  // not write. BeginChunk and EndChunk must enclose the content.
  static std::vector<BYTE> Chunk(USHORT id, std::span<const BYTE> content) {
    ChunkWriter writer;
    writer.BeginChunk(id);
    writer.Write(content.data(), content.size());
    writer.EndChunk();
    return writer.Bytes();
  }

  std::wstring fileName_ = L"test.kvs";
  std::vector<std::function<void()>> postLoad_;
};

TEST_F(EmptyControllerChunks, SavesChunkZeroAsTwelveLittleEndianFloatsThenFlags) {
  EmptyController ctrl(OddBits());
  const std::vector<BYTE> bytes = SaveBytes(ctrl);
  // Four rows of three floats take 48 bytes and the flags 4, which makes 52 after the header.
  ASSERT_EQ(bytes.size(), ChunkFormat::kHeaderSize + 52);

  ChunkReader reader{std::span<const BYTE>(bytes)};
  ASSERT_EQ(reader.OpenChunk(), IO_OK);
  EXPECT_EQ(reader.CurChunkID(), 0);
  EXPECT_EQ(reader.CurChunkLength(), 52u);
  const Matrix3 m = OddBits();
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) {
      ULONG word = 0;
      // Read as an integer word, since a float comparison would fail on the NaN in row 1 and would
      // accept 0.0 for the -0.0 in row 0.
      ASSERT_EQ(reader.GetU32(word), IO_OK);
      EXPECT_EQ(word, std::bit_cast<ULONG>(m.m[r][c])) << "row " << r << " col " << c;
    }
  }
  ULONG flags = 0;
  ASSERT_EQ(reader.GetU32(flags), IO_OK);
  EXPECT_EQ(flags, 0xA5000003u);
}

TEST_F(EmptyControllerChunks, LoadKeepsEveryBitAndReadsAChunkOfAnyId) {
  EmptyController saved(OddBits());
  std::vector<BYTE> bytes = SaveBytes(saved);

  EmptyController loaded;
  ASSERT_EQ(LoadBytes(loaded, bytes), IO_OK);
  EXPECT_TRUE(SameBits(loaded.GetMatrix(), OddBits()));

  // The id is not checked: the first chunk is the matrix.
  const std::vector<BYTE> renumbered = Chunk(0x1234, std::span<const BYTE>(bytes).subspan(ChunkFormat::kHeaderSize));
  EmptyController again;
  ASSERT_EQ(LoadBytes(again, renumbered), IO_OK);
  EXPECT_TRUE(SameBits(again.GetMatrix(), OddBits()));
}

TEST_F(EmptyControllerChunks, ShortChunkAnswersReadErrorAndKeepsWhatWasRead) {
  EmptyController saved(OddBits());
  const std::vector<BYTE> full = SaveBytes(saved);
  // The first row only (12 bytes).
  const std::vector<BYTE> shortChunk = Chunk(0, std::span<const BYTE>(full).subspan(ChunkFormat::kHeaderSize, 12));

  EmptyController loaded;
  // Twelve bytes feed three floats, so the fourth read fails. The error does not roll back the row
  // already stored.
  EXPECT_EQ(LoadBytes(loaded, shortChunk), IO_ERROR);
  Matrix3 expected; // identity beyond the bytes that were there
  expected.SetRow(0, OddBits().GetRow(0));
  // The flags word comes last in the chunk and was not reached, so the loaded matrix keeps the
  // identity flag of its construction although row 0 has changed. Setting it here also undoes
  // whatever SetRow did to the flags.
  expected.flags = MAT_IDENT;
  EXPECT_TRUE(SameBits(loaded.GetMatrix(), expected));
}

TEST_F(EmptyControllerChunks, NoChunkAnswersTheOpeningResult) {
  EmptyController loaded;
  const std::vector<BYTE> none;
  // With no data there is no chunk to open, and that result is passed on; IO_ERROR is the answer
  // for a chunk that opens but ends too soon.
  EXPECT_EQ(LoadBytes(loaded, none), IO_END);
  EXPECT_TRUE(SameBits(loaded.GetMatrix(), Matrix3()));
}

} // namespace
