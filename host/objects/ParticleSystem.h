// Particle systems: objects that emit particles answer the particle-system
// interface query (Animatable::GetInterface by number, PARTICLE_SYSTEM_INTERFACE)
// with themselves. SprayParticles is the host's spray emitter (Class_ID
// (0x485354A1, 1)), a geometric object whose "speed" and "count" live in its
// parameter block. The stand-in emits nothing: only the object and its
// parameters exist.
//
// Scripts make it with `spray`.
#pragma once

#include "GeomObject.h"
#include "ParamBlockOwner.h"

constexpr ULONG PARTICLE_SYSTEM_INTERFACE = 0x10D0;
constexpr Class_ID SPRAY_PARTICLES_CLASS_ID{0x485354A1, 0x00000001};

class SprayParticles : public ParamBlockOwner<GeomObject> {
public:
  enum ParamIDs : ParamID { kSpeed = 0, kCount = 1 };

  // loading: no block (the scene reader restores it).
  explicit SprayParticles(BOOL loading = FALSE);

  Class_ID ClassID() override { return SPRAY_PARTICLES_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  // Answers this for PARTICLE_SYSTEM_INTERFACE.
  void* GetInterface(ULONG id) override;
  using ParamBlockOwner<GeomObject>::GetInterface;
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Spray"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  ReferenceTarget* Clone(RemapDir& remap) override;
};
