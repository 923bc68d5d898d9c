// Extension points of the script engine for other modules: global functions
// and variables, the resolver of $paths, and hooks that give host objects
// their properties, methods and interfaces. Scene, object and plug-in modules
// register here; the evaluator knows none of them.
#pragma once

#include "ScriptValue.h"
#include "core/ClassId.h"
#include "core/HostTypes.h"

#include <optional>

// Global variables (case ignored). A script can reassign any of them.
void SetScriptGlobal(std::wstring_view name, ScriptValue value);
std::optional<ScriptValue> GetScriptGlobal(std::wstring_view name);
void RemoveScriptGlobal(std::wstring_view name);

// A global built-in function. fn receives positional and keyword arguments.
void RegisterScriptFunction(std::wstring_view name, NativeFunction fn);

// A class of scene objects: the global name becomes a class value that
// makes an object when called (constructor) and that classOf answers for
// every object of (sclass, cid); its superclass is the one of sclass
// (GeometryClass, Shape, Helper, Light, Camera, Modifier, Material, ...).
void RegisterScriptObjectClass(std::wstring_view name, SClass_ID sclass, Class_ID cid, NativeFunction constructor);

// A read-only global whose value is asked anew at each use (`objects`,
// `selection`). Assigning to it is a script error.
void RegisterScriptGlobalGetter(std::wstring_view name, std::function<ScriptValue()> getter);

// A context expression (`undo on <body>`, `with animate off <body>`, `at time
// 10 <body>`): the handler gets the setting, the label (undefined when none)
// and the body to run, and answers the expression's value. Names are
// lower-case; `at time` is registered as "at time".
struct ScriptContextCall {
  ScriptValue setting;
  ScriptValue label;
  std::function<ScriptValue()> body;
};
using ScriptContextHandler = std::function<ScriptValue(ScriptContextCall& call)>;
void RegisterScriptContext(std::wstring_view name, ScriptContextHandler handler);

// What the host does when it goes idle between the top-level expressions of
// a script run by the script runner (kvhost), as between lines typed into the
// listener: deliver waiting scene events and the like. One handler: the host's.
void SetScriptIdleHandler(std::function<void()> handler);

// Resolves $Name, $'name with spaces' and bare $ (path empty). Answers
// undefined for nothing found. One resolver: the scene's. Answers the
// resolver it replaces.
using PathResolver = std::function<ScriptValue(std::wstring_view path)>;
PathResolver SetPathResolver(PathResolver resolver);

// What scripts can do with a host object. Hooks are asked in registration
// order; the first that answers wins.
class HostObjectHooks {
public:
  virtual ~HostObjectHooks() = default;
  // Fills the views the object lacks (its ReferenceTarget and Animatable
  // when made from a node, ...).
  virtual void Complete(HostObject& /*obj*/) {}
  // A property, or a callable value for a method (obj.method args).
  virtual std::optional<ScriptValue> GetProperty(const HostObject& /*obj*/, std::wstring_view /*name*/) {
    return std::nullopt;
  }
  // Answers false when the hook does not know the property.
  virtual bool SetProperty(const HostObject& /*obj*/, std::wstring_view /*name*/, const ScriptValue& /*value*/) {
    return false;
  }
  // obj[index], or nothing when the hook does not index obj.
  virtual std::optional<ScriptValue> GetIndex(const HostObject& /*obj*/, const ScriptValue& /*index*/) {
    return std::nullopt;
  }
  // obj[index] = value; answers false when the hook does not index obj.
  virtual bool SetIndex(const HostObject& /*obj*/, const ScriptValue& /*index*/, const ScriptValue& /*value*/) {
    return false;
  }
  // The published mixin interfaces of the object.
  virtual std::vector<FPInterface*> GetInterfaces(const HostObject& /*obj*/) { return {}; }
  // The printed form ("$Box001").
  virtual std::optional<std::wstring> Describe(const HostObject& /*obj*/) { return std::nullopt; }
};

// The hooks stay registered until removed; the caller keeps them alive.
void RegisterHostObjectHooks(HostObjectHooks* hooks);
void UnregisterHostObjectHooks(HostObjectHooks* hooks);
