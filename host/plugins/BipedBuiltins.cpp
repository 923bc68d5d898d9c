// Script built-ins of the stand-in's biped rig. A rig is reached through any
// of its nodes. Parts are posed with the host's own node properties (pos,
// rotation), keyed inside `animate on`.
//   bipedRig name:<text> props:<n> mixer:<bool> layers:<n>   makes a rig, answers its body node
//   bipedModes <node>                                       the mode bits (1 figure, 4 motion flow, 0x400 mixer)
//   bipedBeginModes <node> <bits> / bipedEndModes <node> <bits>
//   bipedAddClip <node> <text> / bipedClips <node>          a mixer edit / the mixer's clips (undefined: no mixer)
//   bipedLayer <node> / bipedSetLayer <node> <index>        the active layer, 0 the base layer
//   bipedSetting <node> <1|2> / bipedSetSetting <node> <1|2> <bool>   in place, show trajectories
//   bipedTrackKeys <node>                                   key counts of the body's three tracks
//   numKeys of a part's controller: bipedNumKeys <node>
#include "BipedControl.h"
#include "BipedRig.h"
#include "anim/KeyCount.h"
#include "scene/INode.h"
#include "script/ScriptError.h"
#include "script/ScriptGlobals.h"

namespace {

using K = ScriptValue::Kind;

BipedControl* ControlArg(ScriptArgs& args, std::wstring_view fn, std::size_t count) {
  args.CheckCount(fn, count);
  const ScriptValue& v = args.positional[0];
  INode* node = v.Is(K::HostObject) ? v.AsHostObject().node : nullptr;
  auto* control = node ? dynamic_cast<BipedControl*>(node->GetTMController()) : nullptr;
  if (!control || !control->GetRig()) ThrowScriptError(std::wstring(fn) + L" needs a node of a biped rig, got: " + v.Repr());
  return control;
}

BipedRig* RigArg(ScriptArgs& args, std::wstring_view fn, std::size_t count) {
  return ControlArg(args, fn, count)->GetRig();
}

int KeywordInt(ScriptArgs& args, std::wstring_view name, int fallback) {
  const ScriptValue* v = args.Keyword(name);
  return v ? v->AsInt() : fallback;
}

ScriptValue MakeRig(ScriptArgs& args) {
  args.CheckCount(L"bipedRig", 0);
  const ScriptValue* name = args.Keyword(L"name");
  const ScriptValue* mixer = args.Keyword(L"mixer");
  return ScriptValue::FromNode(BipedRig::Build(name ? name->AsText() : L"Bip001", KeywordInt(args, L"props", 0),
                                               !mixer || mixer->AsBool(), KeywordInt(args, L"layers", 1)));
}

int SettingArg(ScriptArgs& args, std::wstring_view fn) {
  const int which = args.positional[1].AsInt();
  if (which != 1 && which != 2) ThrowScriptError(std::wstring(fn) + L": the setting is 1 or 2");
  return which;
}

[[maybe_unused]] const bool kInstalled = [] {
  RegisterScriptFunction(L"bipedRig", MakeRig);
  RegisterScriptFunction(L"bipedModes",
                         [](ScriptArgs& args) { return ScriptValue(RigArg(args, L"bipedModes", 1)->GetActiveModes()); });
  RegisterScriptFunction(L"bipedBeginModes", [](ScriptArgs& args) {
    RigArg(args, L"bipedBeginModes", 2)->BeginModes(args.positional[1].AsInt());
    return ScriptValue::Ok();
  });
  RegisterScriptFunction(L"bipedEndModes", [](ScriptArgs& args) {
    RigArg(args, L"bipedEndModes", 2)->EndModes(args.positional[1].AsInt());
    return ScriptValue::Ok();
  });
  RegisterScriptFunction(L"bipedAddClip", [](ScriptArgs& args) {
    BipedRig* rig = RigArg(args, L"bipedAddClip", 2);
    if (!rig->GetMixer()) ThrowScriptError(L"bipedAddClip: the rig has no mixer");
    rig->AddClip(args.positional[1].AsText());
    return ScriptValue::Ok();
  });
  RegisterScriptFunction(L"bipedClips", [](ScriptArgs& args) {
    BipedRig* rig = RigArg(args, L"bipedClips", 1);
    if (!rig->GetMixer()) return ScriptValue();
    ScriptValue::ArrayData clips;
    for (const std::wstring& clip : rig->Clips()) clips.push_back(ScriptValue(clip));
    return ScriptValue::Array(std::move(clips));
  });
  RegisterScriptFunction(L"bipedLayer",
                         [](ScriptArgs& args) { return ScriptValue(RigArg(args, L"bipedLayer", 1)->GetCurrentLayer()); });
  RegisterScriptFunction(L"bipedSetLayer", [](ScriptArgs& args) {
    BipedRig* rig = RigArg(args, L"bipedSetLayer", 2);
    const int index = args.positional[1].AsInt();
    if (index < 0 || index >= rig->NumLayers()) ThrowScriptError(L"bipedSetLayer: no layer " + std::to_wstring(index));
    rig->SetCurrentLayerNumber(index + 1);
    return ScriptValue::Ok();
  });
  RegisterScriptFunction(L"bipedSetting", [](ScriptArgs& args) {
    BipedRig* rig = RigArg(args, L"bipedSetting", 2);
    return ScriptValue((SettingArg(args, L"bipedSetting") == 1 ? rig->GetInPlaceMode() : rig->GetShowTrajectories()) != FALSE);
  });
  RegisterScriptFunction(L"bipedSetSetting", [](ScriptArgs& args) {
    BipedRig* rig = RigArg(args, L"bipedSetSetting", 3);
    const BOOL on = args.positional[2].AsBool() ? TRUE : FALSE;
    if (SettingArg(args, L"bipedSetSetting") == 1) rig->SetInPlaceMode(on);
    else rig->SetShowTrajectories(on);
    return ScriptValue::Ok();
  });
  RegisterScriptFunction(L"bipedTrackKeys", [](ScriptArgs& args) {
    auto* body = dynamic_cast<BipedBodyControl*>(ControlArg(args, L"bipedTrackKeys", 1));
    if (!body) ThrowScriptError(L"bipedTrackKeys needs the body node of a biped rig");
    ScriptValue::ArrayData counts;
    for (int track = 0; track < 3; ++track) counts.push_back(ScriptValue(GetKeyCount(body->SubAnim(track))));
    return ScriptValue::Array(std::move(counts));
  });
  RegisterScriptFunction(L"bipedNumKeys",
                         [](ScriptArgs& args) { return ScriptValue(ControlArg(args, L"bipedNumKeys", 1)->NumKeys()); });
  return true;
}();

} // namespace
