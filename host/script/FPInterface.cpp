/*
 * Keeps the process-wide registry of interface descriptors and implements the lookups and the call
 * entry points on top of it. Descriptors add themselves on construction and remove themselves on
 * destruction; the lookups walk the lists in registration order. The Invoke overloads all end in
 * the virtual _dispatch_fn, which a derived interface overrides to run its functions. The registry
 * takes no lock.
 */
#include "FPInterface.h"

#include "CoreInterfaces.h"
#include "ScriptValue.h"

#include <algorithm>

namespace {

// The pointers are not owned. A descriptor with both FP_CORE and a class descriptor stands in both
// lists.
struct Registry {
  std::vector<FPInterfaceDesc*> core;
  std::vector<FPInterfaceDesc*> bound;
};

// Never destroyed: static descriptors of plug-ins may outlive any static of
// this library at process exit, and they unregister in their destructors.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

} // namespace

Interface_ID FPInterface::GetID() {
  FPInterfaceDesc* desc = GetDesc();
  return desc ? desc->id : Interface_ID(0, 0);
}

FPStatus FPInterface::Invoke(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) {
  FPParams none;
  return _dispatch_fn(fid, t, result, p ? p : &none);
}

FPStatus FPInterface::Invoke(FunctionID fid, FPValue& result, FPParams* p) { return Invoke(fid, 0, result, p); }

FPStatus FPInterface::Invoke(FunctionID fid, FPParams* p) {
  FPValue ignored;
  return Invoke(fid, 0, ignored, p);
}

FPParamDef FPParamDef::Positional(const MCHAR* name, ParamType2 type) {
  FPParamDef def;
  def.internal_name = name;
  def.type = type;
  return def;
}

FPParamDef FPParamDef::Keyword(const MCHAR* name, ParamType2 type, FPValue defaultValue) {
  FPParamDef def;
  def.internal_name = name;
  def.type = type;
  def.keyword = true;
  def.defaultValue = std::move(defaultValue);
  return def;
}

FPFunctionDef FPFunctionDef::Make(FunctionID id, const MCHAR* name, ParamType2 result,
                                  std::vector<FPParamDef> params) {
  FPFunctionDef def;
  def.ID = id;
  def.internal_name = name;
  def.result_type = result;
  def.params = std::move(params);
  return def;
}

int FPFunctionDef::PositionalCount() const {
  // CallFunction demands exactly this many positional arguments; keyword parameters are left out
  // because they have defaults.
  return static_cast<int>(std::count_if(params.begin(), params.end(), [](const FPParamDef& p) { return !p.keyword; }));
}

FPInterfaceDesc::FPInterfaceDesc(Interface_ID anId, const MCHAR* internalName, StringResID descr, ClassDesc* aCd,
                                 ULONG aFlags)
    : id(anId), internal_name(internalName), description(descr), cd(aCd), flags(aFlags) {
  // Registration happens before a derived constructor's body runs, so until that body has appended
  // its functions a lookup can find the descriptor with none.
  if (flags & FP_CORE) TheRegistry().core.push_back(this);
  if (cd) TheRegistry().bound.push_back(this);
}

FPInterfaceDesc::~FPInterfaceDesc() {
  // Erasing by value does nothing where the descriptor was not listed, so the flags need no second
  // look.
  auto& r = TheRegistry();
  std::erase(r.core, this);
  std::erase(r.bound, this);
}

FPInterfaceDesc& FPInterfaceDesc::AppendFunction(FPFunctionDef def) {
  functions.push_back(std::move(def));
  return *this;
}

FPInterfaceDesc& FPInterfaceDesc::AppendProperty(FPPropDef def) {
  props.push_back(std::move(def));
  return *this;
}

const FPFunctionDef* FPInterfaceDesc::FindFunction(FunctionID fid) const {
  // The first match wins if an id is repeated. The answer points into the vector, so a later
  // AppendFunction may invalidate it.
  for (const auto& f : functions)
    if (f.ID == fid) return &f;
  return nullptr;
}

const FPFunctionDef* FPInterfaceDesc::FindFunction(const MCHAR* name) const {
  // A null name is compared as an empty one.
  for (const auto& f : functions)
    if (SameName(f.internal_name.str(), name ? name : L"")) return &f;
  return nullptr;
}

const FPPropDef* FPInterfaceDesc::FindProperty(const MCHAR* name) const {
  for (const auto& p : props)
    if (SameName(p.internal_name.str(), name ? name : L"")) return &p;
  return nullptr;
}

FPStatus FPInterfaceDesc::_dispatch_fn(FunctionID, TimeValue, FPValue&, FPParams*) { return FPS_NO_SUCH_FUNCTION; }

FPInterface* GetCOREInterface(Interface_ID id) {
  // If two core interfaces share an id, the one registered first is found until it is destroyed.
  for (FPInterfaceDesc* d : TheRegistry().core)
    if (d->id == id) return d;
  return nullptr;
}

FPInterface* GetCOREInterfaceByName(const MCHAR* name) {
  for (FPInterfaceDesc* d : TheRegistry().core)
    if (SameName(d->internal_name.str(), name ? name : L"")) return d;
  return nullptr;
}

int NumCOREInterfaces() { return static_cast<int>(TheRegistry().core.size()); }

FPInterface* GetCOREInterfaceAt(int i) {
  const auto& core = TheRegistry().core;
  // Positions are not stable: destroying a descriptor moves the later ones down by one. An index
  // out of range answers null.
  return i >= 0 && i < static_cast<int>(core.size()) ? core[static_cast<std::size_t>(i)] : nullptr;
}

std::vector<FPInterfaceDesc*> GetInterfaceDescsOf(const ClassDesc* cd) {
  std::vector<FPInterfaceDesc*> out;
  if (!cd) return out;
  // The answer is a copy of the pointers, so later registrations do not disturb a caller walking
  // it, but a descriptor destroyed meanwhile leaves a dangling entry.
  for (FPInterfaceDesc* d : TheRegistry().bound)
    if (d->cd == cd) out.push_back(d);
  return out;
}
