// Script built-ins of the morph modifier's stand-in. Channels are numbered
// 1-100 as scripts count:
//   morpher [name:]                         a new morph modifier
//   getMorphChannel mod n #prop             #target (a node or undefined),
//                                           #progressiveCount, #active,
//                                           #name, #tension, #weights (an
//                                           array, one per progressive target)
//   setMorphChannel mod n #prop value       #target (a node, or undefined to
//                                           remove it), #active, #name,
//                                           #tension, #weights (at most one
//                                           per progressive target); answers
//                                           false when the modifier refuses
//   addProgressiveMorphTarget mod n node    answers false when the channel is full
// Installed when the host library loads.
#include "MorpherModifier.h"
#include "scene/INode.h"
#include "script/ScriptError.h"
#include "script/ScriptGlobals.h"

#include <vector>

namespace {

using K = ScriptValue::Kind;

MorpherModifier* MorpherOf(std::wstring_view fn, const ScriptValue& v) {
  auto* mod = v.Is(K::HostObject) ? dynamic_cast<MorpherModifier*>(v.AsHostObject().ref) : nullptr;
  if (!mod) ThrowScriptError(std::wstring(fn) + L" needs a morpher, got: " + v.Repr());
  return mod;
}

int ChannelOf(std::wstring_view fn, const ScriptValue& v) {
  const int n = v.Is(K::Integer) || v.Is(K::Float) ? v.AsInt() : 0;
  if (n < 1 || n > MorpherModifier::kChannels)
    ThrowScriptError(std::wstring(fn) + L" needs a channel from 1 to 100, got: " + v.Repr());
  return n - 1;
}

// A node, or null for undefined.
INode* NodeOrNone(std::wstring_view fn, const ScriptValue& v) {
  if (v.Is(K::Undefined)) return nullptr;
  INode* node = v.Is(K::HostObject) ? v.AsHostObject().node : nullptr;
  if (!node) ThrowScriptError(std::wstring(fn) + L" needs a node, got: " + v.Repr());
  return node;
}

std::wstring PropOf(std::wstring_view fn, const ScriptValue& v) {
  if (!v.Is(K::Name)) ThrowScriptError(std::wstring(fn) + L" needs a channel property name, got: " + v.Repr());
  return v.AsName();
}

[[noreturn]] void UnknownProp(std::wstring_view fn, const std::wstring& prop) {
  ThrowScriptError(std::wstring(fn) + L": no channel property #" + prop);
}

ScriptValue Construct(ScriptArgs& args) {
  args.CheckCount(L"morpher", 0);
  auto* mod = new MorpherModifier;
  try {
    if (const ScriptValue* name = args.Keyword(L"name")) mod->SetName(name->AsText().c_str());
  } catch (...) {
    mod->MaybeAutoDelete();
    throw;
  }
  return ScriptValue::FromRefTarget(mod);
}

ScriptValue GetChannel(ScriptArgs& args) {
  constexpr std::wstring_view fn = L"getMorphChannel";
  args.CheckCount(fn, 3);
  MorpherModifier* mod = MorpherOf(fn, args.positional[0]);
  const int ch = ChannelOf(fn, args.positional[1]);
  const std::wstring prop = PropOf(fn, args.positional[2]);
  if (SameName(prop, L"target")) {
    INode* target = mod->GetTarget(ch);
    return target ? ScriptValue::FromNode(target) : ScriptValue();
  }
  if (SameName(prop, L"progressiveCount")) return ScriptValue(mod->NumProgressiveTargets(ch));
  if (SameName(prop, L"active")) return ScriptValue(mod->IsActive(ch));
  if (SameName(prop, L"name")) return ScriptValue(mod->GetChannelName(ch).data());
  if (SameName(prop, L"tension")) return ScriptValue(mod->GetTension(ch));
  if (SameName(prop, L"weights")) {
    ScriptValue::ArrayData items;
    for (int j = 0; j < mod->NumProgressiveTargets(ch); ++j) items.emplace_back(mod->GetProgressiveWeight(ch, j));
    return ScriptValue::Array(std::move(items));
  }
  UnknownProp(fn, prop);
}

ScriptValue SetChannel(ScriptArgs& args) {
  constexpr std::wstring_view fn = L"setMorphChannel";
  args.CheckCount(fn, 4);
  MorpherModifier* mod = MorpherOf(fn, args.positional[0]);
  const int ch = ChannelOf(fn, args.positional[1]);
  const std::wstring prop = PropOf(fn, args.positional[2]);
  const ScriptValue& value = args.positional[3];
  if (SameName(prop, L"target")) return ScriptValue(mod->SetTarget(ch, NodeOrNone(fn, value)) != FALSE);
  if (SameName(prop, L"active")) return ScriptValue(mod->SetActive(ch, value.AsBool()) != FALSE);
  if (SameName(prop, L"name")) return ScriptValue(mod->SetChannelName(ch, MSTR(value.AsText().c_str())) != FALSE);
  if (SameName(prop, L"tension")) return ScriptValue(mod->SetTension(ch, value.AsFloat()) != FALSE);
  if (SameName(prop, L"weights")) {
    if (!value.Is(K::Array)) ThrowScriptError(std::wstring(fn) + L" needs an array of numbers, got: " + value.Repr());
    const auto items = value.AsArray();
    if (static_cast<int>(items->size()) > mod->NumProgressiveTargets(ch)) return ScriptValue(false);
    // Every item is read before the first weight is set: an array with a
    // non-number in it changes nothing.
    std::vector<float> weights;
    for (const ScriptValue& item : *items) weights.push_back(item.AsFloat());
    for (std::size_t j = 0; j < weights.size(); ++j) mod->SetProgressiveWeight(ch, static_cast<int>(j), weights[j]);
    return ScriptValue(true);
  }
  UnknownProp(fn, prop);
}

ScriptValue AddProgressive(ScriptArgs& args) {
  constexpr std::wstring_view fn = L"addProgressiveMorphTarget";
  args.CheckCount(fn, 3);
  MorpherModifier* mod = MorpherOf(fn, args.positional[0]);
  const int ch = ChannelOf(fn, args.positional[1]);
  INode* node = NodeOrNone(fn, args.positional[2]);
  if (!node) ThrowScriptError(std::wstring(fn) + L" needs a node, got: undefined");
  return ScriptValue(mod->AddProgressiveTarget(ch, node) != FALSE);
}

[[maybe_unused]] const bool kInstalled = [] {
  RegisterScriptFunction(L"morpher", Construct);
  RegisterScriptFunction(L"getMorphChannel", GetChannel);
  RegisterScriptFunction(L"setMorphChannel", SetChannel);
  RegisterScriptFunction(L"addProgressiveMorphTarget", AddProgressive);
  return true;
}();

} // namespace
