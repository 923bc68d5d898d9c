/*
 * Registers the five standard light classes and the two shadow generator classes, and gives the
 * light its parameter block, references, messages and file chunk. A new light builds its block
 * from the descriptor of its type, while one being loaded or cloned starts without a block and
 * answers its type from type_. Setters write to the block, whose change message comes back through
 * NotifyRefChanged and gets its part id there. Reference slots run block, shadow generator, list
 * nodes, and the reference methods must agree on that order.
 */
#include "LightObject.h"

#include "io/ILoad.h"
#include "io/ISave.h"
#include "plugins/ClassDirectory.h"
#include "scene/Interface.h"

namespace {

class GenLightClassDesc : public ClassDesc2 {
public:
  explicit GenLightClassDesc(int type) : type_(type) {}
  int IsPublic() override { return 1; }
  // The result travels as void*, so it is converted to Animatable first: GenLight has several
  // bases, and the address of one base need not be that of the whole object.
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new GenLight(type_, loading)); }
  const MCHAR* ClassName() override { return L"Standard Light"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return L"StandardLight"; }
  SClass_ID SuperClassID() override { return LIGHT_CLASS_ID; }
  Class_ID ClassID() override { return StandardLightClassID(type_); }
  const MCHAR* Category() override { return L"Host"; }

private:
  int type_;
};

class ShadowTypeClassDesc : public ClassDesc2 {
public:
  explicit ShadowTypeClassDesc(Class_ID id) : id_(id) {}
  int IsPublic() override { return 1; }
  void* Create(BOOL) override { return static_cast<Animatable*>(new ShadowType(id_)); }
  const MCHAR* ClassName() override { return id_ == ShadowType::kRayTraceClassID ? L"Ray Traced Shadow" : L"Shadow Map"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return SHADOW_TYPE_CLASS_ID; }
  Class_ID ClassID() override { return id_; }
  const MCHAR* Category() override { return L"Host"; }

private:
  Class_ID id_;
};

// The index is the light type, since the GenLight constructor looks up lightDescs[type_]; keep the
// entries in the order of the type constants. The array also stands above lightParams and
// kRegistered because objects in one file are initialised from top to bottom.
GenLightClassDesc lightDescs[] = {GenLightClassDesc(OMNI_LIGHT), GenLightClassDesc(TSPOT_LIGHT),
                                  GenLightClassDesc(DIR_LIGHT), GenLightClassDesc(FSPOT_LIGHT),
                                  GenLightClassDesc(TDIR_LIGHT)};
ShadowTypeClassDesc shadowMapDesc(ShadowType::kShadowMapClassID);
ShadowTypeClassDesc rayTraceDesc(ShadowType::kRayTraceClassID);

// Builds the definition of one parameter. Any id without a case of its own comes out as
// "decayType", so a new parameter needs a case here as well as an entry in KV_LIGHT_DEFS.
ParamDef LightDef(ParamID id) {
  const auto flag = [id](const MCHAR* name, int on) { return ParamDef(id, name, TYPE_BOOL, 0).Default(on); };
  switch (id) {
  case GenLight::kType: return ParamDef(id, L"type", TYPE_INT, 0).Default(OMNI_LIGHT).Range(0, 4);
  case GenLight::kOn: return flag(L"on", 1);
  case GenLight::kMultiplier: return ParamDef(id, L"multiplier", TYPE_FLOAT, P_ANIMATABLE).Default(1.0f).Range(-1e6f, 1e6f);
  case GenLight::kColor: return ParamDef(id, L"rgb", TYPE_RGBA, P_ANIMATABLE).Default(Color(1.0f, 1.0f, 1.0f));
  case GenLight::kCastShadows: return flag(L"castShadows", 0);
  case GenLight::kUseGlobalShadows: return flag(L"useGlobalShadowSettings", 0);
  case GenLight::kUseNearAtten: return flag(L"useNearAtten", 0);
  case GenLight::kShowNearAtten: return flag(L"showNearAtten", 0);
  case GenLight::kUseFarAtten: return flag(L"useFarAtten", 0);
  case GenLight::kShowFarAtten: return flag(L"showFarAtten", 0);
  case GenLight::kShowCone: return flag(L"showCone", 0);
  case GenLight::kOvershoot: return flag(L"overShoot", 0);
  case GenLight::kSpotShape: return ParamDef(id, L"spotShape", TYPE_INT, 0).Default(0).Range(0, 1);
  case GenLight::kAffectDiffuse: return flag(L"affectDiffuse", 1);
  case GenLight::kAffectSpecular: return flag(L"affectSpecular", 1);
  case GenLight::kAmbientOnly: return flag(L"ambientOnly", 0);
  case GenLight::kProjector: return flag(L"projector", 0);
  default: return ParamDef(id, L"decayType", TYPE_INT, 0).Default(0).Range(0, 2);
  }
}

// One block description per class: a scene file finds a block's description
// through the class that made it.
#define KV_LIGHT_DEFS                                                                                                  \
  {LightDef(0), LightDef(1), LightDef(2), LightDef(3), LightDef(4), LightDef(5), LightDef(6), LightDef(7), LightDef(8),  \
   LightDef(9), LightDef(10), LightDef(11), LightDef(12), LightDef(13), LightDef(14), LightDef(15), LightDef(16),         \
   LightDef(17)}
ParamBlockDesc2 lightParams[] = {
    {0, L"LightParameters", 0, &lightDescs[0], P_AUTO_CONSTRUCT, 0, KV_LIGHT_DEFS},
    {0, L"LightParameters", 0, &lightDescs[1], P_AUTO_CONSTRUCT, 0, KV_LIGHT_DEFS},
    {0, L"LightParameters", 0, &lightDescs[2], P_AUTO_CONSTRUCT, 0, KV_LIGHT_DEFS},
    {0, L"LightParameters", 0, &lightDescs[3], P_AUTO_CONSTRUCT, 0, KV_LIGHT_DEFS},
    {0, L"LightParameters", 0, &lightDescs[4], P_AUTO_CONSTRUCT, 0, KV_LIGHT_DEFS},
};
#undef KV_LIGHT_DEFS

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  bool all = GetClassDirectory().AddClass(&shadowMapDesc, whyNot) && GetClassDirectory().AddClass(&rayTraceDesc, whyNot);
  // AddClass stands left of && so that a failed registration does not keep the remaining light
  // types from being registered.
  for (GenLightClassDesc& desc : lightDescs) all = GetClassDirectory().AddClass(&desc, whyNot) && all;
  return all;
}();

// An out-of-range type becomes an omni light, not the nearest valid type: both -1 and 7 give 0.
// This keeps type_ usable as an index into lightDescs.
int ClampType(int type) { return type < OMNI_LIGHT || type > TDIR_LIGHT ? OMNI_LIGHT : type; }

// The part id a change of block parameter id goes on with.
PartID PartOf(ParamID id) {
  // A parameter without a case counts as a light setting, so a new one that needs another part id
  // must be listed here.
  switch (id) {
  case GenLight::kMultiplier:
  case GenLight::kColor: return PART_ALL;
  case GenLight::kUseGlobalShadows: return kLightShadowPart;
  default: return kLightSettingsPart;
  }
}

} // namespace

void ShadowType::GetClassName(MSTR& s, bool /*localized*/) {
  s = id_ == kRayTraceClassID ? MSTR::Literal(L"Ray Traced Shadow") : MSTR::Literal(L"Shadow Map");
}

ReferenceTarget* ShadowType::Clone(RemapDir& remap) {
  auto* copy = new ShadowType(id_);
  BaseClone(this, copy, remap);
  return copy;
}

GenLight::GenLight(int type, BOOL loading) : type_(ClampType(type)) {
  if (loading) return;
  lightDescs[type_].MakeAutoParamBlocks(this);
  // All five block descriptions default "type" to OMNI_LIGHT, so the real type has to be written.
  // For GenLight(3) the new block holds 0 until this line; without it the next Type() would read 0
  // and turn the light into an omni.
  pblock_->SetValue(kType, 0, type_);
}

void GenLight::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Standard Light"); }

void GenLight::InitNodeName(MSTR& s) {
  switch (Type()) {
  case OMNI_LIGHT: s = L"Omni"; break;
  case DIR_LIGHT:
  case TDIR_LIGHT: s = L"Direct"; break;
  default: s = L"Spot"; break;
  }
}

// The block wins once it exists, and its clamped value is copied to type_, which answers while
// there is no block.
int GenLight::Type() {
  if (pblock_) type_ = ClampType(pblock_->GetInt(kType));
  return type_;
}

void GenLight::SetType(int type) { SetInt(kType, ClampType(type)); }

// Without a block the value is dropped, so setters have no effect on a light whose block is not
// restored yet.
void GenLight::SetInt(ParamID id, int value) {
  if (pblock_) pblock_->SetValue(id, 0, value);
}

void GenLight::SetShadowGenerator(ShadowType* shadow) {
  if (shadow == shadow_) return;
  // ReplaceReference stores the pointer through SetReference and keeps the dependency records
  // right; assigning shadow_ directly would skip them.
  ReplaceReference(ShadowRef(), shadow);
  NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

RefTargetHandle GenLight::GetReference(int i) {
  if (i <= BlockRef()) return ParamBlockOwner::GetReference(i);
  if (i == ShadowRef()) return shadow_;
  // With the block in slot 0 and the generator in slot 1, slot 4 is list entry 4 - 2 = 2.
  return exclList_.GetRef(i - GetExclListFirstRef(0));
}

void GenLight::SetReference(int i, RefTargetHandle rtarg) {
  if (i <= BlockRef()) ParamBlockOwner::SetReference(i, rtarg);
  else if (i == ShadowRef()) shadow_ = dynamic_cast<ShadowType*>(rtarg);
  else exclList_.SetRef(i - GetExclListFirstRef(0), rtarg);
}

RefResult GenLight::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                                     BOOL) {
  // The null test must come first: with no block, a null hTarget would equal pblock_ and the next
  // line would go through a null pointer.
  if (!hTarget || hTarget != pblock_) return REF_STOP;
  if (message == REFMSG_CHANGE) partID = PartOf(pblock_->LastNotifyParamID());
  return REF_SUCCEED;
}

IOResult GenLight::Save(ISave* isave) { return exclList_.Save(isave, kExclListChunk); }

// Reads chunks until IO_END, which is the normal finish and is returned as IO_OK. Chunks with
// another id are closed unread, and an error is returned only after its chunk is closed.
IOResult GenLight::Load(ILoad* iload) {
  IOResult res = IO_OK;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kExclListChunk) res = exclList_.Load(iload);
    iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

ReferenceTarget* GenLight::Clone(RemapDir& remap) {
  // TRUE leaves the copy without a block, so CloneBlockInto can supply one; type_ serves the copy
  // until then.
  auto* copy = new GenLight(type_, TRUE);
  CloneBlockInto(copy, remap);
  if (shadow_) copy->ReplaceReference(copy->ShadowRef(), remap.CloneRef(shadow_));
  copy->exclList_ = exclList_;
  BaseClone(this, copy, remap);
  return copy;
}

// Makes a light that is ready for use, block included; an invalid type gives an omni light.
GenLight* Interface::CreateLightObject(int type) { return new GenLight(type); }
