// Lights and their include/exclude lists: the list's nodes are references of
// the light (a deleted node leaves a null entry that undo fills again), list
// changes undo as a whole, lists survive scene files, scripts read and write
// them, and the light tracker references every light node of the scene.
#include "ChunkRoundTrip.h"
#include "ObjectSceneFixture.h"
#include "host/support/TestFolder.h"
#include "objects/BoxObject.h"
#include "objects/LightObject.h"
#include "scene/LightTracker.h"
#include "script/ScriptEngine.h"
#include "script/ScriptError.h"

#include <algorithm>
#include <functional>

namespace {

class LightTest : public ObjectSceneTest {
protected:
  // Removing a file that does not exist is no error for std::filesystem::remove, so tests that
  // save nothing can use this too.
  void TearDown() override {
    ObjectSceneTest::TearDown();
    std::filesystem::remove(file);
  }
  // Replaces the scene with its own saved form. Node and light pointers from before the call must
  // not be used after it; tests look the nodes up again by name.
  void SaveAndReopen() {
    ip->SaveToFile(file.wstring().c_str());
    ip->LoadFromFile(file.wstring().c_str());
  }
  INode* Box(const MCHAR* name) { return MakeNode(name, new BoxObject()); }
  INode* Light(const MCHAR* name) { return MakeNode(name, ip->CreateLightObject(OMNI_LIGHT)); }
  // Answers null when the node's object is not itself a light, for example a box. ListOf does not
  // check for that, so it may be called only on nodes that hold a light directly.
  static GenLight* LightOf(INode* node) { return dynamic_cast<GenLight*>(node->GetObjectRef()); }
  static ExclList& ListOf(INode* node) { return *LightOf(node)->GetExclList(); }
  // Keeps the null entries of deleted nodes, so positions and count match the list itself.
  static std::vector<INode*> Entries(const ExclList& list) {
    std::vector<INode*> nodes;
    for (int i = 0; i < list.Count(); ++i) nodes.push_back(list[i]);
    return nodes;
  }
  static bool DependsOn(ReferenceTarget* target, ReferenceMaker* maker) {
    const std::vector<ReferenceMaker*> deps = target->Dependents();
    return std::find(deps.begin(), deps.end(), maker) != deps.end();
  }
  static std::wstring Printed(const wchar_t* script) { return ScriptEngine::Run(script).Repr(); }

  // The file is named after the running test, so tests run side by side do not overwrite each
  // other's scene.
  std::filesystem::path file =
      TestFolder() /
      ("kv_light_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".scene");
};

TEST_F(LightTest, TheListNamesNodesThroughTheLightsReferences) {
  INode* a = Box(L"A");
  INode* b = Box(L"B");
  INode* lamp = Light(L"Lamp");
  GenLight* light = LightOf(lamp);
  ExclList& list = ListOf(lamp);
  EXPECT_EQ(light->SuperClassID(), LIGHT_CLASS_ID);
  EXPECT_EQ(list.GetFlags(), EXCL_AFFECT_ILLUM | EXCL_AFFECT_SHADOWS);

  Watcher watcher(light);
  // AddNode answers the entry's index: 0 and 1 for new nodes, the old index for a node already
  // listed, and -1 for null and for the root node, which cannot be listed.
  EXPECT_EQ(list.AddNode(a), 0);
  EXPECT_EQ(list.AddNode(b), 1);
  EXPECT_EQ(list.AddNode(a), 0) << "a list names each node once";
  EXPECT_EQ(list.AddNode(nullptr), -1);
  EXPECT_EQ(list.AddNode(ip->GetRootNode()), -1);
  EXPECT_EQ(Entries(list), (std::vector<INode*>{a, b}));
  // Slot 0 the block, 1 the shadow generator, then the list.
  const int first = light->GetExclListFirstRef(0);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(light->NumRefs(), first + 2);
  // Entry i of the list is reference first + i, so b, entry 1, is reference 3.
  EXPECT_EQ(light->GetReference(first + 1), b);
  EXPECT_TRUE(DependsOn(a, light));
  // Five calls of AddNode, but only the two that changed the list may tell the dependents.
  EXPECT_EQ(std::count(watcher.messages.begin(), watcher.messages.end(), REFMSG_CHANGE), 2);

  // A listed node that changes is no change of the light.
  watcher.messages.clear();
  // The light references the node, so it hears of the move; it must keep that to itself, or moving
  // a listed node would count as an edit of the light.
  a->SetNodeTM(0, TransMatrix(Point3(5.0f, 0.0f, 0.0f)));
  EXPECT_TRUE(watcher.messages.empty());

  EXPECT_TRUE(list.RemoveNode(a));
  EXPECT_FALSE(list.RemoveNode(a));
  // Taking a node out of the list must also drop the reference, or the light would go on hearing
  // from it.
  EXPECT_FALSE(DependsOn(a, light));
  EXPECT_EQ(Entries(list), (std::vector<INode*>{b}));
  // b has moved down from first + 1 to first, so the list's references stay without gaps.
  EXPECT_EQ(light->GetReference(first), b);

  // A deleted node leaves a null entry; RemoveNode by index takes it out.
  ip->DeleteNode(b);
  EXPECT_EQ(Entries(list), (std::vector<INode*>{nullptr}));
  // The literal 0 is an int and so picks the removal by index. A removal by node could not name an
  // entry whose node is gone.
  EXPECT_TRUE(list.RemoveNode(0));
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(light->NumRefs(), first);
}

TEST_F(LightTest, UndoPutsTheWholeListBackAndBringsDeletedNodesBack) {
  INode* a = Box(L"A");
  INode* b = Box(L"B");
  INode* c = Box(L"C");
  INode* lamp = Light(L"Lamp");
  ExclList& list = ListOf(lamp);
  // Added before the hold opens, so a alone is the state the undo must come back to.
  list.AddNode(a);

  theHold.Begin();
  list.AddNode(b);
  list.AddNode(c);
  list.RemoveNode(a);
  list.SetFlag(EXCL_INCLUDE);
  theHold.Accept(L"Edit list");
  EXPECT_EQ(Entries(list), (std::vector<INode*>{b, c}));

  // One Undo takes back two additions, a removal and a flag. The references must follow the
  // entries: a is a dependency again and b no longer is.
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Entries(list), (std::vector<INode*>{a}));
  EXPECT_FALSE(list.TestFlag(EXCL_INCLUDE));
  EXPECT_TRUE(DependsOn(a, LightOf(lamp)));
  EXPECT_FALSE(DependsOn(b, LightOf(lamp)));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Entries(list), (std::vector<INode*>{b, c}));
  EXPECT_TRUE(list.TestFlag(EXCL_INCLUDE));

  // A deletion inside a hold empties the entry; its undo fills it again.
  theHold.Begin();
  ip->DeleteNode(b);
  theHold.Accept(L"Delete");
  EXPECT_EQ(Entries(list), (std::vector<INode*>{nullptr, c}));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Entries(list), (std::vector<INode*>{b, c}));
  EXPECT_TRUE(DependsOn(b, LightOf(lamp)));
}

TEST_F(LightTest, ARemovalMovesTheLaterEntriesDownAndIsUndoneWhole) {
  INode* a = Box(L"A");
  INode* b = Box(L"B");
  INode* c = Box(L"C");
  INode* d = Box(L"D");
  INode* lamp = Light(L"Lamp");
  GenLight* light = LightOf(lamp);
  ExclList& list = ListOf(lamp);
  // The list is still empty, so the count of references is also the number of the list's first
  // one.
  const int first = light->NumRefs();
  for (INode* node : {a, b, c, d}) list.AddNode(node);
  ip->DeleteNode(d); // a null entry at the end, as a scan drops it

  Watcher watcher(light);
  theHold.Begin();
  // Removing from the higher index down keeps the lower one valid: a, b, c, null becomes a, b, c
  // and then a, c.
  EXPECT_TRUE(list.RemoveNode(3));
  EXPECT_TRUE(list.RemoveNode(1));
  theHold.Accept(L"Remove");
  // One message for each removal, though the second also moves c to another slot; the move itself
  // is not reported.
  EXPECT_EQ(watcher.messages.size(), 2u);
  EXPECT_EQ(Entries(list), (std::vector<INode*>{a, c}));
  EXPECT_EQ(light->NumRefs(), first + 2);
  EXPECT_EQ(light->GetReference(first), a);
  EXPECT_EQ(light->GetReference(first + 1), c);
  // c was moved from one slot to another, and the light must still be its dependent afterwards.
  EXPECT_TRUE(DependsOn(c, light));
  EXPECT_FALSE(DependsOn(b, light));

  ASSERT_TRUE(theHold.Undo());
  // The null entry comes back as null: d was deleted outside this hold, so this undo restores only
  // the entry's place.
  EXPECT_EQ(Entries(list), (std::vector<INode*>{a, b, c, nullptr}));
  EXPECT_TRUE(DependsOn(b, light));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Entries(list), (std::vector<INode*>{a, c}));
  EXPECT_EQ(light->GetReference(first + 1), c);
}

TEST_F(LightTest, ListsSurviveSceneFilesAndMerges) {
  INode* a = Box(L"A");
  Box(L"B");
  INode* c = Box(L"C");
  INode* lamp = Light(L"Lamp");
  // C is listed before A, against the order they were made in, and B not at all, so the file must
  // carry the list's own order and members.
  ListOf(lamp).AddNode(c);
  ListOf(lamp).AddNode(a);
  ListOf(lamp).SetFlag(EXCL_INCLUDE);
  ListOf(lamp).SetFlag(EXCL_AFFECT_SHADOWS, FALSE);
  SaveAndReopen();

  INode* loaded = ip->GetINodeByName(L"Lamp");
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(LightOf(loaded), nullptr);
  EXPECT_EQ(Entries(ListOf(loaded)), (std::vector<INode*>{ip->GetINodeByName(L"C"), ip->GetINodeByName(L"A")}));
  // The list began with illumination and shadows; setting include and clearing shadows leaves
  // include and illumination.
  EXPECT_EQ(ListOf(loaded).GetFlags(), EXCL_INCLUDE | EXCL_AFFECT_ILLUM);

  // A merged light names the nodes merged with it, not the ones there before.
  ip->MergeFromFile(file.wstring().c_str());
  std::vector<INode*> lamps;
  ip->EnumerateNodes([&](INode* node) {
    if (MSTR(L"Lamp") == node->GetName()) lamps.push_back(node);
    return true;
  });
  ASSERT_EQ(lamps.size(), 2u);
  // The opened scene's lamp is enumerated first, so the second one found came from the merge.
  const std::vector<INode*> merged = Entries(ListOf(lamps[1]));
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_STREQ(merged[0]->GetName(), L"C");
  EXPECT_NE(merged[0], ip->GetINodeByName(L"C"));

  // A damaged count does not size the light's slots.
  GenLight fresh(OMNI_LIGHT, TRUE);
  // The last four bytes, low byte first, make 0x40000000, over a billion, with no entries behind
  // them. Load must refuse such a count before making room for it, and leave the list empty.
  const std::vector<BYTE> huge = OneChunk(GenLight::kExclListChunk, {1, 0, 0, 0, 0, 0, 0, 0x40});
  EXPECT_EQ(LoadChunks(fresh, huge), IO_ERROR);
  EXPECT_EQ(fresh.GetExclList()->Count(), 0);
}

TEST_F(LightTest, ScriptsMakeLightsAndEditTheirLists) {
  Printed(L"a = box name:\"A\"; b = box name:\"B\"");
  // Script variables outlive a run, so a, b and k set here can be used by the later calls.
  EXPECT_EQ(Printed(L"k = omniLight name:\"Key\" pos:[0,0,50] multiplier:2"), L"$Key");
  INode* key = ip->GetINodeByName(L"Key");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(LightOf(key)->Type(), OMNI_LIGHT);
  EXPECT_EQ(Printed(L"k.multiplier"), L"2.0");
  EXPECT_EQ(key->GetNodeTM(0).GetTrans(), Point3(0.0f, 0.0f, 50.0f));
  Printed(L"freeSpot(); directionalLight()");
  ASSERT_NE(ip->GetINodeByName(L"Spot001"), nullptr);
  EXPECT_EQ(LightOf(ip->GetINodeByName(L"Spot001"))->Type(), FSPOT_LIGHT);
  EXPECT_EQ(LightOf(ip->GetINodeByName(L"Direct001"))->Type(), DIR_LIGHT);

  // One list is kept, and its include flag decides which of the two properties shows it; the other
  // reads as undefined.
  EXPECT_EQ(Printed(L"k.excludeList"), L"#()");
  EXPECT_EQ(Printed(L"k.includeList"), L"undefined");
  Printed(L"k.excludeList = #(a, b)");
  EXPECT_EQ(Printed(L"k.excludeList"), L"#($A, $B)");
  EXPECT_EQ(Printed(L"k.baseObject.excludeList"), L"#($A, $B)");
  EXPECT_FALSE(ListOf(key).TestFlag(EXCL_INCLUDE));

  // Switching to an include list, undoably.
  Printed(L"undo on (k.includeList = #(b))");
  EXPECT_EQ(Printed(L"k.includeList"), L"#($B)");
  EXPECT_EQ(Printed(L"k.excludeList"), L"undefined");
  // The action has to take back the assignment above, bringing back both the old entries and the
  // exclude sense.
  Printed(L"actionMan.executeAction 0 \"40015\"");
  EXPECT_EQ(Printed(L"k.excludeList"), L"#($A, $B)");

  // The first element is a valid node and the second is not, so an assignment that worked entry by
  // entry would leave the list cut down to $A.
  EXPECT_THROW(Printed(L"k.excludeList = #(a, 3)"), ScriptError);
  EXPECT_EQ(Printed(L"k.excludeList"), L"#($A, $B)") << "a refused value changes nothing";

  // A deleted node drops out of what scripts see; the list survives a file.
  ip->DeleteNode(ip->GetINodeByName(L"A"));
  // The list itself keeps a null entry for the deleted node; scripts are shown only the entries
  // that still have one.
  EXPECT_EQ(Printed(L"$Key.excludeList"), L"#($B)");
  const std::wstring path = file.wstring();
  EXPECT_EQ(Printed((L"saveMaxFile @\"" + path + L"\"").c_str()), L"true");
  EXPECT_EQ(Printed((L"loadMaxFile @\"" + path + L"\"").c_str()), L"true");
  // Loading put new nodes in the scene, so the light is reached by its name and not through k,
  // which was set before.
  EXPECT_EQ(Printed(L"$Key.excludeList"), L"#($B)");
  Printed(L"$Key.excludeList = undefined");
  EXPECT_EQ(ListOf(ip->GetINodeByName(L"Key")).Count(), 0);
}

TEST_F(LightTest, TheTrackerReferencesEveryLightNode) {
  INode* box = Box(L"Box");
  INode* lamp = Light(L"Lamp");
  LightTracker* tracker = GetLightTracker();
  EXPECT_EQ(tracker->ClassID(), LIGHT_TRACKER_CLASS_ID);
  EXPECT_TRUE(DependsOn(lamp, tracker)) << "found as a dependent of a new light node";
  EXPECT_FALSE(DependsOn(box, tracker));
  EXPECT_TRUE(IsLightNode(lamp));
  EXPECT_FALSE(IsLightNode(box));

  // A deletion empties its slot; undo fills it again.
  theHold.Begin();
  ip->DeleteNode(lamp);
  theHold.Accept(L"Delete");
  // The hold's record keeps the deleted node, so its pointer can still be asked about, and undo
  // brings back that same node.
  EXPECT_FALSE(tracker->IsTracked(lamp));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_TRUE(tracker->IsTracked(lamp));

  // Light nodes of an opened or merged scene are tracked too.
  SaveAndReopen();
  INode* opened = ip->GetINodeByName(L"Lamp");
  ASSERT_NE(opened, nullptr);
  // The tracker fetched before the scene was replaced still serves, and has picked up the node
  // that came with the file.
  EXPECT_TRUE(DependsOn(opened, tracker));
  ip->MergeFromFile(file.wstring().c_str());
  int tracked = 0;
  ip->EnumerateNodes([&](INode* node) {
    tracked += tracker->IsTracked(node) ? 1 : 0;
    return true;
  });
  // The opened lamp and the merged one; the boxes add nothing.
  EXPECT_EQ(tracked, 2);
}

TEST_F(LightTest, TheTrackerFollowsDeletionsThroughUndoAndRedoAndSqueezesItsEmptySlots) {
  LightTracker* tracker = GetLightTracker();
  // With no undo record, the first lamp squeezes out the empty slots of
  // earlier scenes: lamp i is in slot i. More lamps than a maker's slots
  // searched in place.
  theHold.ClearUndoBuffer();
  std::vector<INode*> lamps;
  for (int i = 0; i < 48; ++i) lamps.push_back(Light(FormatWide(L"Lamp%02d", i).c_str()));
  // Lamps whose index divides by 4 stay: 0, 4, up to 44, which is 12 of the 48. The deletions are
  // scattered, so filled and empty slots alternate.
  auto gone = [](std::size_t i) { return i % 4 != 0; };
  // Tracked, a dependent and in a slot agree for every lamp, and every
  // filled slot holds a tracked node.
  auto expectTracked = [&](bool deletedTracked) {
    for (std::size_t i = 0; i < lamps.size(); ++i) {
      const bool want = !gone(i) || deletedTracked;
      EXPECT_EQ(tracker->IsTracked(lamps[i]), want) << i;
      EXPECT_EQ(DependsOn(lamps[i], tracker), want) << i;
    }
    // Now from the slots back to the nodes. The exact count also catches a slot that still holds a
    // deleted lamp or holds one lamp twice.
    int filled = 0;
    for (int s = 0; s < tracker->NumRefs(); ++s) {
      auto* node = dynamic_cast<INode*>(tracker->GetReference(s));
      if (!node) continue;
      ++filled;
      EXPECT_TRUE(tracker->IsTracked(node)) << s;
    }
    EXPECT_EQ(filled, deletedTracked ? 48 : 12);
  };

  // All 36 deletions go into one hold, so that one Undo or Redo moves every one of them and the
  // tracker has to follow them together.
  theHold.Begin();
  for (std::size_t i = 0; i < lamps.size(); ++i)
    if (gone(i)) ip->DeleteNode(lamps[i]);
  theHold.Accept(L"Delete");
  expectTracked(false);
  ASSERT_TRUE(theHold.Undo());
  expectTracked(true);
  ASSERT_TRUE(theHold.Redo());
  expectTracked(false);

  // With no undo record left, the next light squeezes the empty slots out
  // and the slots kept are found under their new numbers.
  theHold.ClearUndoBuffer();
  // The deleted lamps have no undo record to keep them any more, so their pointers leave the
  // vector before the checks below walk through it.
  std::erase_if(lamps, [&, i = std::size_t{0}](INode*) mutable { return gone(i++); });
  lamps.push_back(Light(L"Late"));
  // The 12 kept lamps and the new one, with no empty slot between them.
  EXPECT_EQ(tracker->NumRefs(), 13);
  for (INode* lamp : lamps) EXPECT_TRUE(tracker->IsTracked(lamp));
  // The second kept lamp moved from slot 4, where another one is now.
  ip->DeleteNode(lamps[1]);
  lamps.erase(lamps.begin() + 1);
  int filled = 0;
  for (int s = 0; s < tracker->NumRefs(); ++s) filled += tracker->GetReference(s) ? 1 : 0;
  EXPECT_EQ(filled, 12);
  for (INode* lamp : lamps) EXPECT_TRUE(tracker->IsTracked(lamp) && DependsOn(lamp, tracker));
}

} // namespace

namespace {

// What a light's dependents hear: each message with its part id.
class PartWatcher : public ReferenceMaker {
public:
  // target_ gets its null before this body runs, so the initialiser cannot wipe the reference that
  // ReplaceReference stores through SetReference.
  explicit PartWatcher(ReferenceTarget* target) { ReplaceReference(0, target); }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? target_ : nullptr; }
  void SetReference(int i, RefTargetHandle t) override {
    if (i == 0) target_ = t;
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID& part, RefMessage message, BOOL) override {
    // The part id comes in by reference, so its value is copied at the moment of hearing.
    heard.emplace_back(message, part);
    return REF_SUCCEED;
  }
  std::vector<std::pair<RefMessage, PartID>> heard;

private:
  RefTargetHandle target_ = nullptr;
};

TEST_F(LightTest, SettingsTellTheirPartIdsTheClassFollowsTheTypeAndAllSurviveAFile) {
  INode* lamp = Light(L"Lamp");
  GenLight* light = LightOf(lamp);
  PartWatcher watcher(light);
  // The rows run in order on one light and their changes stay, so together they build the state
  // that is checked again after the file is reopened.
  const struct {
    const char* name;
    std::function<void()> change;
    RefMessage message;
    PartID part;
  } rows[] = {
      {"switch", [&] { light->SetOvershoot(TRUE); }, REFMSG_CHANGE, kLightSettingsPart},
      {"spot shape", [&] { light->SetSpotShape(1); }, REFMSG_CHANGE, kLightSettingsPart},
      {"decay", [&] { light->SetDecayType(2); }, REFMSG_CHANGE, kLightSettingsPart},
      {"type", [&] { light->SetType(FSPOT_LIGHT); }, REFMSG_CHANGE, kLightSettingsPart},
      {"global shadows", [&] { light->SetUseGlobal(TRUE); }, REFMSG_CHANGE, kLightShadowPart},
      {"multiplier", [&] { light->GetParamBlock(0)->SetValue(GenLight::kMultiplier, 0, 2.0f); }, REFMSG_CHANGE, PART_ALL},
      {"shadow generator", [&] { light->SetShadowGenerator(new ShadowType); }, REFMSG_SUBANIM_STRUCTURE_CHANGED,
       PART_ALL},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    watcher.heard.clear();
    row.change();
    ASSERT_FALSE(watcher.heard.empty());
    // Only the last message is compared, so a setting may send others before it; the clear above
    // keeps the previous row's out.
    EXPECT_EQ(watcher.heard.back(), std::make_pair(row.message, row.part));
  }
  // The light was made as an omni light. SetType alone has changed its class id, and the file must
  // bring back the same one.
  EXPECT_EQ(light->ClassID(), StandardLightClassID(FSPOT_LIGHT));
  EXPECT_EQ(light->ClassID(), Class_ID(0x1014, 0));

  SaveAndReopen();
  GenLight* loaded = LightOf(ip->GetINodeByName(L"Lamp"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->ClassID(), Class_ID(0x1014, 0));
  EXPECT_TRUE(loaded->GetOvershoot());
  EXPECT_EQ(loaded->GetSpotShape(), 1);
  EXPECT_EQ(loaded->GetDecayType(), 2);
  EXPECT_TRUE(loaded->GetUseGlobal());
  ASSERT_NE(loaded->GetShadowGenerator(), nullptr);
  // A ShadowType made without an argument is of the shadow map class, so that is the class the
  // file has to give back.
  EXPECT_EQ(loaded->GetShadowGenerator()->ClassID(), ShadowType::kShadowMapClassID);
}

TEST_F(LightTest, ANewShadowGeneratorIsUndoable) {
  GenLight* light = LightOf(Light(L"Lamp"));
  theHold.Begin();
  // The ray trace class is not the one a plain ShadowType gets, so the id after Redo shows that
  // this generator came back and not a default one.
  light->SetShadowGenerator(new ShadowType(ShadowType::kRayTraceClassID));
  theHold.Accept(L"shadow");
  ASSERT_NE(light->GetShadowGenerator(), nullptr);
  ASSERT_TRUE(theHold.Undo());
  // The light had no generator before the hold, so undo goes back to null.
  EXPECT_EQ(light->GetShadowGenerator(), nullptr);
  ASSERT_TRUE(theHold.Redo());
  ASSERT_NE(light->GetShadowGenerator(), nullptr);
  EXPECT_EQ(light->GetShadowGenerator()->ClassID(), ShadowType::kRayTraceClassID);
}

} // namespace
