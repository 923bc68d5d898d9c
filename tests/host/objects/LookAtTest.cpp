// Objects that look at a target, and the object families of cameras, space
// warps and particle systems: a targeted camera or light turns to its target
// node as the target moves, keeps it through a scene file and a clone, and
// lets go of it when the target is deleted; each script constructor makes an
// object of its family.
#include "ObjectSceneFixture.h"
#include "anim/LookAtControl.h"
#include "objects/CameraObject.h"
#include "objects/LookAtTargets.h"
#include "objects/ParticleSystem.h"
#include "objects/SpaceWarpObject.h"
#include "objects/TargetObject.h"
#include "refs/ReferenceTarget.h"
#include "scene/ViewExp.h"
#include "script/ScriptEngine.h"
#include "win/Interface7.h"

#include <cmath>

namespace {

// The tests here read a node's aim in two ways: the direction of its local Z axis, and the look-at
// controller found in its transform controller slot. A node without such a controller counts as
// not looking at anything, which is how the tests tell a free camera from an aimed one.
class LookAtTest : public ObjectSceneTest {
protected:
  // Row 2 of the node's matrix is its local Z axis in world space. A camera looks along -Z, so
  // this vector points from the target back to the camera: a camera at (0,-100,0) aimed at the
  // origin gives (0,-1,0).
  static Point3 Back(INode* node) { return node->GetNodeTM(0).GetRow(2); }
  // Positions and axes are compared by distance with a small tolerance, since a rotation worked
  // out in floats need not hit round values exactly.
  static bool Near(const Point3& a, const Point3& b) { return (a - b).Length() < 1e-4f; }
  // The cast gives null for a transform controller of another kind, so callers compare with null
  // to ask whether the node looks at something at all.
  static LookAtControl* LookAtOf(INode* node) { return dynamic_cast<LookAtControl*>(node->GetTMController()); }
};

// One camera goes through the whole life of a look-at link: made by script, target moved, saved
// and loaded, cloned, and the clone's target deleted. Each stage starts from the state the one
// before it left.
TEST_F(LookAtTest, ATargetedCameraFollowsItsTargetThroughMovesFilesAndClones) {
  ScriptEngine::Run(L"targetCamera name:\"Cam\" pos:[0,-100,0] target:[0,0,0] fov:60");
  INode* cam = ip->GetINodeByName(L"Cam");
  INode* target = ip->GetINodeByName(L"Cam.Target");
  ASSERT_NE(cam, nullptr);
  ASSERT_NE(target, nullptr);
  ASSERT_NE(LookAtOf(cam), nullptr);
  EXPECT_EQ(LookAtOf(cam)->GetTarget(), target);
  EXPECT_EQ(cam->GetObjectRef()->ClassID(), TARGET_CAMERA_CLASS_ID);
  EXPECT_EQ(target->GetObjectRef()->ClassID(), TARGET_OBJECT_CLASS_ID);
  EXPECT_TRUE(Near(cam->GetNodeTM(0).GetTrans(), Point3(0.0f, -100.0f, 0.0f)));
  EXPECT_TRUE(Near(Back(cam), Point3(0.0f, -1.0f, 0.0f))) << "the -Z axis points at the target";

  // The watcher depends on the camera, not on the target, so a message it gets for the target's
  // move must have travelled through the look-at controller and the camera.
  Watcher watcher(cam);
  // Camera minus target is now (0,-100,0) - (100,-100,0) = (-100,0,0), so the back axis must
  // become (-1,0,0). The camera itself is not touched.
  target->SetNodeTM(0, TransMatrix(Point3(100.0f, -100.0f, 0.0f)));
  EXPECT_TRUE(Near(Back(cam), Point3(-1.0f, 0.0f, 0.0f))) << "the camera turns as its target moves";
  EXPECT_FALSE(watcher.messages.empty()) << "the target's move reaches the camera's dependents";

  SaveAndReload();
  // Both nodes are looked up by name again, because the pointers from before the reload belong to
  // the scene that was saved.
  cam = ip->GetINodeByName(L"Cam");
  target = ip->GetINodeByName(L"Cam.Target");
  ASSERT_NE(cam, nullptr);
  ASSERT_NE(LookAtOf(cam), nullptr);
  EXPECT_EQ(LookAtOf(cam)->GetTarget(), target);
  EXPECT_TRUE(Near(Back(cam), Point3(-1.0f, 0.0f, 0.0f)));
  EXPECT_EQ(ScriptEngine::Run(L"$Cam.fov").Repr(), L"60.0");

  // Cloned together, the copy looks at the copy of the target; deleting
  // that target leaves the copy looking nowhere.
  INodeTab originals, copies, both;
  both.Append(cam);
  both.Append(target);
  // The two result tables run in parallel: copies[i] is the copy of originals[i]. Their order need
  // not be that of the table passed in, so the camera's place is searched for next.
  ASSERT_TRUE(ip->CloneNodes(both, Point3(0.0f, 0.0f, 0.0f), false, NODE_COPY, &originals, &copies));
  ASSERT_EQ(copies.Count(), 2);
  // With two entries, 1 - camAt is the other one: a camera at 0 puts the target at 1, and a camera
  // at 1 puts it at 0.
  const int camAt = originals[0] == cam ? 0 : 1;
  ASSERT_NE(LookAtOf(copies[camAt]), nullptr);
  EXPECT_EQ(LookAtOf(copies[camAt])->GetTarget(), copies[1 - camAt]);
  // Deleting the copied target must clear the link of the copied camera alone. The last check
  // makes sure that the first camera still has its own target.
  ip->DeleteNode(copies[1 - camAt]);
  EXPECT_EQ(LookAtOf(copies[camAt])->GetTarget(), nullptr);
  EXPECT_EQ(LookAtOf(cam)->GetTarget(), target);
}

// Each row of the table runs one constructor and states what must be there and what must not, so a
// false in the last two columns is checked as strictly as a true.
TEST_F(LookAtTest, EachConstructorMakesAnObjectOfItsFamily) {
  struct Case {
    const wchar_t* script;
    const wchar_t* node;
    SClass_ID family;
    // Whether the object answers for the particle system interface.
    bool particles;
    // Whether the node has a look-at controller and a second node named after it with ".Target"
    // added.
    bool looks;
  } cases[] = {
      {L"freeCamera name:\"Free\" fov:30", L"Free", CAMERA_CLASS_ID, false, false},
      {L"targetCamera name:\"Aimed\"", L"Aimed", CAMERA_CLASS_ID, false, true},
      {L"targetSpot name:\"Spot\" target:[0,0,-10]", L"Spot", LIGHT_CLASS_ID, false, true},
      {L"gravity name:\"Pull\" strength:2", L"Pull", WSM_OBJECT_CLASS_ID, false, false},
      {L"spray name:\"Rain\" speed:5", L"Rain", GEOMOBJECT_CLASS_ID, true, false},
  };
  for (const Case& c : cases) {
    // The rows share the same checks, so the trace puts the script into a failure message to tell
    // which row broke.
    SCOPED_TRACE(WStr(c.script).ToUTF8());
    ScriptEngine::Run(c.script);
    INode* node = ip->GetINodeByName(c.node);
    // A missing node ends the whole test here, since the checks below read through the pointer.
    ASSERT_NE(node, nullptr);
    Object* obj = node->GetObjectRef();
    EXPECT_EQ(obj->SuperClassID(), c.family);
    EXPECT_EQ(obj->GetInterface(PARTICLE_SYSTEM_INTERFACE) != nullptr, c.particles);
    EXPECT_EQ(LookAtOf(node) != nullptr, c.looks);
    // "Aimed" is made without a target argument and must still bring "Aimed.Target", while "Free"
    // must leave no "Free.Target" behind.
    EXPECT_EQ(ip->GetINodeByName((std::wstring(c.node) + L".Target").c_str()) != nullptr, c.looks);
  }
  SaveAndReload();
  // The scripts gave whole numbers, but the parameters are floats, so 30, 2 and 5 come back from
  // the file printed as 30.0, 2.0 and 5.0.
  EXPECT_EQ(ScriptEngine::Run(L"#($Free.fov, $Pull.strength, $Rain.speed)").Repr(), L"#(30.0, 2.0, 5.0)");
}

} // namespace

namespace {

// The camera object is watched directly, and the part sent with each change is what tells a switch
// or type change from a change of an ordinary parameter.
TEST_F(LookAtTest, ACamerasSwitchesAndTypeReachItsDependentsAsSettingsAndTheTypeChangeIsUndoable) {
  INode* cam = MakeNode(L"Cam", new SimpleCamera(FALSE));
  auto* camera = static_cast<SimpleCamera*>(cam->GetObjectRef());
  // Keeps the part of the latest message on top of what Watcher records, so a check right after a
  // call sees what that call sent last.
  struct PartOf : public Watcher {
    using Watcher::Watcher;
    RefResult NotifyRefChanged(const Interval& i, RefTargetHandle h, PartID& part, RefMessage m, BOOL p) override {
      // The part is stored first and the message then handed on, so the base class still records
      // it and decides the result.
      last = part;
      return Watcher::NotifyRefChanged(i, h, part, m, p);
    }
    PartID last = 0;
  } watcher(camera);
  camera->SetOrtho(TRUE);
  EXPECT_EQ(watcher.last, kCameraSettingsPart);
  // The value goes in through the parameter block and arrives as PART_ALL. This also shows that
  // the earlier settings part was not just left over in the watcher.
  camera->GetParamBlock(0)->SetValue(SimpleCamera::kFov, 0, 70.0f);
  EXPECT_EQ(watcher.last, PART_ALL) << "the field of view is no setting";

  theHold.Begin();
  // The class ID follows the type, so this one call turns the object from a free into a target
  // camera, and the undo below must bring both back.
  camera->SetType(SimpleCamera::kTarget);
  theHold.Accept(L"type");
  EXPECT_EQ(watcher.last, kCameraSettingsPart);
  EXPECT_EQ(camera->ClassID(), TARGET_CAMERA_CLASS_ID);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(camera->Type(), SimpleCamera::kFree);
  EXPECT_EQ(camera->ClassID(), FREE_CAMERA_CLASS_ID);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(camera->Type(), SimpleCamera::kTarget);

  // The redo has left the type at target, and the orthographic switch was set before the hold
  // began, so undo never touched it. Both must therefore be in the file.
  SaveAndReload();
  auto* loaded = dynamic_cast<SimpleCamera*>(ip->GetINodeByName(L"Cam")->GetObjectRef());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Type(), SimpleCamera::kTarget);
  EXPECT_TRUE(loaded->IsOrtho());
}

// A free camera made targeted gets a target node in front of it and looks
// at it; made free again, it keeps where it looked and the target goes. The
// camera's dependents hear of the type once the target is there (and gone),
// also when an undo or a redo puts it back.
TEST_F(LookAtTest, ACameraMadeTargetedGetsATargetNodeAndMadeFreeLosesIt) {
  INode* cam = MakeNode(L"Cam", new SimpleCamera(FALSE));
  // The matrix has no rotation, so the camera's -Z axis points straight down from (0,-100,50).
  cam->SetNodeTM(0, TransMatrix(Point3(0.0f, -100.0f, 50.0f)));
  auto* camera = static_cast<SimpleCamera*>(cam->GetObjectRef());
  // Writes down what the camera's node looks at in the very moment a settings change arrives.
  // Checking after the call could not show whether the message came before or after the target was
  // in place.
  struct TargetAtType : public Watcher {
    using Watcher::Watcher;
    RefResult NotifyRefChanged(const Interval& i, RefTargetHandle h, PartID& part, RefMessage m, BOOL p) override {
      // Other messages and other parts are passed on without an entry, so the list holds one name
      // for each settings change.
      if (m == REFMSG_CHANGE && part == kCameraSettingsPart) {
        auto* lookAt = dynamic_cast<LookAtControl*>(node->GetTMController());
        // A dash stands both for a node without a look-at controller and for a controller without
        // a target.
        seen.push_back(lookAt && lookAt->GetTarget() ? lookAt->GetTarget()->GetName() : L"-");
      }
      return Watcher::NotifyRefChanged(i, h, part, m, p);
    }
    // Has to be set before the camera first changes, since the handler reads the controller
    // through it. The watcher itself depends on the camera object, which does not lead to its
    // node.
    INode* node = nullptr;
    std::vector<std::wstring> seen;
  } watcher(camera);
  watcher.node = cam;

  theHold.Begin();
  camera->SetType(SimpleCamera::kTarget);
  theHold.Accept(L"type");
  INode* target = ip->GetINodeByName(L"Cam.Target");
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->GetObjectRef()->ClassID(), TARGET_OBJECT_CLASS_ID);
  // Looking straight down from height 50, the new target keeps x and y and lies kNewTargetDistance
  // lower.
  EXPECT_TRUE(Near(target->GetNodeTM(0).GetTrans(), Point3(0.0f, -100.0f, 50.0f - kNewTargetDistance)))
      << "in front of the camera, along its -Z axis";
  ASSERT_NE(LookAtOf(cam), nullptr);
  EXPECT_EQ(LookAtOf(cam)->GetTarget(), target);
  EXPECT_TRUE(Near(cam->GetNodeTM(0).GetTrans(), Point3(0.0f, -100.0f, 50.0f)));

  // The target node, the look-at controller and the type change were recorded in one hold, so a
  // single undo has to take all three back.
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(ip->GetINodeByName(L"Cam.Target"), nullptr);
  EXPECT_EQ(LookAtOf(cam), nullptr);
  EXPECT_EQ(camera->Type(), SimpleCamera::kFree);
  ASSERT_TRUE(theHold.Redo());
  // The undo took the target out of the scene, so it is looked up anew instead of trusting the
  // earlier pointer.
  target = ip->GetINodeByName(L"Cam.Target");
  ASSERT_NE(target, nullptr);
  ASSERT_NE(LookAtOf(cam), nullptr);
  EXPECT_EQ(LookAtOf(cam)->GetTarget(), target);
  EXPECT_EQ(camera->Type(), SimpleCamera::kTarget);

  // Moved aside, the camera looks at its target at a slant; made free it
  // keeps that look, and the target node goes.
  target->SetNodeTM(0, TransMatrix(Point3(100.0f, -100.0f, 50.0f)));
  // Taken by value before the type changes, to compare with afterwards. Camera and target share y
  // and z here, so the camera looks along +X.
  const Matrix3 looking = cam->GetNodeTM(0);
  theHold.Begin();
  camera->SetType(SimpleCamera::kFree);
  theHold.Accept(L"type");
  EXPECT_EQ(ip->GetINodeByName(L"Cam.Target"), nullptr);
  EXPECT_EQ(LookAtOf(cam), nullptr);
  // The first three rows are the axes and the last is the position. Without the look-at
  // controller, the node must now hold this placement itself.
  for (int row = 0; row < 4; ++row) EXPECT_TRUE(Near(cam->GetNodeTM(0).GetRow(row), looking.GetRow(row))) << row;
  ASSERT_TRUE(theHold.Undo());
  ASSERT_NE(LookAtOf(cam), nullptr);
  EXPECT_EQ(LookAtOf(cam)->GetTarget(), ip->GetINodeByName(L"Cam.Target"));
  // Exactly five entries are expected, one for each step that changed the type. A message sent too
  // early would show the state before the step, and one sent twice would make the list longer.
  EXPECT_EQ(watcher.seen, (std::vector<std::wstring>{L"Cam.Target", L"-", L"Cam.Target", L"-", L"Cam.Target"}))
      << "made, undone, redone, taken, undone";

  // Looking at a node that is no look-at target, the camera made free
  // leaves that node alone.
  INode* aim = MakeNode(L"Aim", new SimpleCamera(FALSE));
  // Aim is an ordinary camera and not a target object. Making the camera free takes away the
  // controller but deletes a node only if it was there just to be looked at.
  LookAtOf(cam)->SetTarget(aim);
  camera->SetType(SimpleCamera::kFree);
  EXPECT_EQ(LookAtOf(cam), nullptr);
  EXPECT_TRUE(aim->IsInScene());
}

TEST_F(LookAtTest, ViewportsLookThroughNodesByHandleAndScriptsSetThemAndTargets) {
  ScriptEngine::Run(L"freeCamera name:\"Cam\"; freeSpot name:\"Spot\"; box name:\"Aim\"");
  INode* cam = ip->GetINodeByName(L"Cam");
  // Viewport indexes start at 0 in the API and at 1 in scripts, so index 1 here is the viewport
  // the script below makes active as number 2.
  ViewExp* second = GetCOREInterface7()->GetViewExpByIndex(1);
  EXPECT_EQ(GetCOREInterface7()->GetViewExpByIndex(4), nullptr);

  EXPECT_EQ(ScriptEngine::Run(L"viewport.activeViewport = 2; viewport.setCamera $Cam").Repr(), L"true");
  EXPECT_EQ(second->GetViewCamera(), cam);
  // The refusal is returned as false and not thrown as a script error.
  EXPECT_EQ(ScriptEngine::Run(L"viewport.setCamera $Aim").Repr(), L"false") << "a box is no view";
  // A viewport looks through a camera or a spotlight, not both, and the script's getCamera answers
  // with whichever is set.
  EXPECT_EQ(ScriptEngine::Run(L"viewport.setCamera $Spot; (viewport.getCamera()).name").Repr(), L"\"Spot\"");
  EXPECT_EQ(second->GetViewCamera(), nullptr) << "a spotlight view replaces the camera view";
  EXPECT_EQ(second->GetViewSpot(), ip->GetINodeByName(L"Spot"));
  // The viewport finds its node by handle, so once the node is gone the lookup gives null.
  ip->DeleteNode(ip->GetINodeByName(L"Spot"));
  EXPECT_EQ(second->GetViewSpot(), nullptr) << "a deleted node is no view";

  EXPECT_EQ(ScriptEngine::Run(L"$Cam.target").Repr(), L"undefined");
  // The free camera has no look-at controller yet, so assigning a target must also put one in
  // place. A box will do as the target.
  ScriptEngine::Run(L"$Cam.target = $Aim");
  ASSERT_NE(LookAtOf(cam), nullptr);
  EXPECT_EQ(LookAtOf(cam)->GetTarget(), ip->GetINodeByName(L"Aim"));
  // Clearing the target leaves the look-at controller on the node, which is why the next line can
  // still read through it.
  ScriptEngine::Run(L"$Cam.target = undefined");
  EXPECT_EQ(LookAtOf(cam)->GetTarget(), nullptr);
  EXPECT_EQ(ScriptEngine::Run(L"$Cam.type = #target; $Cam.type").Repr(), L"#target");
}

} // namespace
