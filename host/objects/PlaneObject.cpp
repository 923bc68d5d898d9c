/*
 * Registers the plane class during static initialisation and gives each plane two stores of state:
 * the parameter block, held as a reference, and the map size switch, a member of the object. The
 * switch therefore has to be saved, loaded and cloned explicitly here, while width and length
 * travel with the block.
 */
#include "PlaneObject.h"

#include "plugins/ClassDirectory.h"

namespace {

class PlaneObjectClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new PlaneObject(loading)); }
  const MCHAR* ClassName() override { return L"Plane"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
  Class_ID ClassID() override { return PLANE_OBJECT_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

PlaneObjectClassDesc planeDesc;
ParamBlockDesc2 planeParams(0, L"PlaneParameters", 0, &planeDesc, P_AUTO_CONSTRUCT, 0,
                            {
                                ParamDef(PlaneObject::kWidth, L"width", TYPE_FLOAT, P_ANIMATABLE).Default(25.0f).Range(0.0f, 1e9f),
                                ParamDef(PlaneObject::kLength, L"length", TYPE_FLOAT, P_ANIMATABLE).Default(25.0f).Range(0.0f, 1e9f),
                            });

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&planeDesc, whyNot);
}();

} // namespace

PlaneObject::PlaneObject(BOOL loading) {
  if (!loading) planeDesc.MakeAutoParamBlocks(this);
}

void PlaneObject::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Plane"); }

// The pointer handed out is to a member, so it is valid only as long as the plane itself.
BaseInterface* PlaneObject::GetInterface(Interface_ID id) {
  if (id == RWS_INTERFACE_ID) return &rws_;
  return ParamBlockOwner<GeomObject>::GetInterface(id);
}

IOResult PlaneObject::Save(ISave* isave) { return rws_.Save(isave); }

// Reads chunks until the stream reports the end, so nothing is left for a reader called after it.
IOResult PlaneObject::Load(ILoad* iload) {
  return rws_.LoadOwnerChunks(iload);
}

ReferenceTarget* PlaneObject::Clone(RemapDir& remap) {
  auto* copy = new PlaneObject(TRUE);
  // Put rather than Set, which would notify dependents and, while the hold is on, record an undo
  // step for the new copy.
  copy->rws_.Put(rws_.Get());
  CloneBlockInto(copy, remap);
  BaseClone(this, copy, remap);
  return copy;
}
