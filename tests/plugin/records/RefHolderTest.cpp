// RefHolder: keeping objects alive that nothing else references, growing and
// shrinking (with undo), saving and loading through a scene file on disk,
// cloning, and its script mixin.
#include "records/RefHolder.h"

#include "entry/PluginEntry.h"
#include "host/support/TestFolder.h"
#include "io/ChunkWriter.h"
#include "io/SceneLoad.h"
#include "objects/BoxObject.h"
#include "plugins/ClassDirectory.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "undo/Hold.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <span>
#include <string>

namespace {

// Registers just the holder's class, unlike the record tests, which attach them all. Most tests
// keep the holder on the stack, so its end releases the slots without any help from the scene.
class RefHolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Does by hand what Windows does when it loads a plug-in. With a null name GetModuleHandleW
    // answers the running executable, so that is the module handed over.
    DllMain(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH, nullptr);
    std::wstring whyNot;
    ClassDesc* cd = GetRefHolderDesc();
    // The class directory outlives a single test, so the class is added only when an earlier test
    // has not already done so.
    if (!GetClassDirectory().FindClass(cd->SuperClassID(), cd->ClassID())) {
      ASSERT_TRUE(GetClassDirectory().AddClass(cd, whyNot)) << WStr(whyNot).ToUTF8();
    }
    GetCOREInterface()->ResetScene();
    theHold.ClearUndoBuffer();
  }
  void TearDown() override {
    GetCOREInterface()->ResetScene();
    // Undo records keep released objects alive, so clearing the buffer last lets go of whatever a
    // test left in it.
    theHold.ClearUndoBuffer();
  }

  // A box that only the holder references, and its handle to tell whether it
  // still lives.
  static AnimHandle Hold(RefHolder& holder, int slot) {
    // The slot number is stored as the box's z size, so a box loaded from a file can still be
    // matched to its slot: slot 7 gives z = 7.
    auto* box = new BoxObject(Point3(1.0f, 2.0f, float(slot)));
    EXPECT_EQ(holder.ReplaceReference(slot, box), REF_SUCCEED);
    // A handle can still be asked about after the object is gone, which a pointer cannot.
    return Animatable::GetHandleByAnim(box);
  }
  static bool Alive(AnimHandle h) { return Animatable::GetAnimByHandle(h) != nullptr; }
};

TEST_F(RefHolderTest, SlotsOutsideTheTableAreNullAndIgnored) {
  RefHolder holder(2);
  EXPECT_EQ(holder.NumRefs(), 2);
  auto* box = new BoxObject;
  holder.SetReference(2, box); // ignored: no such slot
  EXPECT_EQ(holder.GetReference(2), nullptr);
  EXPECT_EQ(holder.GetReference(-1), nullptr);
  // SetReference ignores a bad slot silently, while ReplaceReference reports it. Neither takes the
  // box, so the test deletes it.
  EXPECT_EQ(holder.ReplaceReference(2, box), REF_FAIL);
  box->DeleteThis();
}

TEST_F(RefHolderTest, GrowingKeepsFilledSlotsAndAddsNullOnes) {
  RefHolder holder(2);
  const AnimHandle a = Hold(holder, 0);
  const AnimHandle b = Hold(holder, 1);
  holder.SetNumRefs(5);
  ASSERT_EQ(holder.NumRefs(), 5);
  EXPECT_EQ(Animatable::GetHandleByAnim(holder.GetReference(0)), a);
  EXPECT_EQ(Animatable::GetHandleByAnim(holder.GetReference(1)), b);
  for (int i = 2; i < 5; ++i) EXPECT_EQ(holder.GetReference(i), nullptr) << i;
}

TEST_F(RefHolderTest, KeepsObjectsAliveAndLetsThemGoWhenItShrinksOrDies) {
  AnimHandle kept = 0, dropped = 0;
  {
    // The inner block ends the holder's life while kept can still be checked outside it.
    RefHolder holder(3);
    kept = Hold(holder, 0);
    dropped = Hold(holder, 2);
    // No hold is open, so the box in slot 2 loses its last reference and is freed at once.
    // ShrinkingAndGrowingAreUndoneAndRedone shows the other case.
    holder.SetNumRefs(1);
    EXPECT_EQ(holder.NumRefs(), 1);
    EXPECT_FALSE(Alive(dropped)) << "a released slot must not keep its object";
    EXPECT_TRUE(Alive(kept));
    auto* box = static_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(kept));
    // Exactly one dependent: resizing must neither register the holder twice for a slot that stays
    // nor drop its registration.
    EXPECT_EQ(box->Dependents().size(), 1u);
  }
  EXPECT_FALSE(Alive(kept)) << "deleting the holder releases every slot";
}

TEST_F(RefHolderTest, ShrinkingAndGrowingAreUndoneAndRedone) {
  RefHolder holder(3);
  const AnimHandle a = Hold(holder, 0);
  const AnimHandle b = Hold(holder, 1);
  const AnimHandle c = Hold(holder, 2);

  theHold.Begin();
  // Slots 1 and 2 go, but their boxes pass into the undo record. Undo must bring back these same
  // objects, not copies, which the handles prove.
  holder.SetNumRefs(1);
  theHold.Accept(L"Shrink");
  EXPECT_EQ(holder.NumRefs(), 1);
  EXPECT_TRUE(Alive(b)) << "the undo record keeps the released objects";
  ASSERT_TRUE(theHold.Undo());
  ASSERT_EQ(holder.NumRefs(), 3);
  EXPECT_EQ(Animatable::GetHandleByAnim(holder.GetReference(0)), a);
  EXPECT_EQ(Animatable::GetHandleByAnim(holder.GetReference(1)), b);
  EXPECT_EQ(Animatable::GetHandleByAnim(holder.GetReference(2)), c);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(holder.NumRefs(), 1);
  EXPECT_EQ(holder.GetReference(1), nullptr);

  theHold.Begin();
  // Growing from 1 to 4 is a step of its own, and undoing it goes back to 1, not to the 3 slots of
  // the start.
  holder.SetNumRefs(4);
  theHold.Accept(L"Grow");
  EXPECT_EQ(holder.NumRefs(), 4);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(holder.NumRefs(), 1);
  EXPECT_EQ(Animatable::GetHandleByAnim(holder.GetReference(0)), a);

  // The buffer had the last references to b and c; a is still in slot 0 and stays.
  theHold.ClearUndoBuffer();
  EXPECT_FALSE(Alive(b));
  EXPECT_FALSE(Alive(c));
  EXPECT_TRUE(Alive(a));
}

TEST_F(RefHolderTest, SavedHolderLoadsBackWithItsSlots) {
  const auto dir = TestFolder() / "kv_refholder_save";
  // Clears what an interrupted earlier run may have left behind.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::wstring file = (dir / "holder.max").wstring();

  Interface* ip = GetCOREInterface();
  auto* holder = new RefHolder(24);
  // First, last and one middle slot are filled, so the file has to preserve the gaps as well as
  // the objects.
  for (int slot : {0, 7, 23}) Hold(*holder, slot);
  INode* node = ip->CreateObjectNode(holder);
  node->SetName(L"Holder");
  ip->SaveToFile(file.c_str());
  // Emptied before loading, so the node found below can only come from the file.
  ip->ResetScene();
  ip->LoadFromFile(file.c_str());

  INode* loaded = ip->GetINodeByName(L"Holder");
  ASSERT_NE(loaded, nullptr);
  auto* back = dynamic_cast<RefHolder*>(loaded->GetObjectRef());
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->NumRefs(), 24);
  for (int i = 0; i < 24; ++i) {
    auto* box = dynamic_cast<BoxObject*>(back->GetReference(i));
    if (i == 0 || i == 7 || i == 23) {
      ASSERT_NE(box, nullptr) << i;
      EXPECT_EQ(box->GetSize().z, float(i));
    } else {
      EXPECT_EQ(back->GetReference(i), nullptr) << i;
    }
  }
  ip->ResetScene();
  std::filesystem::remove_all(dir);
}

TEST_F(RefHolderTest, CloneSharesTheCloneOfATargetHeldTwice) {
  RefHolder holder(3);
  auto* box = new BoxObject;
  holder.ReplaceReference(0, box);
  // The same box in two slots: a clone made slot by slot would split it into two.
  holder.ReplaceReference(2, box);
  ReferenceTarget* copy = nullptr;
  {
    DefaultRemapDir remap;
    // The remap remembers what it has already cloned, so slot 2 gets the clone made for slot 0. It
    // ends with this block, and the clone must hold up without it.
    copy = holder.Clone(remap);
  }
  auto* clone = dynamic_cast<RefHolder*>(copy);
  ASSERT_NE(clone, nullptr);
  ASSERT_EQ(clone->NumRefs(), 3);
  ASSERT_NE(clone->GetReference(0), nullptr);
  EXPECT_NE(clone->GetReference(0), box);
  EXPECT_EQ(clone->GetReference(0), clone->GetReference(2));
  EXPECT_EQ(clone->GetReference(1), nullptr);
  // No one references the clone, so it is deleted by hand; the source holder is a local.
  clone->DeleteThis();
}

TEST_F(RefHolderTest, MixinSizesTheTableAndRefusesBadCalls) {
  RefHolder holder(2);
  const AnimHandle a = Hold(holder, 0);
  const AnimHandle b = Hold(holder, 1);
  auto* fpi = dynamic_cast<FPInterface*>(holder.GetInterface(REFHOLDER_INTERFACE_ID));
  ASSERT_NE(fpi, nullptr);
  EXPECT_EQ(fpi->GetDesc(), GetRefHolderInterfaceDesc());
  EXPECT_EQ(holder.GetInterface(Interface_ID(0x9663DFA6, 0x4F273894)), nullptr);

  FPParams one{FPValue(TYPE_INT, 1)};
  // The script call has the same effect as SetNumRefs: going from 2 slots to 1 frees the box in
  // slot 1.
  EXPECT_EQ(fpi->Invoke(RefHolderInterface::kSetNumRefs, &one), FPS_OK);
  EXPECT_EQ(holder.NumRefs(), 1);
  EXPECT_TRUE(Alive(a));
  EXPECT_FALSE(Alive(b));

  try {
    fpi->Invoke(RefHolderInterface::kSetNumRefs);
    ADD_FAILURE() << "a missing argument must raise";
  } catch (const MAXException& e) {
    EXPECT_EQ(e.ErrorMessage(), L"Argument index out of bounds, passed into a MaxSDK::Array::at()");
  }
  FPParams negative{FPValue(TYPE_INT, -3)};
  try {
    fpi->Invoke(RefHolderInterface::kSetNumRefs, &negative);
    ADD_FAILURE() << "a negative count must raise";
  } catch (const MAXException& e) {
    EXPECT_EQ(e.ErrorMessage(), L"SetNumRefs: NumRefs must be 0 or more, got -3");
  }
  // The refused calls must leave the table as it was, so the check of the count has to come before
  // any resizing.
  EXPECT_EQ(holder.NumRefs(), 1);
  EXPECT_TRUE(Alive(a));
  EXPECT_EQ(fpi->Invoke(1, &one), FPS_NO_SUCH_FUNCTION);
}

// A damaged slot count fails the load instead of sizing the table from it.
TEST_F(RefHolderTest, DamagedSlotCountsFailTheLoad) {
  // Tries both sides of the limit: kMaxLoadedSlots itself still loads, one more is refused.
  for (int count : {-1, RefHolder::kMaxLoadedSlots + 1, 0x7FFFFFFF, RefHolder::kMaxLoadedSlots}) {
    ChunkWriter w;
    w.BeginChunk(0);
    w.PutI32(count);
    w.EndChunk();
    std::vector<std::function<void()>> postLoad;
    const std::wstring name = L"memory";
    SceneLoad load(std::span<const BYTE>(w.Bytes().data(), w.Bytes().size()), 0, name, postLoad);
    RefHolder holder;
    const bool fits = count >= 0 && count <= RefHolder::kMaxLoadedSlots;
    EXPECT_EQ(holder.Load(&load), fits ? IO_OK : IO_ERROR) << count;
    // A refused count leaves the new holder without slots, while an accepted one sizes the table
    // in full.
    EXPECT_EQ(holder.NumRefs(), fits ? count : 0) << count;
  }
}

} // namespace
