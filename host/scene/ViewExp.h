// ViewExp: what a viewport tells an object being built in it. The stand-in's
// viewport looks straight down on the construction plane (world XY, z 0):
// the window pixel `origin` is the world origin and one pixel is
// `unitsPerPixel` world units, x to the right and y up the screen. With grid
// snapping on, snapped points go to the nearest grid point.
//
// A viewport looks through a camera's node, a light's node (a spotlight
// view) or neither; setting one view clears the other. The node is held by
// handle: once deleted or out of the scene it is no view. Views are not
// undoable, as the host's viewport changes are not.
#pragma once

#include "core/HostTypes.h"
#include "core/IPoint2.h"
#include "core/Matrix3.h"
#include "core/Point3.h"
#include "refs/RefTypes.h"

class INode;

class ViewExp {
public:
  ViewExp(IPoint2 origin, float unitsPerPixel, float gridSpacing = 0.0f)
      : origin_(origin), unitsPerPixel_(unitsPerPixel), gridSpacing_(gridSpacing) {}

  // The point of the construction plane under the pixel in, snapped to the
  // grid when snapping is on (gridSpacing > 0); out is the pixel of the
  // snapped point. plane2d and flags choose another plane or snap mode in
  // the host; the stand-in's viewport has only its construction plane.
  Point3 SnapPoint(const IPoint2& in, IPoint2& out, Matrix3* plane2d = nullptr, DWORD flags = 0);

  // The camera node the viewport looks through, or null.
  INode* GetViewCamera();
  // Looks through node (null: through no camera).
  void SetViewCamera(INode* node);
  // The light node of the spotlight view, or null.
  INode* GetViewSpot();
  void SetViewSpot(INode* node);

private:
  AnimHandle camera_ = 0;
  AnimHandle spot_ = 0;
  IPoint2 origin_;
  float unitsPerPixel_;
  float gridSpacing_;
};
