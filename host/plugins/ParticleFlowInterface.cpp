// The core interface "particleFlow": the one script function of Particle
// Flow that the stand-in offers, resetParticleView. Installed when the host
// library loads.
#include "ParticleFlow.h"

#include "script/FPInterface.h"
#include "win/UIService.h"
#include "win/WinUser.h"

namespace {

constexpr const wchar_t* kParticleViewTitle = L"Particle View";

class ParticleFlowInterface : public FPStaticInterface {
public:
  enum : FunctionID { kResetParticleView = 0 };

  ParticleFlowInterface() : FPStaticInterface(PARTICLEFLOW_INTERFACE, L"particleFlow", 0, nullptr, FP_CORE) {
    AppendFunction(FPFunctionDef::Make(kResetParticleView, L"resetParticleView", TYPE_VOID));
  }

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue&, FPParams*) override {
    if (fid != kResetParticleView) return FPS_NO_SUCH_FUNCTION;
    const HWND open = FindWindowW(nullptr, kParticleViewTitle);
    if (!open) return FPS_OK;
    DestroyWindow(open);
    CreateWindowExW(0, nullptr, kParticleViewTitle, WS_VISIBLE, 0, 0, 0, 0, UIService::Get().GetMainWindow(), nullptr,
                    nullptr, nullptr);
    return FPS_OK;
  }
};

ParticleFlowInterface theParticleFlowInterface;

} // namespace
