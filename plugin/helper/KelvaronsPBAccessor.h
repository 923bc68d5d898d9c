// KelvaronsPBAccessor: what happens when a helper parameter is set (from a
// script, the rollout or the manager window). It stays quiet unless the
// owner's accessorEnabled is 1, so the helper can write its own parameters
// without starting an operation.
#pragma once

#include "params/PBAccessor.h"

class KelvaronsPBAccessor : public PBAccessor {
public:
  // Active on loads the reference and off unloads it; FileName reloads it,
  // ProxyFileName too while the proxy is shown in the viewport;
  // UseProxyInViewport reloads; UseNamePrefix renames by the new prefix;
  // ReloadIfChanged and PersistReloadType keep each other in step;
  // PersistRef drops the value a PersistRefHold read, also while quiet.
  void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) override;
};

KelvaronsPBAccessor* GetKelvaronsPBAccessor();
