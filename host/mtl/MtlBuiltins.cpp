// Material built-ins of the script language: the constructors
// `standardMaterial`, `multiMaterial` and `bitmapTexture` with keyword
// parameters (`standardMaterial name:"Wood" diffuse:(color 200 120 40)`,
// `multiMaterial numsubs:3`, `bitmapTexture fileName:"wood.png"`, and the
// other plug-ins' maps `stackedMap` and `rampMap`), a node's
// `material`, and the `name` of materials and maps and the `numsubs` of a
// multi/sub-object material. The parameters of materials and maps are read
// and set by name through the object hooks, as every parameter block's are.
// Installed when the host library loads.
#include "BitmapTex.h"
#include "MultiMtl.h"
#include "NoticeMaps.h"
#include "StdMtl.h"
#include "scene/INode.h"
#include "script/HostObjectAccess.h"
#include "script/ScriptError.h"
#include "script/ScriptGlobals.h"

namespace {

using K = ScriptValue::Kind;

Mtl* MaterialOf(const ScriptValue& v) {
  return v.Is(K::HostObject) ? dynamic_cast<Mtl*>(v.AsHostObject().ref) : nullptr;
}

// Gives the new material or map its name and keyword parameters; one whose
// parameters fail is let go again.
ScriptValue Finish(MtlBase* mtl, const ScriptArgs& args, std::initializer_list<const wchar_t*> handled) {
  const ScriptValue value = ScriptValue::FromRefTarget(mtl);
  try {
    for (const auto& [key, arg] : args.keywords) {
      bool skip = false;
      for (const wchar_t* h : handled) skip = skip || SameName(key, h);
      if (!skip) HostObjectAccess::SetProperty(value.AsHostObject(), key, arg);
    }
  } catch (...) {
    mtl->MaybeAutoDelete();
    throw;
  }
  return value;
}

int NumSubsArg(const ScriptValue& v) {
  const int n = v.AsInt();
  if (n < 0) ThrowScriptError(L"numsubs must be 0 or more, got: " + v.Repr());
  return n;
}

class MtlHooks : public HostObjectHooks {
public:
  std::optional<ScriptValue> GetProperty(const HostObject& obj, std::wstring_view name) override {
    if (obj.node) {
      if (SameName(name, L"material")) return ScriptValue::FromRefTarget(obj.node->GetMtl());
      return std::nullopt;
    }
    auto* mtl = dynamic_cast<MtlBase*>(obj.ref);
    if (!mtl) return std::nullopt;
    if (SameName(name, L"name")) return ScriptValue(mtl->GetName().str());
    if (auto* multi = dynamic_cast<MultiMtl*>(mtl); multi && SameName(name, L"numsubs"))
      return ScriptValue(multi->NumSubMtls());
    return std::nullopt;
  }

  bool SetProperty(const HostObject& obj, std::wstring_view name, const ScriptValue& value) override {
    if (obj.node) {
      if (!SameName(name, L"material")) return false;
      Mtl* mtl = MaterialOf(value);
      if (!mtl && !value.IsUndefined()) ThrowScriptError(L"material needs a material, got: " + value.Repr());
      obj.node->SetMtl(mtl);
      return true;
    }
    auto* mtl = dynamic_cast<MtlBase*>(obj.ref);
    if (!mtl) return false;
    if (SameName(name, L"name")) {
      mtl->SetName(MSTR(value.AsText()));
      return true;
    }
    if (auto* multi = dynamic_cast<MultiMtl*>(mtl); multi && SameName(name, L"numsubs")) {
      multi->SetNumSubMtls(NumSubsArg(value));
      return true;
    }
    return false;
  }
};

MtlHooks theMtlHooks;

[[maybe_unused]] const bool kInstalled = [] {
  RegisterScriptFunction(L"standardMaterial", [](ScriptArgs& args) {
    args.CheckCount(L"standardMaterial", 0);
    return Finish(new StdMtl(), args, {});
  });
  RegisterScriptFunction(L"multiMaterial", [](ScriptArgs& args) {
    args.CheckCount(L"multiMaterial", 0);
    const ScriptValue* numSubs = args.Keyword(L"numsubs");
    const int n = numSubs ? NumSubsArg(*numSubs) : MultiMtl::kDefaultNumSubs;
    return Finish(new MultiMtl(FALSE, n), args, {L"numsubs"});
  });
  RegisterScriptFunction(L"bitmapTexture", [](ScriptArgs& args) {
    args.CheckCount(L"bitmapTexture", 0);
    return Finish(new BitmapTex(), args, {});
  });
  RegisterScriptFunction(L"stackedMap", [](ScriptArgs& args) {
    args.CheckCount(L"stackedMap", 0);
    return Finish(new StackedMap(), args, {});
  });
  RegisterScriptFunction(L"rampMap", [](ScriptArgs& args) {
    args.CheckCount(L"rampMap", 0);
    return Finish(new RampMap(), args, {});
  });
  RegisterHostObjectHooks(&theMtlHooks);
  return true;
}();

} // namespace
