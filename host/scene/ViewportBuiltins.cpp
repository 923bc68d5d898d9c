// The script's `viewport` interface over the four viewports of Interface7:
// `viewport.activeViewport` (1-4, read and set), `viewport.setCamera node`
// (the active viewport looks through the node: a camera's node as a camera
// view, a light's as a spotlight view; any other node is refused with
// false) and `viewport.getCamera()` (the camera or light node of the active
// viewport, or undefined).
#include "objects/Object.h"
#include "scene/INode.h"
#include "scene/ViewExp.h"
#include "script/FPInterface.h"
#include "win/Interface7.h"

namespace {

class ViewportInterface : public FPStaticInterface {
public:
  enum : FunctionID { kSetCamera = 0, kGetCamera = 1, kGetActive = 2, kSetActive = 3 };

  ViewportInterface() : FPStaticInterface(Interface_ID(0x4B560A40, 0x1), L"viewport", 0, nullptr, FP_CORE) {
    FPFunctionDef set;
    set.ID = kSetCamera;
    set.internal_name = L"setCamera";
    set.result_type = TYPE_BOOL;
    set.params = {FPParamDef::Positional(L"node", TYPE_INODE)};
    AppendFunction(std::move(set));
    FPFunctionDef get;
    get.ID = kGetCamera;
    get.internal_name = L"getCamera";
    get.result_type = TYPE_INODE;
    AppendFunction(std::move(get));
    AppendProperty(FPPropDef{kGetActive, kSetActive, L"activeViewport", TYPE_INT});
  }

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
    ViewExp* view = GetCOREInterface7()->GetViewExpByIndex(active_);
    switch (fid) {
    case kSetCamera: {
      INode* node = p->params.at(0).n;
      Object* object = node && node->GetObjectRef() ? node->GetObjectRef()->FindBaseObject() : nullptr;
      const SClass_ID sc = object ? object->SuperClassID() : 0;
      if (sc == CAMERA_CLASS_ID) view->SetViewCamera(node);
      else if (sc == LIGHT_CLASS_ID) view->SetViewSpot(node);
      result.LoadBool(sc == CAMERA_CLASS_ID || sc == LIGHT_CLASS_ID ? TRUE : FALSE);
      return FPS_OK;
    }
    case kGetCamera: {
      INode* node = view->GetViewCamera();
      result.LoadNode(node ? node : view->GetViewSpot());
      return FPS_OK;
    }
    case kGetActive: result.LoadInt(active_ + 1); return FPS_OK;
    case kSetActive: {
      const int index = p->params.at(0).i - 1;
      if (index < 0 || index > 3) return FPS_FAIL;
      active_ = index;
      return FPS_OK;
    }
    default: return FPS_NO_SUCH_FUNCTION;
    }
  }

private:
  int active_ = 0;
};

ViewportInterface theViewport;

} // namespace
