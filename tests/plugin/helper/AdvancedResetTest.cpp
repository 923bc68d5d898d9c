// Advanced Reset end to end: a reference to a scene file holding an object
// of every category (a targeted light and camera with their look-at targets
// among them) is edited locally in one parameter group and one other, then
// reset by script for chosen categories or chosen nodes; after the reload
// exactly the chosen overrides are gone and every other one is still there.
// Also the layer records and deleted nodes of a whole reference, the flag
// word, the choice of references and nodes, and that the reload runs after
// the reset is over.
#include "CoreInterfaceFixture.h"

#include "helper/AdvancedReset.h"
#include "helper/LoadReference.h"

#include <functional>
#include <vector>

namespace {

// One merged node of the source scene: its category (the position of the
// category in the script's bit array, from 0) and a base-object parameter
// with a value that differs from the source's. A point helper's parameter
// edits do not survive a reload (its record kind does not keep them), so the
// base-object group leaves the helper out.
struct Member {
  const wchar_t* name;
  int category;
  const wchar_t* param; // null: no base-object edit
  const wchar_t* value;
};

const std::vector<Member> kMembers = {
    {L"Geo", 0, L"height", L"33.0"},     {L"Shape", 1, L"radius", L"33.0"},   {L"Lamp", 2, L"multiplier", L"3.0"},
    {L"Lamp.Target", 2, nullptr, nullptr}, {L"Cam", 3, L"fov", L"33.0"},      {L"Cam.Target", 3, nullptr, nullptr},
    {L"Helper", 4, nullptr, nullptr},    {L"Warp", 5, L"strength", L"3.0"},   {L"Spray", 6, L"speed", L"33.0"},
    {L"Bone", 7, L"height", L"33.0"},
};

constexpr const wchar_t* kSourceScript = LR"(
box name:"Geo"
circle name:"Shape"
targetSpot name:"Lamp" pos:[0,-50,50] target:[0,0,0]
targetCamera name:"Cam" pos:[50,-50,50] target:[10,0,0]
point name:"Helper"
gravity name:"Warp"
spray name:"Spray"
(box name:"Bone").boneEnable = true
$Geo.material = standardMaterial name:"Brick"
$Spray.material = standardMaterial name:"Mist"
set = LayerManager.newLayerFromName "Set"
for o in objects do set.addNode o
)";

// A script expression for a member's node, under its local name when it was
// renamed.
std::wstring NodeOf(const Member& m) {
  const std::wstring renamed = std::wstring(m.name) + L"_local";
  const bool isRenamed = GetCOREInterface()->GetINodeByName(renamed.c_str()) != nullptr;
  return L"(getNodeByName \"" + (isRenamed ? renamed : std::wstring(m.name)) + L"\")";
}

// One parameter group: the local edit of a member as a script, and the
// script test of whether the edit is there.
struct Group {
  const char* label;
  int bit; // position in the script's parameter bit array, from 1
  std::function<std::wstring(const Member&)> edit;
  std::function<std::wstring(const Member&)> edited;
};

const std::vector<Group> kGroups = {
    {"base object", 1, [](const Member& m) { return NodeOf(m) + L"." + m.param + L" = " + m.value; },
     [](const Member& m) { return NodeOf(m) + L"." + m.param + L" == " + m.value; }},
    {"modifiers", 2, [](const Member& m) { return L"addModifier " + NodeOf(m) + L" (taper amount:0.5)"; },
     [](const Member& m) { return NodeOf(m) + L".modifiers.count == 1"; }},
    {"transform", 3, [](const Member& m) { return NodeOf(m) + L".objectOffsetPos = [7,8,9]"; },
     [](const Member& m) { return NodeOf(m) + L".objectOffsetPos == [7,8,9]"; }},
    {"material", 4, [](const Member& m) { return NodeOf(m) + L".material = standardMaterial name:\"Paint\""; },
     [](const Member& m) {
       return NodeOf(m) + L".material != undefined and " + NodeOf(m) + L".material.name == \"Paint\"";
     }},
    {"object properties", 5, [](const Member& m) { return NodeOf(m) + L".wirecolor = color 1 2 3"; },
     [](const Member& m) { return NodeOf(m) + L".wirecolor == color 1 2 3"; }},
    {"parenting", 6, [](const Member& m) { return NodeOf(m) + L".parent = $Anchor"; },
     [](const Member& m) { return NodeOf(m) + L".parent == $Anchor"; }},
    {"name", 7, [](const Member& m) { return NodeOf(m) + L".name = \"" + m.name + L"_local\""; },
     [](const Member& m) { return L"getNodeByName \"" + std::wstring(m.name) + L"_local\" != undefined"; }},
    {"layer", 8, [](const Member& m) { return L"(LayerManager.getLayerFromName \"Local\").addNode " + NodeOf(m); },
     [](const Member& m) { return NodeOf(m) + L".layer.name == \"Local\""; }},
};

// The other edit every node carries while a group is reset: the wire colour,
// or the name while the wire colour is the group.
const Group& KeeperOf(const Group& group) { return group.bit == 5 ? kGroups[6] : kGroups[4]; }

bool Applies(const Group& group, const Member& m) { return group.bit != 1 || m.param; }

class AdvancedResetTest : public CoreInterfaceFixture {
protected:
  void SetUp() override {
    CoreInterfaceFixture::SetUp();
    ASSERT_EQ(LibInitialize(), TRUE);
    UIService::Get().SetQuietMode(true);
  }
  void TearDown() override {
    CoreInterfaceFixture::TearDown();
    LibShutdown();
  }

  // Writes the source scene to file; the scene is empty afterwards.
  std::wstring SaveSource(const wchar_t* file = L"source.max") {
    Run(kSourceScript);
    const std::wstring path = PathOf(file);
    GetCOREInterface()->SaveToFile(path.c_str());
    ResetAll();
    return path;
  }

  // A new scene with a local node Anchor, a local layer Local and a
  // reference to path.
  void StartScene(const std::wstring& path) {
    ResetAll();
    Run(L"point name:\"Anchor\" pos:[0,0,100]");
    Run(L"LayerManager.newLayerFromName \"Local\"");
    Run(L"Kelvarons.AddKelvaron \"" + path + L"\"");
    for (const Member& m : kMembers) ASSERT_NE(Node(m.name), nullptr) << WStr(m.name).ToUTF8() << " was merged";
  }

  static void Edit(const Group& group) {
    for (const Member& m : kMembers)
      if (Applies(group, m)) Run(group.edit(m));
  }

  static bool Has(const Group& group, const Member& m) { return Run(group.edited(m)) == L"true"; }

  // Every member carries the keeper's edit, and the group's edit exactly
  // when still(m).
  static void ExpectEdits(const Group& group, const std::function<bool(const Member&)>& still) {
    for (const Member& m : kMembers) {
      SCOPED_TRACE(WStr(m.name).ToUTF8());
      if (Applies(group, m)) {
        EXPECT_EQ(Has(group, m), still(m)) << group.label;
      }
      EXPECT_TRUE(Has(KeeperOf(group), m)) << KeeperOf(group).label << " is kept";
    }
  }
};

TEST(AdvancedResetFlagsTest, CategoriesAndParametersMakeTheFlagWord) {
  const auto bits = [](std::initializer_list<int> on) {
    BitArray b;
    for (int i : on) b.Set(i);
    return b;
  };
  const BitArray none;
  const BitArray lightsCameras = bits({2, 3});
  const BitArray materialLayer = bits({3, 7});
  const BitArray lastOfEach = bits({7, 8});
  const BitArray beyond = bits({8, 9, 31});
  struct Case {
    const char* label;
    const BitArray* category;
    const BitArray* parameters;
    DWORD flags;
  } cases[] = {
      {"both absent: everything", nullptr, nullptr, 0x7F8 | 0xFF800},
      {"both empty: nothing", &none, &none, 0},
      {"categories absent", nullptr, &materialLayer, 0x7F8 | 0x4000 | 0x40000},
      {"parameters absent", &lightsCameras, nullptr, 0x20 | 0x40 | 0xFF800},
      {"the last bit of each", &lastOfEach, &lastOfEach, 0x400 | 0x80000 | 0x40000},
      {"bits past the counts", &beyond, &beyond, 0x80000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(AdvancedResetFlags(c.category, c.parameters), c.flags);
  }
}

TEST_F(AdvancedResetTest, ACategoryResetDropsTheGroupOfThatCategoryAndKeepsEveryOtherOverride) {
  const std::wstring path = SaveSource();
  for (const Group& group : kGroups) {
    SCOPED_TRACE(group.label);
    ASSERT_NO_FATAL_FAILURE(StartScene(path));
    Edit(group);
    Edit(KeeperOf(group));
    ExpectEdits(group, [](const Member&) { return true; });
    // One category after the other: the ones reset so far have the file's
    // content back, the others keep the edit.
    for (int category = 0; category < kResetCategoryCount; ++category) {
      SCOPED_TRACE("category " + std::to_string(category));
      Run(L"Kelvarons.AdvancedReset references:#(1) category:#{" + std::to_wstring(category + 1) + L"} parameters:#{" +
          std::to_wstring(group.bit) + L"}");
      ExpectEdits(group, [category](const Member& m) { return m.category > category; });
    }
  }
}

TEST_F(AdvancedResetTest, ANodeResetDropsTheGroupOfTheChosenNodesWhateverTheirCategory) {
  const std::wstring path = SaveSource();
  for (std::size_t g = 0; g < kGroups.size(); ++g) {
    const Group& group = kGroups[g];
    SCOPED_TRACE(group.label);
    ASSERT_NO_FATAL_FAILURE(StartScene(path));
    Edit(group);
    Edit(KeeperOf(group));
    // Two nodes of other categories for each group; no category is chosen,
    // as nodes are reset whatever their category.
    const Member& first = kMembers[g % kMembers.size()];
    const Member& second = kMembers[(g + 5) % kMembers.size()];
    Run(L"Kelvarons.AdvancedReset selection:2 category:#{} parameters:#{" + std::to_wstring(group.bit) + L"} nodes:#(" +
        NodeOf(first) + L", " + NodeOf(second) + L", $Anchor)");
    ExpectEdits(group, [&](const Member& m) { return &m != &first && &m != &second; });
  }
}

TEST_F(AdvancedResetTest, LayerAndDeletedNodeResetsActOnTheWholeReferenceAndKeepNodeOverrides) {
  ASSERT_NO_FATAL_FAILURE(StartScene(SaveSource()));
  Edit(kGroups[4]);
  Run(L"delete $Geo");
  Run(L"delete $Spray");
  Run(L"(LayerManager.getLayerFromName \"Set\").name = \"SetLocal\"");
  Run(L"Kelvarons.ReloadKelvarons #(1)");
  ASSERT_EQ(Node(L"Geo"), nullptr) << "a deleted node stays deleted through a reload";
  ASSERT_EQ(Run(L"$Cam.layer.name"), L"\"SetLocal\"") << "a renamed layer stays renamed through a reload";

  // No category: no node record is reset, only the reference's own lists.
  Run(L"Kelvarons.AdvancedReset references:#(1) category:#{} parameters:#{9}");
  ASSERT_NE(Node(L"Geo"), nullptr);
  ASSERT_NE(Node(L"Spray"), nullptr);
  EXPECT_EQ(Run(L"$Geo.wirecolor == color 1 2 3"), L"false") << "a node back from deletion has the file's content";
  EXPECT_EQ(Run(L"$Cam.layer.name"), L"\"SetLocal\"");

  Run(L"Kelvarons.AdvancedReset references:#(1) category:#{} parameters:#{8}");
  EXPECT_EQ(Run(L"$Cam.layer.name"), L"\"Set\"") << "the layer is organised afresh";
  EXPECT_EQ(Run(L"$Geo.layer.name"), L"\"Set\"");
  for (const Member& m : kMembers) {
    if (m.name == std::wstring(L"Geo") || m.name == std::wstring(L"Spray")) continue;
    SCOPED_TRACE(WStr(m.name).ToUTF8());
    EXPECT_TRUE(Has(kGroups[4], m)) << "node overrides are kept";
  }
}

// What the loads saw: the operation state at each start.
struct LoadWatch {
  LoadWatch() { RegisterNotification(Seen, this, NOTIFY_KV_PRE_LOAD); }
  ~LoadWatch() { UnRegisterNotification(Seen, this, NOTIFY_KV_PRE_LOAD); }
  LoadWatch(const LoadWatch&) = delete;
  LoadWatch& operator=(const LoadWatch&) = delete;
  static void Seen(void* param, NotifyInfo*) { static_cast<LoadWatch*>(param)->states.push_back(GetOperationState()); }
  std::vector<OperationState> states;
};

TEST_F(AdvancedResetTest, TheArgumentsChooseWhatIsResetAndReloadedAfterTheResetIsOver) {
  const std::wstring source = SaveSource();
  Run(L"box name:\"Other\"");
  const std::wstring other = PathOf(L"second.max");
  GetCOREInterface()->SaveToFile(other.c_str());
  struct Case {
    const char* label;
    const wchar_t* before; // run before the reset
    const wchar_t* reset;
    bool geoReset;
    bool otherReset;
    int loads;
  } cases[] = {
      {"the references selected in the manager", L"(Kelvarons.GetKelvaron 1).SelectedInManager = false",
       L"Kelvarons.AdvancedReset parameters:#{5}", false, true, 1},
      {"a position given twice", L"", L"Kelvarons.AdvancedReset references:#(2, 2) category:#{1}", false, true, 2},
      {"positions past the list", L"", L"Kelvarons.AdvancedReset references:#(7, 1, 0) category:#{1}", true, false, 1},
      {"positions before nodes", L"", L"Kelvarons.AdvancedReset selection:2 references:#(2) nodes:#($Geo) category:#{1}",
       false, true, 1},
      {"nodes without positions", L"", L"Kelvarons.AdvancedReset category:#{} nodes:#($Other, $Other)", false, true, 1},
      {"the host's selection", L"select $Geo", L"Kelvarons.AdvancedReset selection:2 category:#{}", true, false, 1},
      {"local nodes only", L"select $Anchor", L"Kelvarons.AdvancedReset selection:2", false, false, 0},
      {"no mode", L"select $Geo", L"Kelvarons.AdvancedReset selection:3", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_NO_FATAL_FAILURE(StartScene(source));
    Run(L"Kelvarons.AddKelvaron \"" + other + L"\"");
    Run(L"$Geo.wirecolor = color 1 2 3");
    Run(L"$Other.wirecolor = color 1 2 3");
    if (*c.before) Run(c.before);
    LoadWatch watch;
    Run(c.reset);
    EXPECT_EQ(Run(L"$Geo.wirecolor == color 1 2 3"), c.geoReset ? L"false" : L"true");
    EXPECT_EQ(Run(L"$Other.wirecolor == color 1 2 3"), c.otherReset ? L"false" : L"true");
    EXPECT_EQ(watch.states, std::vector<OperationState>(static_cast<std::size_t>(c.loads), Idle))
        << "the reloads run once the reset has put the state back";
    EXPECT_EQ(GetOperationState(), Idle);
  }
}

} // namespace
