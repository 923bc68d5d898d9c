// The scene material library (entries, messages, undo, a dependent that
// empties it from its handler) and materials in scene files: shared
// instances survive a save, an open and a merge, and the library follows
// the opened scene.
#include "MtlFixture.h"
#include "mtl/BitmapTex.h"
#include "mtl/MultiMtl.h"
#include "mtl/StdMtl.h"
#include "notify/Notify.h"

#include <functional>
#include <utility>

namespace {

// Empties the library whenever the library reports a change, as the
// reference helper does while it holds the library during a merge.
class LibraryEmptier : public MessageLog {
public:
  explicit LibraryEmptier(MtlBaseLib* lib) : MessageLog(lib), lib_(lib) {}
  RefResult NotifyRefChanged(const Interval& iv, RefTargetHandle h, PartID& part, RefMessage message,
                             BOOL propagate) override {
    MessageLog::NotifyRefChanged(iv, h, part, message, propagate);
    if (h == lib_ && message == REFMSG_SUBANIM_STRUCTURE_CHANGED) lib_->SetCount(0);
    return REF_STOP;
  }

private:
  MtlBaseLib* lib_;
};

StdMtl* Named(const MCHAR* name) {
  auto* mtl = new StdMtl();
  mtl->SetName(name);
  return mtl;
}

// A material that notes its name in heard when a maker stops depending on
// it, then runs onLeft (which may change the library or delete materials).
class NotedMtl : public StdMtl {
public:
  NotedMtl(const MCHAR* name, std::vector<MSTR>& heard) : heard_(heard) { SetName(name); }
  RefResult NotifyRefChanged(const Interval& iv, RefTargetHandle h, PartID& part, RefMessage message,
                             BOOL propagate) override {
    if (message == REFMSG_REF_DELETED) {
      heard_.push_back(GetName());
      if (onLeft) std::exchange(onLeft, nullptr)();
    }
    return StdMtl::NotifyRefChanged(iv, h, part, message, propagate);
  }

  std::function<void()> onLeft;

private:
  std::vector<MSTR>& heard_;
};

TEST_F(MtlTest, LibraryChangesAreToldOnceAndOnlyWhenSomethingChanged) {
  MessageLog log(lib);
  auto* wood = Named(L"Wood");
  auto* steel = Named(L"Steel");
  auto* glass = Named(L"Glass");
  const AnimHandle woodHandle = H(wood);
  const AnimHandle steelHandle = H(steel);

  EXPECT_EQ(lib->Add(wood), 0);
  EXPECT_EQ(lib->Add(steel), 1);
  EXPECT_EQ(log.Count(REFMSG_SUBANIM_STRUCTURE_CHANGED), 2);
  EXPECT_EQ(lib->Add(wood), 0) << "a material is in the library once";
  EXPECT_EQ(lib->Add(nullptr), -1);
  EXPECT_EQ(log.Count(REFMSG_SUBANIM_STRUCTURE_CHANGED), 2);

  EXPECT_EQ(lib->Count(), 2);
  EXPECT_EQ((*lib)[1], steel);
  EXPECT_EQ((*lib)[2], nullptr);
  EXPECT_EQ(lib->FindMtl(steel), 1);
  EXPECT_EQ(lib->FindMtlByName(L"Steel"), 1);
  EXPECT_EQ(lib->FindMtlByName(L"steel"), -1) << "names compare exactly";

  // A material's own changes stop at the library.
  wood->SetName(L"Oak");
  EXPECT_EQ(log.messages.size(), 2u);

  // In place: the entry keeps its position and the material it held, which
  // nothing else holds, goes.
  EXPECT_TRUE(lib->SetEntry(0, glass));
  EXPECT_EQ((*lib)[0], glass);
  EXPECT_FALSE(Alive(woodHandle));
  EXPECT_FALSE(lib->SetEntry(5, glass));
  EXPECT_EQ(log.Count(REFMSG_SUBANIM_STRUCTURE_CHANGED), 3);

  EXPECT_TRUE(lib->Remove(steel));
  EXPECT_FALSE(lib->Remove(steel));
  EXPECT_FALSE(Alive(steelHandle));
  EXPECT_EQ(lib->Count(), 1);
  lib->SetCount(4);
  EXPECT_EQ(lib->Count(), 1) << "the library does not grow by count";
  lib->SetCount(0);
  EXPECT_EQ(lib->Count(), 0);
  lib->SetCount(0);
  EXPECT_EQ(log.Count(REFMSG_SUBANIM_STRUCTURE_CHANGED), 5);
}

TEST_F(MtlTest, LibraryChangesAreUndoneAndRedoneWithTheirMessage) {
  MessageLog log(lib);
  auto* wood = Named(L"Wood");
  auto* steel = Named(L"Steel");
  INode* node = MakeNode(L"Crate");
  node->SetMtl(steel); // keeps steel alive once the library lets it go

  Undoable([&] {
    lib->Add(wood);
    lib->Add(steel);
  });
  Undoable([&] { lib->SetEntry(0, steel); });
  Undoable([&] { lib->Remove(steel); });
  EXPECT_EQ(lib->Count(), 0);
  log.Clear();

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(lib->Count(), 2);
  EXPECT_EQ((*lib)[0], steel);
  EXPECT_EQ((*lib)[1], steel);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ((*lib)[0], wood) << "the replaced material is back";
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(lib->Count(), 0);
  EXPECT_EQ(log.Count(REFMSG_SUBANIM_STRUCTURE_CHANGED), 4) << "one message per undone change";

  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(lib->Count(), 2);
  EXPECT_EQ((*lib)[0], wood);
  EXPECT_EQ((*lib)[1], steel);
  EXPECT_EQ(log.Count(REFMSG_SUBANIM_STRUCTURE_CHANGED), 6);
}

// The library answers membership from an index of its own: every way an
// entry changes (the reference system emptying or moving a slot, undo and
// redo of slots taken out) must keep the index true to the entries.
TEST_F(MtlTest, LibraryFindsItsEntriesAfterEveryWayTheyChange) {
  auto* wood = Named(L"Wood");
  auto* steel = Named(L"Steel");
  auto* glass = Named(L"Glass");
  auto* brass = Named(L"Brass");
  MakeNode(L"Crate")->SetMtl(steel); // keeps steel alive once the library lets it go
  lib->Add(wood);
  lib->Add(steel);
  lib->Add(glass);
  lib->SetEntry(0, steel);
  EXPECT_EQ(lib->FindMtl(wood), -1) << "a replaced entry is no longer found";
  EXPECT_EQ(lib->FindMtl(steel), 0) << "the first of two entries";

  // Slots the reference system changes behind the library's calls.
  brass->TransferReferences(glass, TRUE);
  EXPECT_EQ(lib->FindMtl(glass), -1);
  EXPECT_EQ(lib->FindMtl(brass), 2);
  brass->DeleteThis();
  EXPECT_EQ((*lib)[2], nullptr);
  EXPECT_FALSE(lib->Remove(brass)) << "a deleted material is no entry";
  auto* fresh = Named(L"Fresh");
  EXPECT_EQ(lib->Add(fresh), 3) << "the emptied slot is no entry, whatever takes the deleted address";

  Undoable([&] { lib->Remove(steel); });
  EXPECT_EQ(lib->FindMtl(steel), -1);
  EXPECT_EQ(lib->FindMtl(fresh), 1);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(lib->FindMtl(steel), 0) << "both entries are back";
  EXPECT_EQ(lib->FindMtl(fresh), 3);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(lib->FindMtl(steel), -1);

  Undoable([&] { lib->SetCount(0); });
  EXPECT_EQ(lib->FindMtl(fresh), -1);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(lib->FindMtl(fresh), 1) << "the entries an undone emptying brought back";
  EXPECT_EQ(lib->Add(fresh), 1) << "found, so not added twice";
  EXPECT_EQ(lib->Count(), 2);
}

TEST_F(MtlTest, AMaterialAddedUnderAFreeNameTakesTheLowestFreeNumber) {
  struct Case {
    std::vector<const MCHAR*> entries;
    const MCHAR* name;
    const MCHAR* added;
  };
  const Case cases[] = {
      {{L"Wood"}, L"Brick", L"Brick"},
      {{L"Brick"}, L"Brick", L"Brick001"},
      {{L"Brick", L"Brick001", L"Brick003"}, L"Brick", L"Brick002"},
      {{L"Brick7", L"Brick001", L"Brick002"}, L"Brick7", L"Brick003"},
      // Only numbers written as the rename writes them are taken.
      {{L"Brick", L"Brick01", L"Brick0001", L"Brick001x", L"Bricks001"}, L"Brick", L"Brick001"},
      {{L"Brick", L"Brick1000", L"Brick001", L"Brick99999999999"}, L"Brick", L"Brick002"},
      {{L"12", L"001"}, L"12", L"002"},
  };
  for (const Case& c : cases) {
    lib->SetCount(0);
    for (const MCHAR* entry : c.entries) lib->Add(Named(entry));
    auto* mtl = Named(c.name);
    EXPECT_EQ(lib->AddUnderFreeName(mtl), static_cast<int>(c.entries.size())) << c.name;
    EXPECT_EQ(mtl->GetName(), MSTR(c.added)) << c.name;
  }
}

TEST_F(MtlTest, DependentThatEmptiesTheLibraryOnEveryChangeKeepsItEmpty) {
  auto* used = Named(L"Used");
  auto* unused = Named(L"Unused");
  const AnimHandle unusedHandle = H(unused);
  MakeNode(L"Crate")->SetMtl(used);
  {
    LibraryEmptier emptier(lib);
    EXPECT_EQ(lib->Add(used), 0);
    lib->Add(unused);
    EXPECT_EQ(lib->Count(), 0);
    EXPECT_EQ(emptier.Count(REFMSG_SUBANIM_STRUCTURE_CHANGED), 4) << "each add, then each emptying";
  }
  EXPECT_FALSE(Alive(unusedHandle)) << "what only the library held went with it";
  EXPECT_EQ(lib->Add(used), 0) << "the library outlives its dependents";
}

// Emptied whole with the hold off, the library lets go of its materials in
// one pass: each is told once (the last linked first) and goes unless
// something else holds it, while handlers change the library and delete
// materials not told yet.
TEST_F(MtlTest, EmptyingTheLibraryWholeLetsGoOfEachMaterialOnce) {
  // Outlives the test: the scene's reset after it still tells steel.
  static std::vector<MSTR> heard;
  auto* wood = new NotedMtl(L"Wood", heard);
  auto* steel = new NotedMtl(L"Steel", heard);
  auto* glass = new NotedMtl(L"Glass", heard);
  auto* brick = new NotedMtl(L"Brick", heard);
  auto* fresh = Named(L"Fresh");
  const AnimHandle glassHandle = H(glass);
  const AnimHandle brickHandle = H(brick);
  MakeNode(L"Crate")->SetMtl(steel); // keeps steel alive once the library lets it go
  MakeNode(L"Shelf")->SetMtl(brick);
  lib->Add(wood);
  lib->Add(steel);
  lib->Add(brick);
  lib->Add(glass);
  lib->SetEntry(0, glass); // glass in two entries; wood goes
  auto* lateWood = new NotedMtl(L"Wood", heard);
  lib->Add(lateWood);
  const AnimHandle lateWoodHandle = H(lateWood);
  heard.clear();
  // Told first, glass adds a material and deletes brick, which its node
  // still held and which is not told yet.
  glass->onLeft = [&] {
    lib->Add(fresh);
    brick->DeleteThis();
  };
  MessageLog log(lib);

  lib->SetCount(0);
  EXPECT_EQ(heard, (std::vector<MSTR>{L"Wood", L"Glass", L"Steel"})) << "each once, the last linked first";
  EXPECT_FALSE(Alive(lateWoodHandle)) << "held by the library alone";
  EXPECT_FALSE(Alive(glassHandle)) << "held twice by the library alone";
  EXPECT_FALSE(Alive(brickHandle));
  EXPECT_FALSE(steel->IsDependent(lib));
  EXPECT_EQ(steel->Dependents().size(), 1u) << "the node keeps it";
  ASSERT_EQ(lib->Count(), 1) << "what a handler added stays";
  EXPECT_EQ((*lib)[0], fresh);
  EXPECT_EQ(lib->FindMtl(steel), -1);
  EXPECT_EQ(lib->Add(steel), 1) << "a material let go is no entry";
  EXPECT_EQ(lib->Add(fresh), 0);
  EXPECT_TRUE(fresh->IsDependent(lib) && steel->IsDependent(lib));
  EXPECT_EQ(log.Count(REFMSG_SUBANIM_STRUCTURE_CHANGED), 3) << "the emptying once, each add once";
}

TEST_F(MtlTest, SavedAndMergedScenesKeepSharedMaterialInstances) {
  auto* wood = Named(L"Wood");
  auto* map = new BitmapTex();
  map->GetParamBlock(0)->SetValue(BitmapTex::kFileName, 0, L"wood.png");
  wood->GetParamBlock(0)->SetValue(StdMtl::kDiffuseMap, 0, static_cast<ReferenceTarget*>(map));
  wood->GetParamBlock(0)->SetValue(StdMtl::kGlossiness, 0, 40.0f);
  auto* multi = new MultiMtl(FALSE, 2);
  multi->SetName(L"Mixed");
  multi->GetParamBlock(0)->SetValue(MultiMtl::kMaterialList, 0, static_cast<ReferenceTarget*>(wood), 1);
  multi->GetParamBlock(0)->SetValue(MultiMtl::kNames, 0, L"second", 1);
  MakeNode(L"A")->SetMtl(wood);
  MakeNode(L"B")->SetMtl(wood);
  MakeNode(L"C")->SetMtl(multi);
  MakeNode(L"D");
  lib->Add(Named(L"Spare")); // on no node: not saved
  ip->SaveToFile(file.c_str());

  ip->LoadFromFile(file.c_str());
  INode* a = ip->GetINodeByName(L"A");
  INode* b = ip->GetINodeByName(L"B");
  INode* c = ip->GetINodeByName(L"C");
  ASSERT_TRUE(a && b && c);
  auto* loaded = dynamic_cast<StdMtl*>(a->GetMtl());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(b->GetMtl(), loaded) << "one material, shared as before";
  EXPECT_EQ(loaded->GetName(), L"Wood");
  EXPECT_FLOAT_EQ(loaded->GetParamBlock(0)->GetFloat(StdMtl::kGlossiness), 40.0f);
  auto* loadedMap = dynamic_cast<BitmapTex*>(loaded->GetParamBlock(0)->GetReferenceTarget(StdMtl::kDiffuseMap));
  ASSERT_NE(loadedMap, nullptr);
  EXPECT_STREQ(loadedMap->GetParamBlock(0)->GetStr(BitmapTex::kFileName), L"wood.png");
  auto* loadedMulti = dynamic_cast<MultiMtl*>(c->GetMtl());
  ASSERT_NE(loadedMulti, nullptr);
  EXPECT_EQ(loadedMulti->GetName(), L"Mixed");
  EXPECT_EQ(loadedMulti->NumSubMtls(), 2);
  EXPECT_EQ(loadedMulti->GetSubMtl(1), loaded) << "the sub-material is the nodes' material";
  EXPECT_STREQ(loadedMulti->GetParamBlock(0)->GetStr(MultiMtl::kNames, 0, 1), L"second");

  // The library holds the opened nodes' materials, each once, in node order.
  ASSERT_EQ(lib->Count(), 2);
  EXPECT_EQ((*lib)[0], loaded);
  EXPECT_EQ((*lib)[1], loadedMulti);

  // A merge brings its own copies, shared among the merged nodes, and leaves
  // the library to the caller.
  ip->MergeFromFile(file.c_str());
  std::vector<INode*> named;
  ip->EnumerateNodes([&](INode* node) {
    if (std::wstring(node->GetName()) == L"A" || std::wstring(node->GetName()) == L"B") named.push_back(node);
    return true;
  });
  ASSERT_EQ(named.size(), 4u);
  EXPECT_EQ(named[2]->GetMtl(), named[3]->GetMtl());
  EXPECT_NE(named[2]->GetMtl(), loaded);
  EXPECT_EQ(lib->Count(), 2);
}

TEST_F(MtlTest, ResetAndNewSceneEmptyTheLibraryAndAFailedOpenKeepsIt) {
  auto* wood = Named(L"Wood");
  MakeNode(L"A")->SetMtl(wood);
  lib->Add(wood);
  lib->Add(Named(L"Spare"));

  // An open that fails once it began leaves the scene as it was, and so the
  // library: the host still sends both notifications.
  int sceneFile = 0;
  BroadcastNotification(NOTIFY_FILE_PRE_OPEN, &sceneFile);
  BroadcastNotification(NOTIFY_FILE_POST_OPEN, &sceneFile);
  EXPECT_EQ(lib->Count(), 2);

  for (int code : {NOTIFY_SYSTEM_POST_RESET, NOTIFY_SYSTEM_POST_NEW}) {
    lib->Add(wood);
    BroadcastNotification(code);
    EXPECT_EQ(lib->Count(), 0) << code;
  }
}

} // namespace
