#include "LightObject.h"

#include "io/ILoad.h"
#include "io/ISave.h"
#include "plugins/ClassDirectory.h"
#include "scene/Interface.h"

namespace {

class GenLightClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new GenLight(OMNI_LIGHT, loading)); }
  const MCHAR* ClassName() override { return L"Standard Light"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return L"StandardLight"; }
  SClass_ID SuperClassID() override { return LIGHT_CLASS_ID; }
  Class_ID ClassID() override { return STANDARD_LIGHT_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

GenLightClassDesc lightDesc;
ParamBlockDesc2 lightParams(0, L"LightParameters", 0, &lightDesc, P_AUTO_CONSTRUCT, 0,
                            {
                                ParamDef(GenLight::kType, L"type", TYPE_INT, 0).Default(OMNI_LIGHT).Range(0, 4),
                                ParamDef(GenLight::kOn, L"on", TYPE_BOOL, 0).Default(1),
                                ParamDef(GenLight::kMultiplier, L"multiplier", TYPE_FLOAT, P_ANIMATABLE).Default(1.0f).Range(-1e6f, 1e6f),
                                ParamDef(GenLight::kColor, L"rgb", TYPE_RGBA, P_ANIMATABLE).Default(Color(1.0f, 1.0f, 1.0f)),
                            });

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&lightDesc, whyNot);
}();

} // namespace

GenLight::GenLight(int type, BOOL loading) {
  if (loading) return;
  lightDesc.MakeAutoParamBlocks(this);
  pblock_->SetValue(kType, 0, type);
}

void GenLight::GetClassName(MSTR& s, bool /*localized*/) { s = L"Standard Light"; }

void GenLight::InitNodeName(MSTR& s) {
  switch (Type()) {
  case OMNI_LIGHT: s = L"Omni"; break;
  case DIR_LIGHT: s = L"Direct"; break;
  default: s = L"Spot"; break;
  }
}

int GenLight::Type() { return pblock_ ? pblock_->GetInt(kType) : OMNI_LIGHT; }

void GenLight::SetType(int type) {
  if (pblock_) pblock_->SetValue(kType, 0, type);
}

BOOL GenLight::GetUseLight() { return pblock_ && pblock_->GetInt(kOn) != 0 ? TRUE : FALSE; }

void GenLight::SetUseLight(BOOL on) {
  if (pblock_) pblock_->SetValue(kOn, 0, on ? 1 : 0);
}

RefTargetHandle GenLight::GetReference(int i) {
  if (i <= BlockRef()) return ParamBlockOwner::GetReference(i);
  return exclList_.GetRef(i - GetExclListFirstRef(0));
}

void GenLight::SetReference(int i, RefTargetHandle rtarg) {
  if (i <= BlockRef()) ParamBlockOwner::SetReference(i, rtarg);
  else exclList_.SetRef(i - GetExclListFirstRef(0), rtarg);
}

RefResult GenLight::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage, BOOL) {
  return hTarget && hTarget == pblock_ ? REF_SUCCEED : REF_STOP;
}

IOResult GenLight::Save(ISave* isave) { return exclList_.Save(isave, kExclListChunk); }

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
  auto* copy = new GenLight(OMNI_LIGHT, TRUE);
  CloneBlockInto(copy, remap);
  copy->exclList_ = exclList_;
  BaseClone(this, copy, remap);
  return copy;
}

GenLight* Interface::CreateLightObject(int type) { return new GenLight(type); }
