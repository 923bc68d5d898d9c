// The helper mixin's developer test commands, run as `helperNode.Action n`
// on scenes with the fixed node names the commands look for.
#include "plugin/helper/CoreInterfaceFixture.h"

#include "anim/MatrixControl.h"
#include "helper/KelvaronsHelper.h"
#include "mtl/StdMtl.h"
#include "objects/BoxObject.h"
#include "records/RefHolder.h"
#include "scene/LayerManager.h"

#include <map>
#include <regex>

namespace {

// A bone's transform controller whose reference 4 holds what the bone
// probe takes away and puts back.
class BoneControl : public MatrixControl {
public:
  // Five references make index 4 the last valid one; the lower indexes are passed on to
  // MatrixControl.
  int NumRefs() override { return 5; }
  RefTargetHandle GetReference(int i) override { return i == 4 ? extra_ : MatrixControl::GetReference(i); }
  // Just stores the pointer. The test sets the reference through ReplaceReference, which does the
  // dependency bookkeeping and calls this.
  void SetReference(int i, RefTargetHandle target) override {
    if (i == 4)
      extra_ = target;
    else
      MatrixControl::SetReference(i, target);
  }

private:
  RefTargetHandle extra_ = nullptr;
};

} // namespace

// Sends numbered commands to one helper through the script and judges them by the answer, the
// listener's text, the scene or the UI records. Tests that compare printed text clear the listener
// first, since text from earlier commands stays in it.
class HelperActionsTest : public CoreInterfaceFixture {
protected:
  void SetUp() override {
    CoreInterfaceFixture::SetUp();
    // With load:false the named file need not exist. The script variable h stays defined between
    // runs, and Action depends on it.
    Run(L"h = Kelvarons.AddKelvaron \"" + PathOf(L"none.max") + L"\" load:false");
  }

  // Returns the answer as the text the script prints, so expectations compare with strings such as
  // "-1".
  static std::wstring Action(int index) { return Run(L"h.Action " + std::to_wstring(index)); }

  // Boxes serve for bones, planes and spheres alike, because the commands find their nodes by
  // name.
  static INode* BoxNamed(const MCHAR* name) {
    INode* node = GetCOREInterface()->CreateObjectNode(new BoxObject);
    node->SetName(name);
    return node;
  }

  // A handle can be looked up after its object is deleted, where a kept pointer could not be
  // followed. It does not keep the object alive.
  static AnimHandle HandleOf(Animatable* anim) { return Animatable::GetHandleByAnim(anim); }
  static bool Alive(AnimHandle handle) { return Animatable::GetAnimByHandle(handle) != nullptr; }
};

// The rig probes answer -1 without "Bip001" (6: without its head's end
// node), -2 when its controller is no biped's.
TEST_F(HelperActionsTest, TheRigProbesAnswerWhatIsMissing) {
  const std::map<int, const wchar_t*> bare{{0, L"-1"}, {2, L"-1"}, {4, L"-1"}, {5, L"-1"}, {6, L"-1"}, {7, L"-1"}};
  for (const auto& [index, result] : bare) EXPECT_EQ(Action(index), result) << index;
  // A plain box takes the name, so the look-up succeeds but its controller is no biped's. Command
  // 7 is satisfied by the name and now answers 0, while 6 still lacks the head's end node.
  BoxNamed(L"Bip001");
  const std::map<int, const wchar_t*> rig{{0, L"-2"}, {2, L"-2"}, {4, L"-2"}, {5, L"-2"}, {6, L"-1"}, {7, L"0"}};
  for (const auto& [index, result] : rig) EXPECT_EQ(Action(index), result) << index;
  BoxNamed(L"Bip001 HeadNub");
  EXPECT_EQ(Action(6), L"0");
}

// On a rig: 0 lists its nodes by part and link, 2 asks it for the parts of
// the sample nodes (none of them its own), 4 prints its modes, 5 turns figure
// mode on.
TEST_F(HelperActionsTest, TheRigProbesReadAndSwitchARig) {
  // The one prop asked for here is the "Bip001 Prop1" node expected in the list below.
  Run(L"bipedRig name:\"Bip001\" props:1");
  // A sample node outside the rig, for which command 2 prints three zeros.
  BoxNamed(L"Box001");
  the_listener->ClearText();
  EXPECT_EQ(Action(0), L"0");
  const std::wstring nodes = the_listener->Text();
  EXPECT_NE(nodes.find(L"BipNode: 0, 2, Bip001 L Hand\n"), std::wstring::npos) << nodes;
  EXPECT_NE(nodes.find(L"BipNode: 12, 0, Bip001\n"), std::wstring::npos);
  EXPECT_NE(nodes.find(L"BipNode: 19, 0, Bip001 Prop1\n"), std::wstring::npos);
  the_listener->ClearText();
  EXPECT_EQ(Action(2), L"0");
  EXPECT_EQ(the_listener->Text(), L"theNode: 0, 0, 0, Box001\n");
  the_listener->ClearText();
  EXPECT_EQ(Action(4), L"0");
  EXPECT_EQ(Action(5), L"0");
  EXPECT_EQ(Action(4), L"0");
  // The listener is not cleared between the two runs of command 4, so the text holds both: mode 0
  // before command 5 and mode 1 after it.
  EXPECT_EQ(the_listener->Text(), L"\nModes: 0, \n\nModes: 1,  - FIGURE ON\n");
}

TEST_F(HelperActionsTest, ActionThreeListsTheDependentsOfTheFirstSelectedNode) {
  INode* node = BoxNamed(L"Target");
  auto* holder = new RefHolder(1);
  GetCOREInterface()->CreateObjectNode(holder);
  // Makes the holder a dependent of the node, which is what the command has to list.
  holder->ReplaceReference(0, node);
  the_listener->ClearText();
  EXPECT_EQ(Action(3), L"0");
  // The answer is 0 with or without a selection, so the printed text is what tells the two cases
  // apart.
  EXPECT_EQ(the_listener->Text(), L"") << "nothing selected";
  GetCOREInterface()->SelectNode(node);
  EXPECT_EQ(Action(3), L"0");
  MSTR holderClass;
  holder->GetClassName(holderClass);
  // Searching backwards from position 0 can match at the very start alone, so this checks that the
  // text begins with a line break.
  EXPECT_EQ(the_listener->Text().rfind(L"\n", 0), 0u);
  // The line breaks on both sides keep a longer class name that contains this one from matching.
  EXPECT_NE(the_listener->Text().find(L"\n" + holderClass.str() + L"\n"), std::wstring::npos) << Listener();
}

TEST_F(HelperActionsTest, ActionNineMakesHelpersOnEventNodesUnderUniqueNames) {
  EXPECT_EQ(Action(9), L"0");
  // The second run finds the first name taken and has to number its node, giving
  // "KelvaronsHelper001".
  EXPECT_EQ(Action(9), L"0");
  for (const wchar_t* name : {L"KelvaronsHelper", L"KelvaronsHelper001"}) {
    INode* node = Node(name);
    ASSERT_NE(node, nullptr) << WStr(name).ToUTF8();
    EXPECT_NE(HelperOf(node), nullptr);
  }
}

// What the probe takes from the controllers lives on until it is put back,
// though the controllers were all that referenced it.
TEST_F(HelperActionsTest, TheBoneProbeKeepsWhatItTookUntilItPutsItBack) {
  INode* bones[3];
  ReferenceTarget* extras[3];
  AnimHandle handles[3];
  for (int i = 0; i < 3; ++i) {
    bones[i] = BoxNamed((L"Bone00" + std::to_wstring(i + 1)).c_str());
    auto* control = new BoneControl;
    bones[i]->SetTMController(control);
    extras[i] = new MatrixControl;
    // The controller holds the sole reference to its extra, so once the probe takes it away the
    // extra survives only if something else references it.
    control->ReplaceReference(4, extras[i]);
    handles[i] = HandleOf(extras[i]);
    // Builds the chain Bone001, Bone002, Bone003, each the parent of the next, which the probe has
    // to undo and restore.
    if (i > 0) bones[i - 1]->AttachChild(bones[i]);
  }
  EXPECT_EQ(Action(17), L"0");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(bones[i]->GetTMController()->GetReference(4), nullptr) << i;
    EXPECT_TRUE(Alive(handles[i])) << i;
  }
  // Taking the bones apart also unlinks them, leaving both former children directly under the
  // root.
  EXPECT_EQ(bones[1]->GetParentNode(), GetCOREInterface()->GetRootNode());
  EXPECT_EQ(bones[2]->GetParentNode(), GetCOREInterface()->GetRootNode());

  EXPECT_EQ(Action(18), L"0");
  EXPECT_EQ(bones[1]->GetParentNode(), bones[0]);
  EXPECT_EQ(bones[2]->GetParentNode(), bones[1]);
  // Compares pointers: the very objects that were taken must come back, not copies.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(bones[i]->GetTMController()->GetReference(4), extras[i]) << i;
  // Put back, they belong to the controllers alone again.
  bones[0]->GetTMController()->DeleteReference(4);
  // A probe that still held a reference after putting the extras back would keep this one alive.
  EXPECT_FALSE(Alive(handles[0]));
}

TEST_F(HelperActionsTest, ThePlaneProbesShareAndExchangeObjects) {
  INode* p1 = BoxNamed(L"Plane001");
  INode* p2 = BoxNamed(L"Plane002");
  INode* p3 = BoxNamed(L"Plane003");
  Object* o1 = p1->GetObjectRef();
  Object* o2 = p2->GetObjectRef();
  ReferenceTarget* block1 = o1->GetReference(0);
  ReferenceTarget* block2 = o2->GetReference(0);
  // With null blocks the exchange below would compare equal without anything having been
  // exchanged.
  ASSERT_NE(block1, nullptr);
  // Runs before the other two commands, while each plane still has an object of its own to
  // exchange blocks with.
  EXPECT_EQ(Action(21), L"0");
  EXPECT_EQ(o1->GetReference(0), block2);
  EXPECT_EQ(o2->GetReference(0), block1);

  EXPECT_EQ(Action(19), L"0");
  // Plane002 now shares Plane001's object, so o2 has lost its node and is not used from here on.
  EXPECT_EQ(p2->GetObjectRef(), o1);
  EXPECT_EQ(Action(20), L"0");
  EXPECT_EQ(p1->GetObjectRef(), p3->GetObjectRef());
  EXPECT_EQ(p2->GetObjectRef(), o1) << "Plane002 keeps the instance";
}

TEST_F(HelperActionsTest, ActionThirtySixPrintsTheMaterialFlagsFromBitZero) {
  INode* sphere = BoxNamed(L"Sphere001");
  EXPECT_EQ(Action(36), L"0");
  EXPECT_EQ(the_listener->Text().find(L"\n\n"), std::wstring::npos) << "no material, no line";
  auto* mtl = new StdMtl;
  sphere->SetMtl(mtl);
  mtl->SetMtlFlag((1 << 0) | (1 << 3) | (1 << 31));
  the_listener->ClearText();
  EXPECT_EQ(Action(36), L"0");
  // Bits 0 to 3 print as 1001, bits 4 to 30 as 27 zeros and bit 31 as the last 1, which makes 32
  // digits with the lowest bit first.
  EXPECT_EQ(the_listener->Text(), L"\n\n1001" + std::wstring(27, L'0') + L"1\n\n");
}

TEST_F(HelperActionsTest, TheLayerRenameTimingsEndOnTheShortName) {
  // Without a layer 1 both commands still answer 0 but print no timing.
  for (int index : {27, 28}) {
    the_listener->ClearText();
    EXPECT_EQ(Action(index), L"0");
    EXPECT_EQ(the_listener->Text(), L"") << "no layer 1: " << index;
  }
  // In the fresh scene this layer takes index 1, the one that both commands rename.
  ILayer* walls = GetCOREInterface13()->GetLayerManager()->CreateLayer(L"Walls");
  for (int index : {27, 28}) {
    the_listener->ClearText();
    EXPECT_EQ(Action(index), L"0");
    EXPECT_EQ(walls->GetName(), MSTR(L"esta frase es corta"));
    // The elapsed time varies from run to run, so the pattern fixes just its form: digits, a point
    // and six decimals. It has to match the whole text.
    EXPECT_TRUE(std::regex_match(the_listener->Text(), std::wregex(L"\nTimeA: [0-9]+\\.[0-9]{6}\n"))) << Listener();
  }
}

TEST_F(HelperActionsTest, ActionThirtyOneShowsTheWarningBoxAndMakesTheSlider) {
  EXPECT_EQ(Action(31), L"0");
  const auto& records = UIService::Get().Records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records[0].text, L"Macchiato 2027.");
  EXPECT_EQ(records[0].caption, L"Egg");
  // The mask keeps the icon bits of the message box type, so its button flags do not affect the
  // comparison.
  EXPECT_EQ(records[0].type & 0xF0, MB_ICONWARNING);
  // The script variable s is kept for the next line, which reads the slider's name.
  EXPECT_EQ(Run(L"s = getNodeByName \"theMacchiato\"\n#(s.maxVal, s.xPos, s.yPos)"), L"#(0.0, 0.02, 1.0)");
  EXPECT_NE(Run(L"s.sldName").find(L"macchiato"), std::wstring::npos);
}

// The probes whose operations the host does not define, and the look-ups,
// answer 0 and change no node.
TEST_F(HelperActionsTest, TheOtherProbesAnswerZeroAndLeaveTheScene) {
  // Gives the look-ups nodes to find, so that the unchanged count covers more than an empty scene.
  for (const wchar_t* name : {L"Sphere001", L"Sphere002", L"Box001", L"Camera001", L"PF Source 001", L"PF Source 002",
                              L"Render 001", L"Event 001"})
    BoxNamed(name);
  int before = 0;
  // The comma expression counts the node and then returns true, which keeps the enumeration going.
  GetCOREInterface()->EnumerateNodes([&](INode*) { return ++before, true; });
  // The last two indexes, 99 and -1, lie outside the run of the others and must be answered with 0
  // as well.
  for (int index : {1, 8, 10, 11, 12, 13, 14, 15, 16, 30, 32, 33, 34, 35, 37, 38, 99, -1}) EXPECT_EQ(Action(index), L"0") << index;
  int after = 0;
  GetCOREInterface()->EnumerateNodes([&](INode*) { return ++after, true; });
  EXPECT_EQ(after, before);
}
