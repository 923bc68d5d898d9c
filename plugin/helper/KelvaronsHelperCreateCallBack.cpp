#include "helper/KelvaronsHelperCreateCallBack.h"

#include "helper/KelvaronsHelper.h"
#include "scene/INode.h"
#include "scene/ViewExp.h"
#include "util/SceneQueries.h"
#include "win/UIColors.h"

#include <cmath>

namespace {

// The colour as a wire colour word: red, green and blue bytes from the low
// end up.
DWORD ToWireColor(const Point3& color) {
  auto byte = [](float v) { return static_cast<DWORD>(std::lround(v * 255.0f)) & 0xFF; };
  return byte(color.x) | (byte(color.y) << 8) | (byte(color.z) << 16);
}

} // namespace

int KelvaronsHelperCreateCallBack::proc(ViewExp* vpt, int msg, int point, int, IPoint2 m, Matrix3& mat) {
  if (msg != MOUSE_POINT && msg != MOUSE_MOVE) return msg == MOUSE_ABORT ? CREATE_ABORT : CREATE_CONTINUE;
  IPoint2 snapped;
  switch (point) {
  case 0:
    if (INode* node = helper_ ? FindOwnerNode(helper_) : nullptr) node->SetWireColor(ToWireColor(GetUIColor(20)));
    if (vpt) mat.SetTrans(vpt->SnapPoint(m, snapped));
    break;
  case 1:
    if (vpt) mat.SetTrans(vpt->SnapPoint(m, snapped));
    if (msg == MOUSE_POINT) return CREATE_STOP;
    break;
  default:
    break;
  }
  return CREATE_CONTINUE;
}

namespace {

// Kept for the process: helpers still in the scene go in the host's own
// static destructor, after this library's statics, and unbind it then.
KelvaronsHelperCreateCallBack& TheCallBack() {
  static auto* callback = new KelvaronsHelperCreateCallBack;
  return *callback;
}

} // namespace

KelvaronsHelperCreateCallBack* GetKelvaronsHelperCreateCallBack(KelvaronsHelper* helper) {
  TheCallBack().SetHelper(helper);
  return &TheCallBack();
}

void ReleaseKelvaronsHelperCreateCallBack(KelvaronsHelper* helper) {
  if (TheCallBack().GetHelper() == helper) TheCallBack().SetHelper(nullptr);
}
