// Node properties: each setter tells the node's dependents its own message
// and broadcasts its own notification, once; undo and redo put the value back
// and forth and tell the message again; every value survives a scene file,
// loaded or merged.
#include "SceneFixture.h"
#include "host/objects/ChunkRoundTrip.h"
#include "anim/DefaultControllers.h"
#include "anim/PRSControl.h"
#include "host/support/TestFolder.h"
#include "io/ChunkWriter.h"
#include "plugins/ClassDirectory.h"
#include "scene/NodeDisplay.h"
#include "scene/NodeRender.h"
#include "scene/SkinPose.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <initializer_list>

namespace {

// Records each message with its part id.
class MessageWatcher : public ReferenceMaker {
public:
  // Taking slot 0 through ReplaceReference makes the watcher a dependent of the target, which is
  // what brings the target's messages to NotifyRefChanged.
  explicit MessageWatcher(ReferenceTarget* target) { ReplaceReference(0, target); }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? target_ : nullptr; }
  void SetReference(int i, RefTargetHandle t) override {
    if (i == 0) target_ = t;
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID& partID, RefMessage message, BOOL) override {
    // Messages about references being added or removed concern who points at the target, not its
    // values, so they are left out; otherwise the exact comparisons of heard would depend on them.
    if (message != REFMSG_REF_ADDED && message != REFMSG_REF_DELETED) heard.push_back({message, partID});
    return REF_SUCCEED;
  }
  struct Heard {
    RefMessage message;
    PartID part;
    // Comparing both fields lets a test compare whole vectors, so an extra message, a missing one,
    // a wrong part id or a wrong order all fail.
    bool operator==(const Heard&) const = default;
  };
  std::vector<Heard> heard;

private:
  RefTargetHandle target_ = nullptr;
};

template <class I>
I* Iface(INode* node, Interface_ID id) {
  return dynamic_cast<I*>(node->GetInterface(id));
}

// One setter: set changes the value from its default, get reads it as a
// number, and what the change tells.
struct PropertyCase {
  const char* name;
  // Must move the value away from what the node holds and must be repeatable: the first test calls
  // it twice and expects the second call to tell nothing.
  std::function<void(INode*)> set;
  // Floats and 32-bit colours fit into a double exactly, so the tests can compare with EXPECT_EQ
  // and need no tolerance.
  std::function<double(INode*)> get;
  RefMessage message; // 0: none
  PartID part;
  int notification; // 0: none
};

// The rows run one after another on the same node and are not reset in between, and the save test
// sets them all before it checks any. A new row must therefore leave the values of the other rows
// alone.
const PropertyCase kCases[] = {
    {"wire colour", [](INode* n) { n->SetWireColor(0x00336699); }, [](INode* n) { return n->GetWireColor(); },
     REFMSG_NODE_WIRECOLOR_CHANGED, PART_ALL, 0},
    {"hidden", [](INode* n) { n->Hide(TRUE); }, [](INode* n) { return n->IsHidden(); }, REFMSG_NODE_DISPLAY_PROP_CHANGED,
     PART_DISP_HIDE, 0},
    {"frozen", [](INode* n) { n->Freeze(TRUE); }, [](INode* n) { return n->IsFrozen(); },
     REFMSG_NODE_DISPLAY_PROP_CHANGED, PART_DISP_FREEZE, 0},
    {"box mode", [](INode* n) { n->BoxMode(1); }, [](INode* n) { return n->GetBoxMode(); },
     REFMSG_NODE_DISPLAY_PROP_CHANGED, 0, NOTIFY_NODE_DISPLAY_PROPS_CHANGED},
    {"see-through", [](INode* n) { n->XRayMtl(1); }, [](INode* n) { return n->HasXRayMtl(); },
     REFMSG_NODE_DISPLAY_PROP_CHANGED, 0, NOTIFY_NODE_DISPLAY_PROPS_CHANGED},
    {"frozen in gray", [](INode* n) { n->SetShowFrozenInGray(0); }, [](INode* n) { return n->ShowFrozenInGray(); },
     REFMSG_NODE_DISPLAY_PROP_CHANGED, 0, NOTIFY_NODE_DISPLAY_PROPS_CHANGED},
    {"vertex colour channel", [](INode* n) { n->SetVertexColorMapChannel(7); },
     [](INode* n) { return n->GetVertexColorMapChannel(); }, REFMSG_NODE_DISPLAY_PROP_CHANGED, 0,
     NOTIFY_NODE_DISPLAY_PROPS_CHANGED},
    {"never degrade", [](INode* n) { Iface<INodeDisplayExtras>(n, NODE_DISPLAY_EXTRAS_INTERFACE)->SetNeverDegrade(TRUE); },
     [](INode* n) { return Iface<INodeDisplayExtras>(n, NODE_DISPLAY_EXTRAS_INTERFACE)->GetNeverDegrade(); },
     REFMSG_NODE_DISPLAY_PROP_CHANGED, 0, NOTIFY_NODE_DISPLAY_PROPS_CHANGED},
    {"display by layer",
     [](INode* n) { Iface<INodeDisplayControl>(n, NODE_DISPLAY_CONTROL_INTERFACE)->SetDisplayByLayer(TRUE); },
     [](INode* n) { return Iface<INodeDisplayControl>(n, NODE_DISPLAY_CONTROL_INTERFACE)->GetDisplayByLayer(); },
     REFMSG_NODE_DISPLAY_PROP_CHANGED, 0, NOTIFY_NODE_DISPLAY_PROPS_CHANGED},
    {"renderable", [](INode* n) { n->SetRenderable(FALSE); }, [](INode* n) { return n->Renderable(); },
     REFMSG_NODE_RENDERING_PROP_CHANGED, PART_ALL, NOTIFY_NODE_RENDER_PROPS_CHANGED},
    {"receive shadows", [](INode* n) { n->SetRcvShadows(FALSE); }, [](INode* n) { return n->RcvShadows(); },
     REFMSG_NODE_RENDERING_PROP_CHANGED, PART_ALL, NOTIFY_NODE_RENDER_PROPS_CHANGED},
    {"motion blur kind", [](INode* n) { n->SetMotBlur(2); }, [](INode* n) { return n->MotBlur(); },
     REFMSG_NODE_RENDERING_PROP_CHANGED, PART_ALL, NOTIFY_NODE_RENDER_PROPS_CHANGED},
    {"visibility", [](INode* n) { n->SetVisibility(0, 0.25f); }, [](INode* n) { return n->GetVisibility(0); },
     REFMSG_NODE_RENDERING_PROP_CHANGED, PART_ALL, NOTIFY_NODE_RENDER_PROPS_CHANGED},
    {"motion blur on", [](INode* n) { n->SetMotBlurOnOff(0, FALSE); }, [](INode* n) { return n->GetMotBlurOnOff(0); },
     REFMSG_NODE_RENDERING_PROP_CHANGED, PART_ALL, NOTIFY_NODE_RENDER_PROPS_CHANGED},
    {"render by layer",
     [](INode* n) { Iface<INodeDisplayControl>(n, NODE_DISPLAY_CONTROL_INTERFACE)->SetRenderByLayer(TRUE); },
     [](INode* n) { return Iface<INodeDisplayControl>(n, NODE_DISPLAY_CONTROL_INTERFACE)->GetRenderByLayer(); },
     REFMSG_NODE_RENDERING_PROP_CHANGED, PART_ALL, NOTIFY_NODE_RENDER_PROPS_CHANGED},
    {"GI switch",
     [](INode* n) {
       Iface<INodeGIProperties>(n, NODE_GI_PROPERTIES_INTERFACE)->SetGISwitch(INodeGIProperties::kExcluded, TRUE);
     },
     [](INode* n) {
       // Must name the same switch as the setter above, or before and after would read the same
       // and the row would fail.
       return Iface<INodeGIProperties>(n, NODE_GI_PROPERTIES_INTERFACE)->GetGISwitch(INodeGIProperties::kExcluded);
     },
     REFMSG_NODE_GI_PROP_CHANGED, PART_ALL, NOTIFY_NODE_RENDER_PROPS_CHANGED},
    {"GI value",
     [](INode* n) {
       // 3.5 has an exact binary form, so it comes back from the file and through the double
       // unchanged.
       Iface<INodeGIProperties>(n, NODE_GI_PROPERTIES_INTERFACE)->SetGIValue(INodeGIProperties::kMeshSize, 3.5f);
     },
     [](INode* n) {
       return Iface<INodeGIProperties>(n, NODE_GI_PROPERTIES_INTERFACE)->GetGIValue(INodeGIProperties::kMeshSize);
     },
     REFMSG_NODE_GI_PROP_CHANGED, PART_ALL, NOTIFY_NODE_RENDER_PROPS_CHANGED},
    {"bone on", [](INode* n) { n->SetBoneNodeOnOff(TRUE, 0); }, [](INode* n) { return n->GetBoneNodeOnOff(); }, 0, 0,
     NOTIFY_NODE_BONE_PROPS_CHANGED},
    {"bone axis", [](INode* n) { n->SetBoneAxis(2); }, [](INode* n) { return n->GetBoneAxis(); }, 0, 0,
     NOTIFY_NODE_BONE_PROPS_CHANGED},
    {"user properties", [](INode* n) { n->SetUserPropString(L"speed", L"12"); },
     [](INode* n) {
       MSTR buf;
       n->GetUserPropBuffer(buf);
       // The text has no number of its own, so its length stands in for it. In the form the user
       // property test below expects, "speed = 12" with its line end is 10 + 2 = 12 characters.
       return static_cast<double>(buf.str().size());
     },
     0, 0, NOTIFY_NODE_USER_PROPS_CHANGED},
    {"rotate y lock", [](INode* n) { n->SetTransformLock(INODE_LOCKROT, INODE_LOCK_Y, TRUE); },
     [](INode* n) { return n->GetTransformLock(INODE_LOCKROT, INODE_LOCK_Y); }, 0, 0, 0},
    {"object offset position", [](INode* n) { n->SetObjOffsetPos(Point3(1.0f, 2.0f, 3.0f)); },
     [](INode* n) { return n->GetObjOffsetPos().y; }, REFMSG_CHANGE, PART_TM, 0},
    {"object offset scale", [](INode* n) { n->SetObjOffsetScale(ScaleValue(Point3(2.0f, 2.0f, 2.0f))); },
     [](INode* n) { return n->GetObjOffsetScale().s.x; }, REFMSG_CHANGE, PART_TM, 0},
    {"skin position", [](INode* n) { Iface<ISkinPose>(n, SKIN_POSE_INTERFACE)->SetSkinPos(Point3(0.0f, 0.0f, 9.0f)); },
     [](INode* n) { return Iface<ISkinPose>(n, SKIN_POSE_INTERFACE)->SkinPos().z; }, 0, 0, 0},
    {"skin rotation",
     [](INode* n) {
       // The getter of this row sees only the flag of the rotation, so the row notices the change
       // of form but not the angles. The save test compares the whole RotationValue for that
       // reason.
       Iface<ISkinPose>(n, SKIN_POSE_INTERFACE)->SetSkinRot(RotationValue(Point3(0.5f, 0.0f, 0.0f), RotationValue::kZYX));
     },
     [](INode* n) { return Iface<ISkinPose>(n, SKIN_POSE_INTERFACE)->SkinRot().Flag(); }, 0, 0, 0},
    {"group member", [](INode* n) { n->SetGroupMember(TRUE); }, [](INode* n) { return n->IsGroupMember(); }, 0, 0, 0},
};

// Every notification code used in kCases has to be listed here: Record is registered for these
// codes alone, so a row with another code would find told empty.
constexpr int kNotifications[] = {NOTIFY_NODE_DISPLAY_PROPS_CHANGED, NOTIFY_NODE_RENDER_PROPS_CHANGED,
                                  NOTIFY_NODE_USER_PROPS_CHANGED, NOTIFY_NODE_BONE_PROPS_CHANGED};

// One node named Crate is watched in two ways: watcher hears the messages sent to its dependents,
// and Record collects the broadcasts in told. Comparing the two lists shows which channel a setter
// used and how often.
class NodePropertiesTest : public SceneTest {
protected:
  void SetUp() override {
    SceneTest::SetUp();
    // Recording starts before the node is made, so told may already hold entries when a test
    // begins; the tests that look at it clear it first.
    for (int code : kNotifications) RegisterNotification(&NodePropertiesTest::Record, this, code);
    node = MakeNode(L"Crate");
    // The watcher is attached after MakeNode has named the node, so that naming is not in heard.
    // The rename test counts on this, as it does not clear the list.
    watcher = new MessageWatcher(node);
  }
  void TearDown() override {
    // The same function, object and code as in SetUp have to be given. The registration carries a
    // pointer to this fixture, so it must end before the fixture does.
    for (int code : kNotifications) UnRegisterNotification(&NodePropertiesTest::Record, this, code);
    watcher->DeleteThis();
    // Removing a file that does not exist is no error here, so tests that never save need no
    // special case.
    std::filesystem::remove(file);
    SceneTest::TearDown();
  }
  static void Record(void* param, NotifyInfo* info) {
    auto* self = static_cast<NodePropertiesTest*>(param);
    const auto* nodes = static_cast<INodeTab*>(info->callParam);
    // The node is kept only when the broadcast carries a table of exactly one node; a missing
    // table, an empty one or a longer one is stored as null and then fails the comparison with the
    // expected node.
    self->told.push_back({info->intcode, nodes && nodes->Count() == 1 ? (*nodes)[0] : nullptr});
  }
  // The messages heard after a number of tellings: 1 after the set, 2 after undo, 3 after redo. A
  // case with message 0 gives an empty list whatever the number.
  std::vector<MessageWatcher::Heard> Expected(const PropertyCase& c, int times) const {
    std::vector<MessageWatcher::Heard> v;
    if (c.message)
      for (int i = 0; i < times; ++i) v.push_back({c.message, c.part});
    return v;
  }

  struct Told {
    int code;
    INode* node;
    bool operator==(const Told&) const = default;
  };
  INode* node = nullptr;
  MessageWatcher* watcher = nullptr;
  std::vector<Told> told;
  // The name of the running test is part of the file name, so tests of this fixture running side
  // by side do not write to the same file. The fixture is built while its test is current, so the
  // name is known here.
  std::filesystem::path file = TestFolder() /
                               ("kv_node_props_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                ".scene");
};

TEST_F(NodePropertiesTest, EachSetterTellsItsMessageAndNotificationOnceAndUndoes) {
  for (const PropertyCase& c : kCases) {
    SCOPED_TRACE(c.name);
    watcher->heard.clear();
    told.clear();
    const double before = c.get(node);

    theHold.Begin();
    c.set(node);
    theHold.Accept(L"Change");
    const double after = c.get(node);
    // Guards the table itself: a row that sets the value the node already has would make the
    // checks on messages and undo meaningless.
    EXPECT_NE(after, before);
    EXPECT_EQ(watcher->heard, Expected(c, 1));
    if (c.notification) EXPECT_EQ(told, (std::vector<Told>{{c.notification, node}}));
    else EXPECT_TRUE(told.empty());

    // The same value again changes and tells nothing.
    c.set(node);
    // The repeated set runs outside the hold and must leave the count at one; the undo below then
    // still takes back the first set.
    EXPECT_EQ(watcher->heard, Expected(c, 1));

    ASSERT_TRUE(theHold.Undo());
    EXPECT_EQ(c.get(node), before);
    EXPECT_EQ(watcher->heard, Expected(c, 2)) << "undo tells the dependents again";
    ASSERT_TRUE(theHold.Redo());
    // After the redo the row's value stays on the node, so later rows run on a node that carries
    // all the earlier changes.
    EXPECT_EQ(c.get(node), after);
    EXPECT_EQ(watcher->heard, Expected(c, 3));
    // One check for three steps: told was last cleared before the first set, so a broadcast from
    // the repeated set, the undo or the redo would make the size 2 or more.
    EXPECT_EQ(told.size(), c.notification ? 1u : 0u) << "undo and redo broadcast nothing";
  }
}

TEST_F(NodePropertiesTest, EveryValueSurvivesSavingLoadingAndMerging) {
  std::vector<double> set;
  for (const PropertyCase& c : kCases) {
    c.set(node);
    // Each value is read right after it is set, in the order of kCases, so set[i] belongs to
    // kCases[i]. A later row that disturbed an earlier one would show up as a mismatch in check.
    set.push_back(c.get(node));
  }
  // These two rotations are set apart from the table because one double cannot hold a quaternion.
  // Both are of unit length, 0.36 + 0.64 = 1.
  Iface<ISkinPose>(node, SKIN_POSE_INTERFACE)->SetSkinScaleOrient(Quat(0.0f, 0.6f, 0.0f, 0.8f));
  node->SetObjOffsetRot(Quat(0.0f, 0.0f, 0.6f, 0.8f));

  auto check = [&](INode* n) {
    // A fatal assertion leaves only the lambda. With a null node the remaining checks are skipped,
    // but the test goes on to its next step.
    ASSERT_NE(n, nullptr);
    for (std::size_t i = 0; i < std::size(kCases); ++i) EXPECT_EQ(kCases[i].get(n), set[i]) << kCases[i].name;
    EXPECT_EQ(Iface<ISkinPose>(n, SKIN_POSE_INTERFACE)->SkinScale().q, Quat(0.0f, 0.6f, 0.0f, 0.8f));
    EXPECT_EQ(Iface<ISkinPose>(n, SKIN_POSE_INTERFACE)->SkinRot(),
              RotationValue(Point3(0.5f, 0.0f, 0.0f), RotationValue::kZYX));
    EXPECT_EQ(n->GetObjOffsetRot(), Quat(0.0f, 0.0f, 0.6f, 0.8f));
    MSTR speed;
    // The key was stored as "speed"; asking for "SPEED" shows that case is still ignored after
    // loading.
    EXPECT_TRUE(n->GetUserPropString(L"SPEED", speed));
    EXPECT_EQ(speed, L"12");
  };

  ip->SaveToFile(file.wstring().c_str());
  // The watcher lets go of the node before the scene is reset. From here on node is not used
  // again: the loaded nodes are found by name or by position.
  watcher->DeleteReference(0);
  ip->ResetScene();
  ip->LoadFromFile(file.wstring().c_str());
  check(ip->GetINodeByName(L"Crate"));

  ip->MergeFromFile(file.wstring().c_str());
  // Merging adds to the loaded scene instead of replacing it, so there are two nodes and the
  // merged one comes last, at index 1.
  ASSERT_EQ(Root()->NumberOfChildren(), 2);
  check(Root()->GetChildNode(1));
}

// A node reads its run of property chunks in one step where the stream
// lends their bytes: whatever the chunks hold, it makes of them what the
// read chunk by chunk makes, and refuses what that refuses, saying the same.
TEST_F(NodePropertiesTest, PropertyChunksReadInOneStepAsChunkByChunk) {
  using Bytes = std::vector<BYTE>;
  const auto chunk = [](USHORT id, Bytes content) { return OneChunk(id, content); };
  // Lowest byte first: 0x00336699 becomes 99 66 33 00.
  const auto u32 = [](ULONG v) { return Bytes{BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; };
  const Bytes name = OneWStringChunk(0x0100, L"Crate");
  const Bytes wire = chunk(0x0110, u32(0x00336699));
  const Bytes hidden = chunk(0x0111, {1});
  const Bytes offsetPos = chunk(0x0160, Bytes(12, 0x3F));
  const Bytes userProps = OneWStringChunk(0x0190, L"speed = 12");
  // The id of the wire colour chunk, but with an empty sub-chunk inside where the four bytes of
  // the colour would be.
  const Bytes holdsChunks = [&] {
    ChunkWriter w;
    w.BeginChunk(0x0110);
    w.BeginChunk(0x0001);
    w.EndChunk();
    w.EndChunk();
    return w.Bytes();
  }();
  // The first two bytes are the id, so index 2 falls in the length. Patching that byte alone keeps
  // the header whole while the content ends too early.
  Bytes runsPast = chunk(0x0111, {1});
  runsPast[2] = 9; // says 9 bytes, holds 1

  // In each odd row a good chunk comes first, and hidden follows where the reader can still find a
  // next chunk, so the comparison also covers what happens around the odd one. The last two rows
  // end with the broken piece; the cut header has its id and a single byte of the length.
  const ChunkRun cases[] = {
      {"the chunks a save writes", {name, wire, hidden, offsetPos, userProps}},
      {"values before the name, one twice", {wire, hidden, name, chunk(0x0110, u32(7)), offsetPos}},
      {"a chunk of another id between values", {wire, chunk(0x0999, {1, 2}), hidden, offsetPos}},
      {"a value one byte short", {wire, chunk(0x0160, Bytes(11, 0)), hidden}},
      {"a value one byte long", {wire, chunk(0x0111, {1, 0}), hidden}},
      {"a value longer than any", {wire, chunk(0x0110, Bytes(40, 0)), hidden}},
      {"a value's chunk of sub-chunks", {wire, holdsChunks, hidden}},
      {"a value's chunk past the end", {wire, runsPast}},
      {"a header cut short", {wire, Bytes{0x11, 0x01, 0}}},
  };
  ClassDesc* cd = GetClassDirectory().FindClass(BASENODE_CLASS_ID, NODE_CLASS_ID);
  ASSERT_NE(cd, nullptr);
  // The pointer from Create is untyped, so it is first taken as a ReferenceTarget and only then
  // cast down to INode, which lets the compiler adjust it if the two differ. Each call gives a new
  // node.
  const auto make = [cd] { return static_cast<INode*>(static_cast<ReferenceTarget*>(cd->Create(TRUE))); };
  // This compares the two ways of reading with each other, and both could be wrong alike; the
  // checks below therefore also look at actual values and results.
  ExpectOneStepAsByChunk(make, cases);
  // What the cases show: the values are taken, and a broken chunk refused.
  INode* loaded = make();
  ASSERT_EQ(LoadChunks(*loaded, [&] {
              Bytes b;
              for (const Bytes& part : {wire, hidden, offsetPos}) b.insert(b.end(), part.begin(), part.end());
              return b;
            }()),
            IO_OK);
  EXPECT_EQ(loaded->GetWireColor(), 0x00336699u);
  EXPECT_TRUE(loaded->IsHidden());
  EXPECT_EQ(LoadChunks(*loaded, Bytes(runsPast)), IO_ERROR);
  // The test created this node itself through the class descriptor, so it also has to delete it.
  loaded->DeleteThis();
}

TEST_F(NodePropertiesTest, ARenameUndoesAndRedoesTellingTheDependentsAgain) {
  broadcasts.clear();
  theHold.Begin();
  node->SetName(L"Barrel");
  theHold.Accept(L"Rename");
  ASSERT_TRUE(theHold.Undo());
  EXPECT_STREQ(node->GetName(), L"Crate");
  ASSERT_TRUE(theHold.Redo());
  EXPECT_STREQ(node->GetName(), L"Barrel");
  // Three equal entries: one from SetName, one from the undo and one from the redo.
  EXPECT_EQ(watcher->heard, (std::vector<MessageWatcher::Heard>(3, {REFMSG_NODE_NAMECHANGE, PART_ALL})));
  EXPECT_EQ(Codes(), (std::vector<int>{NOTIFY_NODE_RENAMED})) << "undo and redo broadcast nothing";
}

TEST_F(NodePropertiesTest, AnimatedRenderValuesFollowTheirControllers) {
  Control* vis = NewDefaultFloatController();
  ASSERT_TRUE(node->SetVisController(vis));
  watcher->heard.clear();
  told.clear();
  // With a controller in the slot the value goes to the controller, so no render property
  // broadcast follows, unlike the visibility row of kCases, where the slot is empty.
  node->SetVisibility(0, 0.5f);
  EXPECT_FLOAT_EQ(node->GetVisibility(0), 0.5f);
  EXPECT_TRUE(told.empty()) << "the controller tells its own change";
  // Taking the controller off uncovers the node's own value. It reads 1.0 and not 0.5, which shows
  // that the set above did not write to both places.
  ASSERT_TRUE(node->SetVisController(nullptr));
  EXPECT_FLOAT_EQ(node->GetVisibility(0), 1.0f) << "the node's own value was never touched";
}

TEST_F(NodePropertiesTest, AValueSlotHoldingNoFloatControllerLeavesTheNodesOwnValue) {
  // A scene file may store any target in the slot, as this raw store does:
  // a transform controller there would write a matrix into the float.
  node->SetVisibility(0, 0.25f);
  // ReplaceReference fills the slot directly instead of going through SetVisController. The getter
  // must pass over the controller and still find 0.25, and the next set must reach the node's own
  // value although the slot is taken.
  ASSERT_EQ(node->ReplaceReference(INode::VIS_REF, new PRSControl()), REF_SUCCEED);
  EXPECT_FLOAT_EQ(node->GetVisibility(0), 0.25f);
  node->SetVisibility(0, 0.5f);
  EXPECT_FLOAT_EQ(node->GetVisibility(0), 0.5f);
}

TEST_F(NodePropertiesTest, UserPropertiesAreLinesOfKeysAndValues) {
  // The two lines differ on purpose, in the spaces around the equals sign and in the line end, so
  // both forms have to be understood.
  node->SetUserPropBuffer(L"Weight = 3\r\nname=crate one\n");
  MSTR v;
  EXPECT_TRUE(node->GetUserPropString(L"weight", v));
  EXPECT_EQ(v, L"3");
  // Spaces around the key asked for are dropped and case is ignored, while the space inside the
  // value "crate one" is kept.
  EXPECT_TRUE(node->GetUserPropString(L" Name ", v));
  EXPECT_EQ(v, L"crate one");
  EXPECT_FALSE(node->UserPropExists(L"speed"));

  node->SetUserPropString(L"WEIGHT", L"4");
  node->SetUserPropString(L"speed", L"fast");
  MSTR buf;
  node->GetUserPropBuffer(buf);
  // Setting an existing key rewrites its line in place with the new spelling, a new key goes to
  // the end, and the untouched line keeps its text but now ends in \r\n like the others.
  EXPECT_EQ(buf, L"WEIGHT = 4\r\nname=crate one\r\nspeed = fast\r\n");
}

TEST(RotationValueTest, EulerAnglesOfEveryOrderComeBackAsTheSameRotation) {
  // All three angles lie within a quarter turn of zero, about 1.571, so whichever of them is the
  // middle one in an order stays clear of the position where two axes line up.
  const Point3 angles(0.3f, -0.7f, 1.1f);
  for (int from = 0; from < 6; ++from) {
    const RotationValue rv(angles, from);
    EXPECT_EQ(rv.ToEulerAngles(from), angles);
    for (int to = 0; to < 6; ++to) {
      SCOPED_TRACE(testing::Message() << "from " << from << " to " << to);
      const Quat a = rv.ToQuat();
      const Quat b = RotationValue(rv.ToEulerAngles(to), to).ToQuat();
      const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
      // A quaternion and its negative are the same rotation, so the dot product of equal rotations
      // may be 1 or -1; its absolute value covers both.
      EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f);
    }
  }
  // A quaternion converts too, also where two axes line up.
  const RotationValue q(Quat::FromAngleAxis(1.5707963f, Point3(0.0f, 1.0f, 0.0f)));
  // A quarter turn about Y puts the middle angle of XYZ where X and Z turn about the same line.
  // The angles are then not unique, so the rotations are compared and not the angles.
  const Quat back = RotationValue(q.ToEulerAngles(RotationValue::kXYZ), RotationValue::kXYZ).ToQuat();
  const Quat a = q.ToQuat();
  EXPECT_NEAR(std::fabs(a.x * back.x + a.y * back.y + a.z * back.z + a.w * back.w), 1.0f, 1e-5f);
}

} // namespace
