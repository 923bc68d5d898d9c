#include "ScriptGlobals.h"

#include "HostObjectAccess.h"
#include "ScriptBuiltins.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <utility>

namespace {

std::wstring Key(std::wstring_view name) {
  std::wstring k(name);
  for (auto& c : k) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return k;
}

struct Globals {
  std::map<std::wstring, ScriptValue> values;
  PathResolver resolver;
  std::vector<HostObjectHooks*> hooks;
};

// Never destroyed: plug-ins may unregister from their static destructors.
// The built-ins are installed on first use, after the table exists, since
// installing them registers into it.
Globals& TheGlobals() {
  static Globals* globals = new Globals;
  static bool installed = false;
  if (!installed) {
    installed = true;
    InstallScriptBuiltins();
  }
  return *globals;
}

} // namespace

void SetScriptGlobal(std::wstring_view name, ScriptValue value) { TheGlobals().values[Key(name)] = std::move(value); }

std::optional<ScriptValue> GetScriptGlobal(std::wstring_view name) {
  auto& values = TheGlobals().values;
  auto it = values.find(Key(name));
  if (it == values.end()) return std::nullopt;
  return it->second;
}

void RemoveScriptGlobal(std::wstring_view name) { TheGlobals().values.erase(Key(name)); }

void RegisterScriptFunction(std::wstring_view name, NativeFunction fn) {
  SetScriptGlobal(name, ScriptValue::Native(std::wstring(name), std::move(fn)));
}

PathResolver SetPathResolver(PathResolver resolver) { return std::exchange(TheGlobals().resolver, std::move(resolver)); }

void RegisterHostObjectHooks(HostObjectHooks* hooks) {
  auto& list = TheGlobals().hooks;
  if (hooks && std::find(list.begin(), list.end(), hooks) == list.end()) list.push_back(hooks);
}

void UnregisterHostObjectHooks(HostObjectHooks* hooks) { std::erase(TheGlobals().hooks, hooks); }

namespace ScriptGlobalsAccess {

ScriptValue ResolvePath(std::wstring_view path) {
  const PathResolver& resolver = TheGlobals().resolver;
  return resolver ? resolver(path) : ScriptValue();
}

std::vector<HostObjectHooks*> Hooks() { return TheGlobals().hooks; }

} // namespace ScriptGlobalsAccess
