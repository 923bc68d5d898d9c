/*
 * Registers the map-coordinates modifier with its two-parameter block, and adds the real-world map
 * size switch to the base class's interfaces, saving, loading and cloning. A new modifier gets its
 * block from the class descriptor, while one made for loading or as a clone starts without one.
 * Save writes the switch after the base chunks, and LoadOwnChunk recognises it again by its chunk
 * ID.
 */
#include "UVWMapModifier.h"

#include "plugins/ClassDirectory.h"

namespace {

class UVWMapModifierClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new UVWMapModifier(loading)); }
  const MCHAR* ClassName() override { return L"UVWMap"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
  Class_ID ClassID() override { return UVW_MAP_MODIFIER_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

UVWMapModifierClassDesc uvwMapDesc;
// Defined after uvwMapDesc, whose address it takes, and before the registration below, so the
// class already has its parameters when the directory receives it.
ParamBlockDesc2 uvwMapParams(0, L"UVWMapParameters", 0, &uvwMapDesc, P_AUTO_CONSTRUCT, 0,
                             {
                                 ParamDef(UVWMapModifier::kLength, L"length", TYPE_FLOAT, P_ANIMATABLE).Default(1.0f).Range(0.0f, 1e9f),
                                 ParamDef(UVWMapModifier::kWidth, L"width", TYPE_FLOAT, P_ANIMATABLE).Default(1.0f).Range(0.0f, 1e9f),
                             });

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&uvwMapDesc, whyNot);
}();

} // namespace

UVWMapModifier::UVWMapModifier(BOOL loading) {
  if (!loading) uvwMapDesc.MakeAutoParamBlocks(this);
}

void UVWMapModifier::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"UVWMap"); }

BaseInterface* UVWMapModifier::GetInterface(Interface_ID id) {
  if (id == RWS_INTERFACE_ID) return &rws_;
  return ParamBlockOwner<OSModifier>::GetInterface(id);
}

IOResult UVWMapModifier::Save(ISave* isave) {
  const IOResult res = ParamBlockOwner<OSModifier>::Save(isave);
  return res == IO_OK ? rws_.Save(isave) : res;
}

// A chunk with another ID is left unread and still answered with IO_OK, so it does not fail the
// load.
IOResult UVWMapModifier::LoadOwnChunk(ILoad* iload) {
  return iload->CurChunkID() == RealWorldMapSizeSwitch::kChunk ? rws_.Read(iload) : IO_OK;
}

ReferenceTarget* UVWMapModifier::Clone(RemapDir& remap) {
  // TRUE skips the automatic parameter block: CloneBlockInto provides the copy's block, and one
  // made here would be surplus.
  auto* copy = new UVWMapModifier(TRUE);
  CopyModifierState(copy);
  copy->rws_.Put(rws_.Get());
  CloneBlockInto(copy, remap);
  BaseClone(this, copy, remap);
  return copy;
}
