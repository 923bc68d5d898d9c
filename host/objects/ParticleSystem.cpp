/*
 * Registers the spray emitter with the class directory while static objects are initialised, and
 * builds, queries and clones its instances. The descriptor makes the objects; the parameter
 * description tied to it shapes the block that a new, non-loading object gets from
 * MakeAutoParamBlocks.
 */
#include "ParticleSystem.h"

#include "plugins/ClassDirectory.h"

namespace {

class SprayParticlesClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  // Cast to Animatable before the pointer becomes void*, so a caller that casts it back to
  // Animatable gets the right address.
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new SprayParticles(loading)); }
  const MCHAR* ClassName() override { return L"Spray"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
  Class_ID ClassID() override { return SPRAY_PARTICLES_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

// Defined before sprayParams and kRegistered, which take its address; objects in one source file
// are initialised in order of definition.
SprayParticlesClassDesc sprayDesc;
ParamBlockDesc2 sprayParams(0, L"SprayParameters", 0, &sprayDesc, P_AUTO_CONSTRUCT, 0,
                            {
                                ParamDef(SprayParticles::kSpeed, L"speed", TYPE_FLOAT, P_ANIMATABLE)
                                    .Default(10.0f)
                                    .Range(0.0f, 1e6f),
                                ParamDef(SprayParticles::kCount, L"count", TYPE_INT, 0).Default(100).Range(0, 1000000),
                            });

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&sprayDesc, whyNot);
}();

} // namespace

SprayParticles::SprayParticles(BOOL loading) {
  if (!loading) sprayDesc.MakeAutoParamBlocks(this);
}

void SprayParticles::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Spray"); }

void* SprayParticles::GetInterface(ULONG id) {
  if (id == PARTICLE_SYSTEM_INTERFACE) return this;
  return ParamBlockOwner<GeomObject>::GetInterface(id);
}

ReferenceTarget* SprayParticles::Clone(RemapDir& remap) {
  // TRUE keeps the constructor from making a default block, since CloneBlockInto supplies the copy
  // of this object's own.
  auto* copy = new SprayParticles(TRUE);
  CloneBlockInto(copy, remap);
  BaseClone(this, copy, remap);
  return copy;
}
