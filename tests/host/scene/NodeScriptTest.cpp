// Node and layer built-ins of the script language: each property reads back
// what was set and reaches the node's own setter; parents, children and
// grouping; user properties; transform locks; layers by name.
#include "SceneFixture.h"
#include "objects/HelperObject.h"
#include "scene/LayerManager.h"
#include "script/ScriptEngine.h"

namespace {

// Scripts are run through the engine and their effect is then checked on the C++ side, so a
// property that merely echoed the script's value without reaching the node would fail.
class NodeScriptTest : public SceneTest {
protected:
  static ScriptValue Run(const wchar_t* script) { return ScriptEngine::Run(script); }
  // What the script prints, or its error.
  static std::wstring Printed(const wchar_t* script) {
    // Only a ScriptError becomes text. A failing script thus shows its message beside the expected
    // output; other exceptions pass through to the test framework.
    try {
      return Run(script).Repr();
    } catch (const ScriptError& e) {
      return e.ErrorMessage().str();
    }
  }
};

// Each row: the script (on a box called Crate), what it prints, and what the
// node says afterwards.
struct ScriptCase {
  // May hold several expressions separated by semicolons; the value of the last one is what gets
  // printed, and a plain assignment yields the assigned value.
  const wchar_t* script;
  const wchar_t* printed;
  // A plain function pointer, so the lambdas in the table cannot capture anything and get all they
  // need from the node.
  bool (*check)(INode*);
};

// The rows share one node and their order matters: unhide needs the hide before it, and clearing
// the transform locks needs the row that sets them. The colour 10 20 30 reads back as 0x001E140A
// because red is the lowest byte: 0x0A, 0x14, 0x1E. The offset rotation of 90 degrees about z has
// sin 45° = 0.7071 as its quaternion z.
const ScriptCase kCases[] = {
    {L"$Crate.wirecolor = color 10 20 30; $Crate.wirecolor == color 10 20 30", L"true",
     [](INode* n) { return n->GetWireColor() == 0x001E140Au; }},
    {L"hide $Crate; $Crate.isHidden", L"true", [](INode* n) { return n->IsHidden() != 0; }},
    {L"unhide $Crate; $Crate.isHidden", L"false", [](INode* n) { return n->IsHidden() == 0; }},
    {L"freeze $Crate; $Crate.isFrozen", L"true", [](INode* n) { return n->IsFrozen() != 0; }},
    {L"$Crate.isFrozen = false", L"false", [](INode* n) { return n->IsFrozen() == 0; }},
    {L"$Crate.boxMode = true; $Crate.boxMode", L"true", [](INode* n) { return n->GetBoxMode() != 0; }},
    {L"$Crate.backfaceCull = true", L"true", [](INode* n) { return n->GetBackCull() != 0; }},
    {L"$Crate.xray = true", L"true", [](INode* n) { return n->HasXRayMtl() != 0; }},
    {L"$Crate.vertexColorType = #alpha; $Crate.vertexColorType", L"#alpha",
     [](INode* n) { return n->GetVertexColorType() == 2; }},
    {L"$Crate.renderable = false; $Crate.renderable", L"false", [](INode* n) { return n->Renderable() == 0; }},
    {L"$Crate.receiveShadows", L"true", [](INode* n) { return n->RcvShadows() != 0; }},
    {L"$Crate.primaryVisibility = false", L"false", [](INode* n) { return n->GetPrimaryVisibility() == 0; }},
    {L"$Crate.motionBlur = #image; $Crate.motionBlur", L"#image", [](INode* n) { return n->MotBlur() == 2; }},
    {L"$Crate.visibility = 0.5; $Crate.visibility", L"0.5", [](INode* n) { return n->GetVisibility(0) == 0.5f; }},
    {L"$Crate.boneEnable = true", L"true", [](INode* n) { return n->GetBoneNodeOnOff() != 0; }},
    {L"$Crate.boneAxis = #z; $Crate.boneAxis", L"#z", [](INode* n) { return n->GetBoneAxis() == 2; }},
    {L"$Crate.objectOffsetPos = [1,2,3]; $Crate.objectOffsetPos", L"[1,2,3]",
     [](INode* n) { return n->GetObjOffsetPos() == Point3(1.0f, 2.0f, 3.0f); }},
    {L"$Crate.objectOffsetScale = [2,2,2]; $Crate.objectOffsetScale", L"[2,2,2]",
     [](INode* n) { return n->GetObjOffsetScale().s == Point3(2.0f, 2.0f, 2.0f); }},
    {L"$Crate.objectOffsetRot = [0,0,90]; r = $Crate.objectOffsetRot; r.x == 0 and r.y == 0 and r.z > 89.999 and r.z < 90.001", L"true",
     [](INode* n) { return std::abs(n->GetObjOffsetRot().z - 0.70710678f) < 1e-5f; }},
    {L"setUserProp $Crate \"speed\" 12; getUserProp $Crate \"SPEED\"", L"12",
     [](INode* n) { return n->UserPropExists(L"speed") != 0; }},
    {L"setUserProp $Crate \"label\" \"big box\"; getUserProp $Crate \"label\"", L"\"big box\"",
     [](INode* n) { return n->UserPropExists(L"label") != 0; }},
    {L"getUserProp $Crate \"missing\"", L"undefined", [](INode* n) { return n->UserPropExists(L"missing") == 0; }},
    {L"setTransformLockFlags $Crate #{1,5,9}; getTransformLockFlags $Crate", L"#{1, 5, 9}",
     [](INode* n) {
       // The lock numbers run through x, y, z for position (1 to 3), rotation (4 to 6) and scale
       // (7 to 9), so 1, 5 and 9 are position x, rotation y and scale z. Position y, number 2, is
       // checked as one that must stay unlocked.
       return n->GetTransformLock(INODE_LOCKPOS, INODE_LOCK_X) && n->GetTransformLock(INODE_LOCKROT, INODE_LOCK_Y) &&
              n->GetTransformLock(INODE_LOCKSCL, INODE_LOCK_Z) && !n->GetTransformLock(INODE_LOCKPOS, INODE_LOCK_Y);
     }},
    {L"setTransformLockFlags $Crate #none; (getTransformLockFlags $Crate).numberSet", L"0",
     [](INode* n) { return !n->GetTransformLock(INODE_LOCKROT, INODE_LOCK_Y); }},
};

TEST_F(NodeScriptTest, EachPropertyReachesTheNodesSetter) {
  // The name is what $Crate in the scripts looks up.
  INode* crate = MakeNode(L"Crate");
  for (const ScriptCase& c : kCases) {
    // The trace needs narrow text; copying character by character is enough because the scripts
    // hold only ASCII.
    SCOPED_TRACE(testing::Message() << std::string(c.script, c.script + wcslen(c.script)));
    EXPECT_EQ(Printed(c.script), c.printed);
    EXPECT_TRUE(c.check(crate));
  }
}

TEST_F(NodeScriptTest, BadValuesAreScriptErrors) {
  MakeNode(L"Crate");
  // Run is used here and not Printed, which would catch the ScriptError and turn it into text. The
  // cases are an unknown name, an assignment to children, and twice a number where a node is
  // wanted.
  EXPECT_THROW(Run(L"$Crate.motionBlur = #fast"), ScriptError);
  EXPECT_THROW(Run(L"$Crate.children = #()"), ScriptError);
  EXPECT_THROW(Run(L"$Crate.parent = 3"), ScriptError);
  EXPECT_THROW(Run(L"hide 3"), ScriptError);
}

TEST_F(NodeScriptTest, ParentsChildrenAndGroups) {
  // The variables a, b and c are used by the later scripts, so this test relies on the engine
  // keeping them from one Run to the next.
  Run(L"a = box name:\"A\" pos:[0,0,0]; b = box name:\"B\" pos:[10,0,0]; c = box name:\"C\" pos:[4,4,0]");
  EXPECT_EQ(Printed(L"b.parent = a; b.parent"), L"$A");
  EXPECT_EQ(Printed(L"a.children.count"), L"1");
  EXPECT_EQ(Printed(L"b.pos"), L"[10,0,0]") << "linking keeps the world position";
  EXPECT_EQ(Printed(L"b.parent = undefined; b.parent"), L"undefined");

  EXPECT_EQ(Printed(L"g = group #(a, b) name:\"Crates\"; g.isGroupHead"), L"true");
  INode* head = ip->GetINodeByName(L"Crates");
  ASSERT_NE(head, nullptr);
  // A at x 0 and B at x 10 give 5. C is not in the group yet and does not count.
  EXPECT_EQ(head->GetNodeTM(0).GetTrans(), Point3(5.0f, 0.0f, 0.0f)) << "at the members' centre";
  EXPECT_EQ(dynamic_cast<HelperObject*>(head->GetObjectRef()) != nullptr, true);
  EXPECT_EQ(Printed(L"a.isGroupMember and b.isGroupMember and a.parent == g"), L"true");

  Run(L"attachObjects g c");
  EXPECT_EQ(Printed(L"c.parent == g and c.isGroupMember"), L"true");
  // The head stands at x 5, so keeping the world position means a new position relative to the
  // head; carrying the old numbers over unchanged would have put C at [9,4,0].
  EXPECT_EQ(Printed(L"c.pos"), L"[4,4,0]");

  Run(L"ungroup g");
  EXPECT_EQ(ip->GetINodeByName(L"Crates"), nullptr);
  // Joined with "or", so it prints false only if both have lost the mark: A, grouped at the start,
  // and C, attached later.
  EXPECT_EQ(Printed(L"a.isGroupMember or c.isGroupMember"), L"false");
  EXPECT_EQ(Printed(L"a.parent"), L"undefined");
  // B was five units from the head that is now gone, so its position has to be worked out again
  // for it to stay at 10.
  EXPECT_EQ(Printed(L"b.pos"), L"[10,0,0]");
}

TEST_F(NodeScriptTest, LayersByName) {
  Run(L"b = box name:\"Crate\"");
  // Makes sure the layer does not exist yet, so that the lookups below find the one the script
  // creates.
  EXPECT_EQ(Printed(L"(LayerManager.getLayerFromName \"Props\") == undefined"), L"true");
  Run(L"l = LayerManager.newLayerFromName \"Props\"; l.addNode b");
  ILayer* props = GetCOREInterface13()->GetLayerManager()->GetLayer(L"Props");
  ASSERT_NE(props, nullptr);
  EXPECT_EQ(ip->GetINodeByName(L"Crate")->GetLayer(), props);
  EXPECT_EQ(Printed(L"b.layer.name"), L"\"Props\"");
  EXPECT_EQ(Printed(L"(LayerManager.getLayerFromName \"Props\").name"), L"\"Props\"");
  // The result is only printed and not assigned, so l still holds the first layer for the rename
  // below.
  EXPECT_EQ(Printed(L"LayerManager.newLayerFromName \"Props\""), L"undefined") << "the name is taken";
  Run(L"l.name = \"Crates\"");
  // The pointer was fetched before the rename, so this also shows that the script renames the
  // layer in place and does not make a new one.
  EXPECT_EQ(props->GetName(), L"Crates");
}

} // namespace
