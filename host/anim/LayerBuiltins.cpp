// Script access to an animation-layer controller's layers (indexes 1-based):
// `c.layerCount`, `c.addLayer name`, `c.deleteLayer i`, `c.getLayerName i`,
// `c.setLayerName i name`, `c.getLayerMute i`, `c.setLayerMute i on`,
// `c.getLayerLocked i`, `c.setLayerLocked i on` and `c.getLayerController i`.
// Installed when the host library loads, through the script engine's
// extension points.
#include "ILayerControl.h"
#include "Control.h"
#include "script/ScriptError.h"
#include "script/ScriptGlobals.h"

namespace {

// Null for a null anim and for one that does not answer to the layer interface, so callers need a
// single test.
ILayerControl* LayersOf(Animatable* anim) {
  return anim ? static_cast<ILayerControl*>(anim->GetInterface(LAYER_CONTROL_INTERFACE)) : nullptr;
}

// Turns the script's 1-based index into the controller's 0-based one: with three layers, 3 gives
// 2, while 0 and 4 throw. The getters' defaults for a bad index therefore never reach a script.
int LayerArg(ILayerControl* layers, const ScriptValue& v, std::wstring_view fn) {
  const int i = v.AsInt();
  if (i < 1 || i > layers->GetLayerCount()) ThrowScriptError(std::wstring(fn) + L": no layer " + v.Repr());
  return i - 1;
}

// The bodies keep their own copy of the name, since name is only a view. Indexes are checked when
// the script makes the call, against the layers present then.
std::optional<ScriptValue> LayerMethod(ILayerControl* layers, std::wstring_view name) {
  const std::wstring fn(name);
  // The count is checked ahead of the body, because the bodies index args.positional directly.
  auto method = [&](std::size_t count, auto body) {
    return ScriptValue::Native(fn, [fn, count, body](ScriptArgs& args) {
      args.CheckCount(fn, count);
      return body(args);
    });
  };
  if (SameName(name, L"addLayer"))
    return method(1, [layers, fn](ScriptArgs& args) {
      // AddLayer answers with a 0-based index, or a negative number when the controller is full;
      // the script gets it 1-based.
      const int index = layers->AddLayer(args.positional[0].AsText().c_str());
      if (index < 0) ThrowScriptError(fn + L": no more layers");
      return ScriptValue(index + 1);
    });
  if (SameName(name, L"deleteLayer"))
    return method(1, [layers, fn](ScriptArgs& args) {
      // LayerArg has already thrown for an index out of range, so a FALSE from LayerControl means
      // layer 0.
      if (!layers->DeleteLayer(LayerArg(layers, args.positional[0], fn)))
        ThrowScriptError(fn + L": the base layer stays");
      return ScriptValue::Ok();
    });
  if (SameName(name, L"getLayerName"))
    return method(1, [layers, fn](ScriptArgs& args) {
      return ScriptValue(layers->GetLayerName(LayerArg(layers, args.positional[0], fn)).str());
    });
  if (SameName(name, L"setLayerName"))
    return method(2, [layers, fn](ScriptArgs& args) {
      layers->SetLayerName(LayerArg(layers, args.positional[0], fn), args.positional[1].AsText().c_str());
      return ScriptValue::Ok();
    });
  if (SameName(name, L"getLayerMute"))
    return method(1, [layers, fn](ScriptArgs& args) {
      return ScriptValue(layers->GetLayerMute(LayerArg(layers, args.positional[0], fn)) != FALSE);
    });
  if (SameName(name, L"setLayerMute"))
    return method(2, [layers, fn](ScriptArgs& args) {
      layers->SetLayerMute(LayerArg(layers, args.positional[0], fn), args.positional[1].AsBool() ? TRUE : FALSE);
      return ScriptValue::Ok();
    });
  if (SameName(name, L"getLayerLocked"))
    return method(1, [layers, fn](ScriptArgs& args) {
      return ScriptValue(layers->GetLayerLocked(LayerArg(layers, args.positional[0], fn)) != FALSE);
    });
  if (SameName(name, L"setLayerLocked"))
    return method(2, [layers, fn](ScriptArgs& args) {
      layers->SetLayerLocked(LayerArg(layers, args.positional[0], fn), args.positional[1].AsBool() ? TRUE : FALSE);
      return ScriptValue::Ok();
    });
  if (SameName(name, L"getLayerController"))
    return method(1, [layers, fn](ScriptArgs& args) {
      return ScriptValue::FromRefTarget(layers->GetLayerController(LayerArg(layers, args.positional[0], fn)));
    });
  // A name that matches nothing here gives no value rather than a script error.
  return std::nullopt;
}

class LayerHooks : public HostObjectHooks {
public:
  // An object that stands for a node is passed over even if its anim has layers. The layer count
  // is returned as a value at once, everything else as a function to call.
  std::optional<ScriptValue> GetProperty(const HostObject& obj, std::wstring_view name) override {
    ILayerControl* layers = obj.node ? nullptr : LayersOf(obj.anim);
    if (!layers) return std::nullopt;
    if (SameName(name, L"layerCount")) return ScriptValue(layers->GetLayerCount());
    return LayerMethod(layers, name);
  }
};

LayerHooks theLayerHooks;

// Must stay below theLayerHooks: objects of one source file are initialized in order, so the hooks
// are constructed before their address is handed out.
[[maybe_unused]] const bool kInstalled = [] {
  RegisterHostObjectHooks(&theLayerHooks);
  return true;
}();

} // namespace
