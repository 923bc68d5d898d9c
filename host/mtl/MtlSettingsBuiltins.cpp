// Script access to a material's or map's editor and viewport settings: the
// G-buffer id `gBufferChannel` (as nodes have it), the three-bit fields
// `sampleType` and `sampleUVTiling` (0-7), the switches `backlight`,
// `background`, `videoColorCheck`, `hardwareDisplay`, `hdEnabled` and
// `mtlDisplay`, a material's `activeTexmap` (read only), and the command
// `showTextureMap <material> <map> <on>` that shows a map in the material's
// viewport or stops showing it. Installed when the host library loads.
#include "MtlBase.h"
#include "scene/Interface.h"
#include "script/HostObjectAccess.h"
#include "script/ScriptError.h"
#include "script/ScriptGlobals.h"

namespace {

using K = ScriptValue::Kind;

// Ties a script property name to the flag bit it switches. The bit goes to TestMtlFlag and
// SetMtlFlag as it stands, with no shifting.
struct SwitchProperty {
  const wchar_t* name;
  int bit;
};

constexpr SwitchProperty kSwitches[] = {
    {L"backlight", MtlBase::kBacklight},         {L"background", MtlBase::kBackground},
    {L"videoColorCheck", MtlBase::kVideoColorCheck}, {L"hardwareDisplay", MtlBase::kHardwareDisplay},
    {L"hdEnabled", MtlBase::kHdEnabled},          {L"mtlDisplay", MtlBase::kMtlDisplay},
};

// Ties a script property name to a field of several bits; shift is the place of the field's lowest
// bit, so kFieldMask << shift covers the whole field.
struct FieldProperty {
  const wchar_t* name;
  int shift;
};

constexpr FieldProperty kFields[] = {
    {L"sampleType", MtlBase::kSampleTypeShift},
    {L"sampleUVTiling", MtlBase::kSampleUVTilingShift},
};

// Null both for a value that is no host object and for an object of another type, so callers test
// one pointer for either case.
template <class T>
T* ObjectOf(const ScriptValue& v) {
  return v.Is(K::HostObject) ? dynamic_cast<T*>(v.AsHostObject().ref) : nullptr;
}

class MtlSettingsHooks : public HostObjectHooks {
public:
  std::optional<ScriptValue> GetProperty(const HostObject& obj, std::wstring_view name) override {
    // Nodes are turned away even though they have a gBufferChannel of their own: an empty answer
    // here means the property is not one of these hooks'.
    auto* mtl = obj.node ? nullptr : dynamic_cast<MtlBase*>(obj.ref);
    if (!mtl) return std::nullopt;
    if (SameName(name, L"gBufferChannel")) return ScriptValue(static_cast<int>(mtl->GetGBufID()));
    for (const SwitchProperty& s : kSwitches)
      if (SameName(name, s.name)) return ScriptValue(mtl->TestMtlFlag(s.bit) != 0);
    // The mask isolates the field in place and the shift brings it down to 0-7: a stored 5 sits as
    // 5 << shift and reads back as 5.
    for (const FieldProperty& f : kFields)
      if (SameName(name, f.name)) return ScriptValue(mtl->TestMtlFlag(MtlBase::kFieldMask << f.shift) >> f.shift);
    // Only materials have this property, so a map falls through to the empty answer. SetProperty
    // has no branch for it, which makes it read only.
    if (auto* material = dynamic_cast<Mtl*>(mtl); material && SameName(name, L"activeTexmap"))
      return ScriptValue::FromRefTarget(material->GetActiveTexmap());
    return std::nullopt;
  }

  bool SetProperty(const HostObject& obj, std::wstring_view name, const ScriptValue& value) override {
    auto* mtl = obj.node ? nullptr : dynamic_cast<MtlBase*>(obj.ref);
    if (!mtl) return false;
    if (SameName(name, L"gBufferChannel")) {
      const int id = value.AsInt();
      // Checked before the cast, since a negative int turned into a ULONG would become a huge id.
      if (id < 0) ThrowScriptError(L"gBufferChannel must be 0 or more, got: " + value.Repr());
      mtl->SetGBufID(static_cast<ULONG>(id));
      return true;
    }
    for (const SwitchProperty& s : kSwitches) {
      if (!SameName(name, s.name)) continue;
      mtl->SetMtlFlag(s.bit, value.AsBool());
      return true;
    }
    for (const FieldProperty& f : kFields) {
      if (!SameName(name, f.name)) continue;
      const int v = value.AsInt();
      // The range is checked before the flags are touched, so a refused value leaves the old
      // setting in place and cannot spill into neighbouring bits.
      if (v < 0 || v > MtlBase::kFieldMask) ThrowScriptError(std::wstring(f.name) + L" must be 0 to 7, got: " + value.Repr());
      // The old value's bits have to go first: setting 2 names only its own bit, and bits left
      // from an earlier 5 would make the field read 7.
      mtl->ClearMtlFlag(MtlBase::kFieldMask << f.shift);
      mtl->SetMtlFlag(v << f.shift);
      return true;
    }
    return false;
  }
};

MtlSettingsHooks theMtlSettingsHooks;

[[maybe_unused]] const bool kInstalled = [] {
  RegisterScriptFunction(L"showTextureMap", [](ScriptArgs& args) {
    args.CheckCount(L"showTextureMap", 3);
    auto* mtl = ObjectOf<Mtl>(args.positional[0]);
    auto* map = ObjectOf<Texmap>(args.positional[1]);
    // Both objects are checked before the switch is read, so a wrong argument raises the script
    // error before any viewport changes.
    if (!mtl || !map)
      ThrowScriptError(L"showTextureMap needs a material and a map, got: " + args.positional[0].Repr() + L", " +
                       args.positional[1].Repr());
    if (args.positional[2].AsBool()) GetCOREInterface()->ActivateTexture(map, mtl, -1);
    else GetCOREInterface()->DeActivateTexture(map, mtl, -1);
    return ScriptValue::Ok();
  });
  // Registered by address, so the hooks object has to stay at namespace scope; it is defined above
  // this initializer and is therefore constructed first.
  RegisterHostObjectHooks(&theMtlSettingsHooks);
  return true;
}();

} // namespace
