// The core interface's developer test commands, driven as a developer drives
// them: `Kelvarons.Action n` on scenes with the fixed node names the actions
// look for.
#include "plugin/helper/CoreInterfaceFixture.h"

#include "anim/Control.h"
#include "anim/ILayerControl.h"
#include "anim/MatrixControl.h"
#include "entry/ClassIds.h"
#include "helper/KelvaronsHelper.h"
#include "helper/LoadReference.h"
#include "noderef/RefNode.h"
#include "objects/BoxObject.h"
#include "objects/CustAttrib.h"
#include "objects/ICustAttribContainer.h"
#include "records/RefAnim.h"
#include "records/RefHolder.h"
#include "records/RefMaterial.h"
#include "mtl/StdMtl.h"
#include "scene/LayerManager.h"

#include <regex>

namespace {

// A controller that blends animation layers, counting the layer switches
// asked of it.
class LayeredControl : public MatrixControl, public ILayerControl {
public:
  using MatrixControl::GetInterface;
  // The cast picks the ILayerControl part of the object, which a caller must get for this id; with
  // two bases the parts lie at different addresses. Other ids go on to MatrixControl.
  BaseInterface* GetInterface(Interface_ID id) override {
    return id == LAYER_CONTROL_INTERFACE ? static_cast<ILayerControl*>(this) : MatrixControl::GetInterface(id);
  }
  // Two layers, so that a caller walking through all of them would leave 0 and 1 in the lists and
  // not just 0.
  int GetLayerCount() override { return 2; }
  BOOL GetLayerMute(int index) override {
    muteAsked.push_back(index);
    return FALSE;
  }
  BOOL GetLayerLocked(int index) override {
    lockAsked.push_back(index);
    return FALSE;
  }
  std::vector<int> muteAsked;
  std::vector<int> lockAsked;
};

// An attribute known only by its name.
class NamedAttrib : public CustAttrib {
public:
  // The name is kept in the attribute's own string, so the pointer GetName returns stays good as
  // long as the attribute lives.
  explicit NamedAttrib(const MCHAR* name) : name_(name) {}
  const MCHAR* GetName(bool) override { return name_.data(); }
  // The attribute holds no references of its own, so there is nothing to update and success is the
  // whole answer.
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }

private:
  MSTR name_;
};

// Builds a path from its names, outermost first. Append takes a count and a pointer, so each name
// goes in as an array of one.
PathNames Names(std::initializer_list<const MCHAR*> names) {
  PathNames path;
  for (const MCHAR* n : names) {
    WStr name(n);
    path.Append(1, &name);
  }
  return path;
}

// A RefAnim at the path, with a local edit so that pruning keeps it.
RefAnim* AddEdited(RefBase* record, std::initializer_list<const MCHAR*> names) {
  auto* anim = new RefAnim;
  anim->SetPath(Names(names));
  anim->SetFlags(RefAnim::Modified, 0);
  record->AddRefAnim(anim);
  return anim;
}

// Writes each path with slashes, so {"CAC", "DirectX Manager"} becomes "CAC/DirectX Manager". The
// order is that of the record, which the expectations rely on; empty slots are skipped.
std::vector<std::wstring> PathsOf(RefBase* record) {
  std::vector<std::wstring> paths;
  for (RefAnim* anim : record->GetRefAnims()) {
    if (!anim) continue;
    std::wstring joined;
    const PathNames names = anim->GetPath();
    for (int i = 0; i < names.Count(); ++i) joined += (i ? L"/" : L"") + names[i].str();
    paths.push_back(joined);
  }
  return paths;
}

} // namespace

// Runs the commands mostly through scripts and judges them by what they leave behind: nodes,
// record tables, listener text and dialog records. The builders below make the scenes, since
// several commands find their nodes by fixed names.
class DeveloperActionsTest : public CoreInterfaceFixture {
protected:
  static INode* BoxNamed(const MCHAR* name) {
    INode* node = GetCOREInterface()->CreateObjectNode(new BoxObject);
    node->SetName(name);
    return node;
  }

  // Counts by walking the whole scene; the callback returns true to go on to the next node.
  static int NodeCount() {
    int n = 0;
    GetCOREInterface()->EnumerateNodes([&](INode*) {
      ++n;
      return true;
    });
    return n;
  }

  // The wide text as printed, for searching; the fixture's Listener gives UTF-8 for failure
  // messages.
  static std::wstring ListenerText() { return the_listener->Text(); }

  // The scene of the probes: the spheres with a material, a rig root, bones
  // and a layer besides the default one.
  static void BuildProbeScene() {
    Run(L"s = sphere name:\"Sphere001\"\ns.material = standardMaterial name:\"Stone\"\n"
        L"sphere name:\"Sphere002\"\nbox name:\"Bip001\"\nbox name:\"Bone001\"");
    GetCOREInterface13()->GetLayerManager()->CreateLayer(L"Walls");
  }

  // A helper with two node records and one material record, each with
  // attribute records of older scenes and a record of a plain edit.
  struct RecordScene {
    // The first record stands for the box Wall, the second for Door, and the material record for
    // the material Stone put on Wall. Their positions in the helper's tables are what actions 27
    // and 28 are given.
    KelvaronsHelper* helper;
    RefNode* first;
    RefNode* second;
    RefMaterial* material;
  };
  static RecordScene BuildRecordScene(const MCHAR* helperName = L"House") {
    auto* helper = new KelvaronsHelper(FALSE);
    GetCOREInterface()->CreateObjectNode(helper)->SetName(helperName);
    // Initialisers in braces run from left to right, so Wall is certain to become node record 0
    // and Door record 1.
    RecordScene scene{helper, helper->AddRefNode(BoxNamed(L"Wall")), helper->AddRefNode(BoxNamed(L"Door")), nullptr};
    auto* stone = new StdMtl;
    GetCOREInterface()->GetINodeByName(L"Wall")->SetMtl(stone);
    scene.material = helper->AddRefMaterial(stone);
    for (RefNode* record : {scene.first, scene.second}) {
      // The obsolete names stand at different depths on purpose: two begin with CAC, one has it
      // below Object. Action 24 must tell these places apart, while 29 must not. The Transform
      // path is an ordinary edit that has to survive both.
      AddEdited(record, {L"CAC", L"mental ray: Displacement Custom Attributes"});
      AddEdited(record, {L"CAC", L"DirectX Manager"});
      AddEdited(record, {L"Object", L"CAC", L"mental ray: material custom attribute"});
      AddEdited(record, {L"Transform", L"Position"});
    }
    // In a material record the material's name comes before CAC. The third path lacks it, so it
    // lies where action 24 does not look in materials.
    AddEdited(scene.material, {L"Stone", L"CAC", L"DirectX Manager"});
    AddEdited(scene.material, {L"Stone", L"CAC", L"mental ray: material custom attribute"});
    AddEdited(scene.material, {L"CAC", L"DirectX Manager"});
    AddEdited(scene.material, {L"Stone", L"Diffuse"});
    return scene;
  }

  // The label has to start its line, and the figure needs exactly six decimals: "the Time:
  // 0.001234" matches, "the Time: 0.5" does not. The label goes into the pattern as it is, so it
  // must hold no characters special to a regular expression.
  static bool FigureLine(const std::wstring& text, const std::wstring& label) {
    return std::regex_search(text, std::wregex(L"\n" + label + L": [0-9]+\\.[0-9]{6}\n"));
  }
};

TEST_F(DeveloperActionsTest, AGivenInterfaceIsDescribedWhateverTheIndexSays) {
  const int before = NodeCount();
  Run(L"Kelvarons.Action 0 interface:Kelvarons");
  EXPECT_EQ(NodeCount(), before) << "action 0 would have made a node";
  const std::wstring text = ListenerText();
  const std::wstring head = FormatWide(L"\n\nInterface_ID(%lu,%lu)\n\nProperties:\n0 - ShowDuplicatedNamesWarning (23,24)\n"
                                       L"1 - SaveKelvaronsAsMerged (25,26)\n\nFunctions:\n0 - AddKelvaron (0)\n",
                                       static_cast<unsigned long>(KELVARONS_INTERFACE_ID.PartA()),
                                       static_cast<unsigned long>(KELVARONS_INTERFACE_ID.PartB()));
  // Searching backwards from position 0 can match only at the start, so this asks whether the text
  // begins with head and nothing was printed before it.
  EXPECT_EQ(text.rfind(head, 0), 0u) << WStr(text).ToUTF8();
  // The position in the list and the function's id differ: entry 16 has id 18, because the ids
  // have gaps.
  EXPECT_NE(text.find(L"\n16 - Action (18)\n"), std::wstring::npos);
}

TEST_F(DeveloperActionsTest, TheCoreInterfacesAreListedWithTheirIds) {
  Run(L"Kelvarons.Action 4");
  // This command prints the id parts as signed numbers, while the description of a single
  // interface prints them unsigned. A part of 0x80000000 would read -2147483648 here and
  // 2147483648 there, so the formats cannot be shared.
  const std::wstring line = FormatWide(L": Kelvarons - Interface_ID(%d,%d)\n", static_cast<int>(KELVARONS_INTERFACE_ID.PartA()),
                                       static_cast<int>(KELVARONS_INTERFACE_ID.PartB()));
  EXPECT_NE(ListenerText().find(line), std::wstring::npos) << Listener();
  // One of the host's own interfaces, which shows that the list is not limited to this plugin.
  EXPECT_NE(ListenerText().find(L": LayerManager - Interface_ID(2013206281,421031574)\n"), std::wstring::npos);
}

TEST_F(DeveloperActionsTest, ActionZeroMakesANodeHoldingTenEmptySlots) {
  Run(L"Kelvarons.Action 0");
  RefHolder* holder = nullptr;
  // The walk stops at the first node whose object is a RefHolder. Each other node sets the pointer
  // back to null, so null afterwards means that none was found.
  GetCOREInterface()->EnumerateNodes([&](INode* node) {
    holder = dynamic_cast<RefHolder*>(node->GetObjectRef());
    return holder == nullptr;
  });
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->NumRefs(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(holder->GetReference(i), nullptr);
}

TEST_F(DeveloperActionsTest, ActionOneAsksALayeredControllerForTheSwitchesOfLayerZero) {
  INode* node = BoxNamed(L"Sphere001");
  auto* control = new LayeredControl;
  node->SetTMController(control);
  // Called from C++ so that the controller itself can be handed over as the target.
  GetKelvaronsInterface()->Action(1, control, nullptr, 0, 0, 0.0f);
  // Exactly one question for layer 0, although the controller reports two layers.
  EXPECT_EQ(control->muteAsked, std::vector<int>{0});
  EXPECT_EQ(control->lockAsked, std::vector<int>{0});
  // Anything else, or nothing, is left alone.
  GetKelvaronsInterface()->Action(1, node, nullptr, 0, 0, 0.0f);
  GetKelvaronsInterface()->Action(1, nullptr, nullptr, 0, 0, 0.0f);
}

TEST_F(DeveloperActionsTest, TheErrorDialogShowsTheSampleFiftyTimes) {
  Run(L"Kelvarons.Action 9");
  const auto& records = UIService::Get().Records();
  const auto dialog = std::find_if(records.begin(), records.end(),
                                   [](const UIRecord& r) { return r.kind == UIRecord::Kind::Dialog; });
  ASSERT_NE(dialog, records.end());
  EXPECT_EQ(dialog->resourceId, 132);
  // The texts of all controls are joined, so the count does not depend on which control shows the
  // lines.
  std::wstring all;
  for (const auto& [id, text] : dialog->controlTexts) all += text;
  int lines = 0;
  // Each search starts one character past the last hit, so every occurrence is counted once.
  for (std::size_t at = all.find(L"Sample error line"); at != std::wstring::npos; at = all.find(L"Sample error line", at + 1))
    ++lines;
  EXPECT_EQ(lines, 50);
}

TEST_F(DeveloperActionsTest, TheMessageBoxesShowAndQuietModeIsPutBack) {
  // Both boxes are expected even when the host is quiet, and afterwards the mode must be what it
  // was before the command, whether on or off.
  for (bool quiet : {false, true}) {
    UIService::Get().ClearRecords();
    UIService::Get().SetQuietMode(quiet);
    Run(L"Kelvarons.Action 10");
    EXPECT_EQ(UIService::Get().GetQuietMode(), quiet);
    const auto& records = UIService::Get().Records();
    ASSERT_EQ(records.size(), 2u) << quiet;
    EXPECT_EQ(records[0].text, L"Mi perro 1");
    EXPECT_EQ(records[1].text, L"Mi perro 2");
    for (const UIRecord& box : records) {
      EXPECT_EQ(box.caption, L"Test");
      // The mask keeps only the icon bits of the message box type, so the choice of buttons does
      // not matter here.
      EXPECT_EQ(box.type & 0xF0, MB_ICONERROR);
    }
  }
}

// Open, merge and save, each on the file the dialog gives (the save: on the
// scene's own file), each printing its time.
TEST_F(DeveloperActionsTest, TheFileCommandsOpenMergeAndSaveTheChosenFile) {
  const std::wstring file = PathOf(L"source.max");
  // The box is saved and the scene then reset, so any FromFile seen later can only have come from
  // the file.
  Run(L"box name:\"FromFile\"\nsaveMaxFile \"" + file + L"\"");
  ResetAll();
  std::vector<std::wstring> titles;
  // Plays the user in the dialog: go to the test folder, pick the file, press OK. The titles are
  // kept to tell which command asked.
  auto choose = [&](const OpenFileDialogView& view) {
    titles.push_back(view.title);
    return std::vector<OpenFileStep>{OpenFileStep::ChangeFolder(dir_.wstring()), OpenFileStep::SelectFiles({L"source.max"}),
                                     OpenFileStep::Press(IDOK)};
  };
  SetOpenFileDialogPolicy(choose);

  // Local marks the scene as it was before the command: opening a file must drop it, merging must
  // keep it. It is made again before the merge because the opening removed it.
  BoxNamed(L"Local");
  Run(L"Kelvarons.Action 16");
  EXPECT_NE(Node(L"FromFile"), nullptr);
  EXPECT_EQ(Node(L"Local"), nullptr) << "opened, not merged";
  EXPECT_TRUE(FigureLine(ListenerText(), L"Open Max File Time")) << Listener();

  BoxNamed(L"Local");
  Run(L"Kelvarons.Action 17");
  EXPECT_NE(Node(L"Local"), nullptr);
  // Looking up the name would find one node and miss the other, so they are counted: one from the
  // opening and one from the merge make 2.
  int fromFile = 0;
  GetCOREInterface()->EnumerateNodes([&](INode* n) {
    fromFile += std::wstring(n->GetName()) == L"FromFile";
    return true;
  });
  EXPECT_EQ(fromFile, 2);
  EXPECT_TRUE(FigureLine(ListenerText(), L"Merge Max File Time")) << Listener();
  EXPECT_EQ(titles, (std::vector<std::wstring>{L"Open Max File", L"Merge Max File"}));

  // Local has been only in memory since the merge. Finding it after a reset and a fresh load
  // proves that the save went to source.max.
  Run(L"Kelvarons.Action 18");
  EXPECT_TRUE(FigureLine(ListenerText(), L"Save Max File Time")) << Listener();
  ResetAll();
  GetCOREInterface()->LoadFromFile(file.c_str());
  EXPECT_NE(Node(L"Local"), nullptr) << "saved to the opened file";
}

TEST_F(DeveloperActionsTest, TheFileCommandsDoNothingWithoutAFile) {
  BoxNamed(L"Local");
  // No policy means that the dialogs of 16 and 17 are cancelled. Action 18 has no file either, as
  // this scene was neither loaded nor saved.
  SetOpenFileDialogPolicy(nullptr);
  for (int index : {16, 17, 18}) Run(L"Kelvarons.Action " + std::to_wstring(index));
  EXPECT_NE(Node(L"Local"), nullptr);
  EXPECT_EQ(ListenerText().find(L"Time"), std::wstring::npos) << Listener();
}

TEST_F(DeveloperActionsTest, TheQuickTimingsPrintTheirLineOnlyWithTheirNodes) {
  for (int index : {33, 35}) {
    the_listener->ClearText();
    Run(L"Kelvarons.Action " + std::to_wstring(index));
    // In a scene without the named nodes 33 must print nothing, while 35 prints its time all the
    // same; hence the comparison with the index.
    EXPECT_EQ(FigureLine(ListenerText(), L"the Time"), index == 35) << index;
  }
  BuildProbeScene();
  for (int index : {33, 35}) {
    // Both commands print under the same label, so the text is emptied before each one; otherwise
    // the line of 33 would pass for that of 35.
    the_listener->ClearText();
    Run(L"Kelvarons.Action " + std::to_wstring(index));
    EXPECT_TRUE(FigureLine(ListenerText(), L"the Time")) << index << Listener();
  }
}

TEST_F(DeveloperActionsTest, ActionFiftyOnePrintsThroughAScript) {
  Run(L"Kelvarons.Action 51");
  EXPECT_NE(ListenerText().find(L"\"chango\""), std::wstring::npos) << Listener();
}

// The actions that only look or probe leave the scene as it was, whether or
// not their fixed-name nodes are there.
TEST_F(DeveloperActionsTest, TheProbesLeaveTheSceneAsItWas) {
  for (bool withNodes : {false, true}) {
    ResetAll();
    if (withNodes) BuildProbeScene();
    const int before = NodeCount();
    // Commands that add nodes or change records, such as 0 and 24 to 30, are left out because they
    // have tests of their own. 99 and -1 are numbers no other test uses, and they must change
    // nothing either.
    for (int index : {1, 2, 3, 6, 7, 8, 11, 12, 13, 14, 15, 19, 20, 21, 22, 23, 34, 36, 37, 38, 39, 40, 41, 99, -1}) {
      Run(L"Kelvarons.Action " + std::to_wstring(index) + L" value:30.0");
      EXPECT_EQ(NodeCount(), before) << index;
    }
    // Whatever the probes do with layers, the default layer, named 0, has to be there afterwards.
    EXPECT_EQ(GetCOREInterface13()->GetLayerManager()->GetLayer(L"0") != nullptr, true);
  }
}

// 24: attribute records of older scenes leave the records; the others stay.
// 29: the same by any place in the path, then the attributes themselves.
TEST_F(DeveloperActionsTest, TheRepairsDropTheObsoleteAttributeRecords) {
  RecordScene scene = BuildRecordScene();
  Run(L"Kelvarons.Action 24");
  // Action 24 goes by the exact place: CAC first in a node's path, second in a material's. So each
  // node record loses one of its four paths and the material record two, while the same names at
  // other depths stay.
  for (RefNode* record : {scene.first, scene.second})
    EXPECT_EQ(PathsOf(record),
              (std::vector<std::wstring>{L"CAC/DirectX Manager", L"Object/CAC/mental ray: material custom attribute",
                                         L"Transform/Position"}));
  EXPECT_EQ(PathsOf(scene.material), (std::vector<std::wstring>{L"CAC/DirectX Manager", L"Stone/Diffuse"}));

  // The attributes themselves, on an object of the user's own.
  Object* crate = BoxNamed(L"Crate")->GetObjectRef();
  // The container does not exist until it is allocated; without this call the next line would have
  // nothing to return.
  crate->AllocCustAttribContainer();
  ICustAttribContainer* container = crate->GetCustAttribContainer();
  container->AppendCustAttrib(new NamedAttrib(L"DirectX Manager"));
  container->AppendCustAttrib(new NamedAttrib(L"Wall Data"));
  container->AppendCustAttrib(new NamedAttrib(L"mental ray: material custom attribute"));
  Run(L"Kelvarons.Action 29");
  for (RefNode* record : {scene.first, scene.second})
    EXPECT_EQ(PathsOf(record), std::vector<std::wstring>{L"Transform/Position"});
  EXPECT_EQ(PathsOf(scene.material), std::vector<std::wstring>{L"Stone/Diffuse"});
  // Two of the three attributes go by their names, and the one with an unlisted name is kept.
  ASSERT_EQ(container->GetNumCustAttribs(), 1);
  EXPECT_STREQ(container->GetCustAttrib(0)->GetName(false), L"Wall Data");
}

// 25, 26: every helper lets go of all its node (material) records; 27, 28:
// one helper of one record, by positions, and nothing out of range.
TEST_F(DeveloperActionsTest, TheRecordTablesAreReleasedWholeOrByPosition) {
  // House is built first, so it is helper 0 and Barn is helper 1 in the positions below.
  RecordScene house = BuildRecordScene(L"House");
  RecordScene barn = BuildRecordScene(L"Barn");
  // index2 picks the helper and index3 the record in it, both counted from 0. The slot is set to
  // null and stays in the table, so the positions of the other records do not move.
  Run(L"Kelvarons.Action 27 index2:1 index3:1");
  EXPECT_EQ(house.helper->refNodes[1], house.second);
  EXPECT_EQ(barn.helper->refNodes[0], barn.first);
  EXPECT_EQ(barn.helper->refNodes[1], nullptr) << "the second helper's second record";
  Run(L"Kelvarons.Action 28 index2:0 index3:0");
  EXPECT_EQ(house.helper->refMaterials[0], nullptr);
  EXPECT_NE(barn.helper->refMaterials[0], nullptr);
  // With two helpers, 2 is the first helper position past the end. The other cases are a record
  // position too high and each of the two below zero.
  for (const wchar_t* outOfRange : {L"index2:2 index3:0", L"index2:(-1) index3:0", L"index2:0 index3:5", L"index2:0 index3:(-1)"}) {
    Run(std::wstring(L"Kelvarons.Action 27 ") + outOfRange);
    Run(std::wstring(L"Kelvarons.Action 28 ") + outOfRange);
  }
  EXPECT_EQ(house.helper->refNodes[0], house.first);
  EXPECT_EQ(barn.helper->refMaterials[0], barn.material);

  // The whole tables go here, with a count of 0, where release by position left a null slot.
  // Barn's node table and House's material table hold such a slot by now, so 25 and 26 have to
  // cope with one.
  Run(L"Kelvarons.Action 25");
  EXPECT_EQ(house.helper->refNodes.Count(), 0);
  EXPECT_EQ(barn.helper->refNodes.Count(), 0);
  EXPECT_EQ(barn.helper->refMaterials.Count(), 1) << "material records stay";
  Run(L"Kelvarons.Action 26");
  EXPECT_EQ(barn.helper->refMaterials.Count(), 0);
  EXPECT_NE(Node(L"Wall"), nullptr) << "the nodes stay";
}

// 30, 32: the selected nodes' records are reset with the flag word of the
// action (30: the transform, 32: the object properties), the others not.
TEST_F(DeveloperActionsTest, TheSelectedNodesRecordsAreResetByTheActionsFlags) {
  const std::wstring file = PathOf(L"yard.max");
  Run(L"box name:\"Wall\"\nbox name:\"Door\"\nsaveMaxFile \"" + file + L"\"");
  ResetAll();
  // Without load:false the file is merged at once, which gives the two node records the test
  // needs.
  Run(L"r = Kelvarons.AddKelvaron \"" + file + L"\"");
  // Positions are counted from 0 in C++; the same helper is number 1 to a script.
  KelvaronsHelper* helper = HelperOf(GetKelvaronsInterface()->GetKelvaron(0));
  ASSERT_NE(helper, nullptr);
  ASSERT_EQ(helper->refNodes.Count(), 2);
  struct Case {
    int action;
    DWORD reset;
    DWORD kept;
  };
  // The two cases mirror each other: each action must clear its own flag and leave alone the one
  // the other action clears.
  for (const Case& c : {Case{30, OverrideObjectOffsetTM, OverrideHidden}, Case{32, OverrideHidden, OverrideObjectOffsetTM}}) {
    // Set again on both records in each pass, because the pass before has cleared a flag of the
    // first.
    for (RefNode* record : helper->refNodes) record->SetOverrideFlag(OverrideObjectOffsetTM | OverrideHidden, TRUE, FALSE);
    GetCOREInterface()->SelectNode(helper->refNodes[0]->GetNode());
    Run(L"Kelvarons.Action " + std::to_wstring(c.action));
    EXPECT_EQ(helper->refNodes[0]->TestOverrideFlag(c.reset), 0) << c.action;
    EXPECT_NE(helper->refNodes[0]->TestOverrideFlag(c.kept), 0) << c.action;
    // Compared with the full mask, since a test for non-zero would still pass if one of the two
    // flags had been lost.
    EXPECT_EQ(helper->refNodes[1]->TestOverrideFlag(c.reset | c.kept), static_cast<int>(c.reset | c.kept))
        << "not selected: " << c.action;
  }
}
