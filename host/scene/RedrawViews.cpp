#include "RedrawViews.h"

#include "Interface.h"
#include "script/ScriptGlobals.h"

#include <algorithm>
#include <vector>

namespace {

// The registered callbacks in registration order. An entry unregistered
// during a redraw is nulled, not erased, so the walk's positions hold; the
// nulls go after the outermost redraw.
struct Registry {
  std::vector<RedrawViewsCallback*> callbacks;
  int redrawing = 0;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

[[maybe_unused]] const bool kInstalled = [] {
  RegisterScriptFunction(L"redrawViews", [](ScriptArgs& args) {
    args.CheckCount(L"redrawViews", 0);
    RedrawViews(GetCOREInterface()->GetTime());
    return ScriptValue::Ok();
  });
  return true;
}();

} // namespace

void RegisterRedrawViewsCallback(RedrawViewsCallback* cb) {
  auto& list = TheRegistry().callbacks;
  if (cb && std::find(list.begin(), list.end(), cb) == list.end()) list.push_back(cb);
}

void UnRegisterRedrawViewsCallback(RedrawViewsCallback* cb) {
  Registry& registry = TheRegistry();
  auto it = std::find(registry.callbacks.begin(), registry.callbacks.end(), cb);
  if (it == registry.callbacks.end() || !cb) return;
  if (registry.redrawing > 0) *it = nullptr;
  else registry.callbacks.erase(it);
}

void RedrawViews(TimeValue) {
  Registry& registry = TheRegistry();
  ++registry.redrawing;
  // Only those registered when the redraw began: the list may grow meanwhile.
  const std::size_t count = registry.callbacks.size();
  try {
    for (std::size_t i = 0; i < count; ++i)
      if (RedrawViewsCallback* cb = registry.callbacks[i]) cb->proc(GetCOREInterface());
  } catch (...) {
    --registry.redrawing;
    throw;
  }
  if (--registry.redrawing == 0) std::erase(registry.callbacks, nullptr);
}
