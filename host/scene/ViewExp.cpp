/*
 * Maps window pixels to points on the construction plane, and remembers which camera or light node
 * the viewport looks through.
 */
#include "scene/ViewExp.h"

#include "scene/INode.h"

#include <cmath>

// With origin (100, 100), 0.5 units per pixel and spacing 10, pixel (113, 80) is (6.5, 10), snaps
// to (10, 10) and gives out (120, 80).
Point3 ViewExp::SnapPoint(const IPoint2& in, IPoint2& out, Matrix3*, DWORD) {
  float x = static_cast<float>(in.x - origin_.x) * unitsPerPixel_;
  float y = static_cast<float>(origin_.y - in.y) * unitsPerPixel_;
  if (gridSpacing_ > 0.0f) {
    x = std::round(x / gridSpacing_) * gridSpacing_;
    y = std::round(y / gridSpacing_) * gridSpacing_;
  }
  out = in;
  // Guards the division; at a zero scale out stays equal to in.
  if (unitsPerPixel_ > 0.0f) {
    out.x = origin_.x + static_cast<int>(std::lround(x / unitsPerPixel_));
    out.y = origin_.y - static_cast<int>(std::lround(y / unitsPerPixel_));
  }
  return Point3(x, y, 0.0f);
}

namespace {

// The node of handle while it is in the scene, else null.
INode* SceneNodeOf(AnimHandle handle) {
  auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(handle));
  return node && node->IsInScene() ? node : nullptr;
}

} // namespace

INode* ViewExp::GetViewCamera() { return SceneNodeOf(camera_); }

void ViewExp::SetViewCamera(INode* node) {
  camera_ = node ? Animatable::GetHandleByAnim(node) : 0;
  // Passing null clears only the camera, leaving a spotlight view in place.
  if (node) spot_ = 0;
}

INode* ViewExp::GetViewSpot() { return SceneNodeOf(spot_); }

void ViewExp::SetViewSpot(INode* node) {
  spot_ = node ? Animatable::GetHandleByAnim(node) : 0;
  if (node) camera_ = 0;
}
