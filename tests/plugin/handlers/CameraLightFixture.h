// What the camera and light record tests build: a source file with two
// boxes, a free camera and a free spot that excludes one box, written as it
// is first referenced and as it is changed later, and a reference to it
// loaded into the scene.
//
//   Crate, Shed  boxes
//   Cam          free camera
//   Spot         free spot, excluding Crate
#pragma once

#include "plugin/helper/LoadFixture.h"

#include "handlers/objects/RefAnimCam.h"
#include "handlers/objects/RefAnimStdLight.h"
#include "objects/CameraObject.h"
#include "objects/LightObject.h"
#include "scene/ViewExp.h"
#include "win/Interface7.h"

#include <algorithm>

#include <filesystem>
#include <functional>

class CameraLightFixture : public InitializedLoadFixture {
protected:
  // Writes the source, then (after change) the changed source beside it;
  // the scene is empty afterwards. Answers the source's path.
  std::wstring WriteSources(const std::function<void()>& change = [] {}) {
    Box(L"Crate");
    Box(L"Shed");
    GetCOREInterface()->CreateObjectNode(new SimpleCamera(FALSE))->SetName(L"Cam");
    GetCOREInterface()->CreateObjectNode(new GenLight(FSPOT_LIGHT))->SetName(L"Spot");
    Light(L"Spot")->GetExclList()->AddNode(Node(L"Crate"));
    const std::wstring source = PathOf("source.kvs");
    GetCOREInterface()->SaveToFile(source.c_str());
    change();
    GetCOREInterface()->SaveToFile(PathOf("changed.kvs").c_str());
    ResetAll();
    return source;
  }
  // Puts the changed source in the source's place on disk.
  void ChangeSource() {
    std::filesystem::copy_file(PathOf("changed.kvs"), PathOf("source.kvs"),
                               std::filesystem::copy_options::overwrite_existing);
  }
  KelvaronsHelper* Reference(const std::wstring& source) {
    KelvaronsHelper* helper = NewHelper(source);
    EXPECT_TRUE(LoadReference(helper));
    return helper;
  }

  static Object* BaseOf(const MCHAR* name) {
    INode* node = Node(name);
    return node ? node->GetObjectRef()->FindBaseObject() : nullptr;
  }
  static SimpleCamera* Camera(const MCHAR* name = L"Cam") { return dynamic_cast<SimpleCamera*>(BaseOf(name)); }
  static GenLight* Light(const MCHAR* name = L"Spot") { return dynamic_cast<GenLight*>(BaseOf(name)); }
  // The record of kind T that node name's record holds, or null.
  template <class T>
  static T* RecordIn(const MCHAR* name) {
    RefNode* owner = Node(name) ? FindRefNode(Node(name)) : nullptr;
    if (!owner) return nullptr;
    for (RefAnim* record : owner->GetRefAnims())
      if (auto* kind = dynamic_cast<T*>(record)) return kind;
    return nullptr;
  }
  static RefAnimCam* CamRecord() { return RecordIn<RefAnimCam>(L"Cam"); }
  static RefAnimStdLight* LightRecord() { return RecordIn<RefAnimStdLight>(L"Spot"); }
  // A change of the camera that is no switch.
  static void SetFov(float degrees) { Camera()->GetParamBlock(0)->SetValue(SimpleCamera::kFov, 0, degrees); }
  // A user's undo of the last edit, made inside its own hold.
  static void UndoableEdit(const std::function<void()>& edit) {
    theHold.Begin();
    edit();
    theHold.Accept(L"edit");
  }
};
