/*
 * Holds what other modules register with the script engine in one table for the whole process.
 * Access goes through TheGlobals, which creates the table and then installs the built-ins at first
 * use. Names are folded to lower case both when stored and when looked up, so Box and BOX meet in
 * one entry. The evaluator reads variables through GetScriptGlobal and the other registrations
 * through ScriptGlobalsAccess.
 */
#include "ScriptGlobals.h"

#include "HostObjectAccess.h"
#include "ScriptBuiltins.h"
#include "ScriptError.h"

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
  std::map<std::wstring, std::function<ScriptValue()>> getters;
  std::map<std::wstring, ScriptContextHandler> contexts;
  PathResolver resolver;
  std::vector<HostObjectHooks*> hooks;
  std::function<void()> idle;
};

// Never destroyed: plug-ins may unregister from their static destructors.
// The built-ins are installed on first use, after the table exists, since
// installing them registers into it.
Globals& TheGlobals() {
  static Globals* globals = new Globals;
  static bool installed = false;
  if (!installed) {
    // Set before the call: the built-ins register through TheGlobals again and would otherwise
    // start the installation anew without end.
    installed = true;
    InstallScriptBuiltins();
  }
  return *globals;
}

} // namespace

void SetScriptGlobal(std::wstring_view name, ScriptValue value) {
  Globals& globals = TheGlobals();
  const std::wstring key = Key(name);
  if (globals.getters.count(key)) ThrowScriptError(L"Cannot assign to read-only global: " + std::wstring(name));
  globals.values[key] = std::move(value);
}

std::optional<ScriptValue> GetScriptGlobal(std::wstring_view name) {
  // Getters are asked before variables, so a name with a getter always gives a freshly computed
  // value.
  if (auto getter = TheGlobals().getters.find(Key(name)); getter != TheGlobals().getters.end()) return getter->second();
  auto& values = TheGlobals().values;
  auto it = values.find(Key(name));
  if (it == values.end()) return std::nullopt;
  return it->second;
}

// Removes a variable only; a getter of that name stays.
void RemoveScriptGlobal(std::wstring_view name) { TheGlobals().values.erase(Key(name)); }

void RegisterScriptFunction(std::wstring_view name, NativeFunction fn) {
  SetScriptGlobal(name, ScriptValue::Native(std::wstring(name), std::move(fn)));
}

void RegisterScriptGlobalGetter(std::wstring_view name, std::function<ScriptValue()> getter) {
  Globals& globals = TheGlobals();
  globals.values.erase(Key(name));
  globals.getters[Key(name)] = std::move(getter);
}

void RegisterScriptContext(std::wstring_view name, ScriptContextHandler handler) {
  TheGlobals().contexts[Key(name)] = std::move(handler);
}

void SetScriptIdleHandler(std::function<void()> handler) { TheGlobals().idle = std::move(handler); }

PathResolver SetPathResolver(PathResolver resolver) { return std::exchange(TheGlobals().resolver, std::move(resolver)); }

void RegisterHostObjectHooks(HostObjectHooks* hooks) {
  auto& list = TheGlobals().hooks;
  // A null or already listed pointer is ignored, so no hook is asked twice.
  if (hooks && std::find(list.begin(), list.end(), hooks) == list.end()) list.push_back(hooks);
}

void UnregisterHostObjectHooks(HostObjectHooks* hooks) { std::erase(TheGlobals().hooks, hooks); }

namespace ScriptGlobalsAccess {

ScriptValue ResolvePath(std::wstring_view path) {
  const PathResolver& resolver = TheGlobals().resolver;
  return resolver ? resolver(path) : ScriptValue();
}

// Answers a copy, so a hook that registers another one does not disturb the caller's loop.
std::vector<HostObjectHooks*> Hooks() { return TheGlobals().hooks; }

const ScriptContextHandler* Context(std::wstring_view name) {
  auto& contexts = TheGlobals().contexts;
  auto it = contexts.find(Key(name));
  // The pointer stays valid when further contexts are registered, since std::map does not move its
  // entries.
  return it == contexts.end() ? nullptr : &it->second;
}

void RunIdleHandler() {
  if (TheGlobals().idle) TheGlobals().idle();
}

} // namespace ScriptGlobalsAccess
