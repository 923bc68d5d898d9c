#include "noderef/RefNode.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "script/FPInterface.h"

#include <new>

namespace {

class RefNodeClassDesc : public KelvaronsClassDesc {
public:
  RefNodeClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFNODE, L"RefNode", REFRECORD_SUPER_CLASS_ID, REFNODE_CLASS_ID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefNode); }
};

} // namespace

ClassDesc2* GetRefNodeDesc() {
  static RefNodeClassDesc desc;
  return &desc;
}

namespace {

// The "RefNode" script mixin of the class. No function is published on it:
// a call answers FPS_NO_SUCH_FUNCTION.
FPInterfaceDesc refNodeInterfaceDesc(REFNODE_INTERFACE_ID, L"RefNode", 0, GetRefNodeDesc(), FP_MIXIN);

} // namespace
