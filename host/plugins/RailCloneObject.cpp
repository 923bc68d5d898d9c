/*
 * Implements a geometry object whose own data is four parameter blocks, and registers its class
 * while static objects are constructed. References, sub-animatables and block lookups all go
 * through GetParamBlock, so they share one numbering and one range check. A new object gets its
 * blocks from the descriptor; a loaded or cloned one starts with empty slots that are filled
 * through SetReference.
 */
#include "RailCloneObject.h"

#include "params/IParamBlock2.h"
#include "plugins/ClassDirectory.h"

namespace {

class RailCloneObjectClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  // The cast fixes which base the void pointer stands for; callers must cast it back to Animatable
  // first.
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new RailCloneObject(loading)); }
  const MCHAR* ClassName() override { return L"RailCloneObject"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
  Class_ID ClassID() override { return RAIL_CLONE_OBJECT_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

// Defined before the blocks because each of them is constructed with its address.
RailCloneObjectClassDesc railCloneDesc;
ParamBlockDesc2 railCloneBlock0(0, L"General", 0, &railCloneDesc, P_AUTO_CONSTRUCT, 0,
                                {ParamDef(RailCloneObject::kLength, L"length", TYPE_FLOAT, P_ANIMATABLE).Default(100.0f)});
ParamBlockDesc2 railCloneBlock1(1, L"Splines", 0, &railCloneDesc, P_AUTO_CONSTRUCT, 1,
                                {ParamDef(RailCloneObject::kSpline, L"spline", TYPE_INODE, 0)});
ParamBlockDesc2 railCloneBlock2(2, L"Segments", 0, &railCloneDesc, P_AUTO_CONSTRUCT, 2,
                                {ParamDef(RailCloneObject::kSegments, L"segments", TYPE_INT, 0).Default(1)});
ParamBlockDesc2 railCloneBlock3(3, L"Display", 0, &railCloneDesc, P_AUTO_CONSTRUCT, 3,
                                {ParamDef(RailCloneObject::kViewportMode, L"viewportMode", TYPE_INT, 0).Default(0)});

// Comes after the block descriptors, so they are complete by the time the class can be found.
[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&railCloneDesc, whyNot);
}();

} // namespace

RailCloneObject::RailCloneObject(BOOL loading) {
  if (!loading) railCloneDesc.MakeAutoParamBlocks(this);
}

void RailCloneObject::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"RailCloneObject"); }

IParamBlock2* RailCloneObject::GetParamBlock(int i) { return i >= 0 && i < kBlocks ? blocks_[i] : nullptr; }

// Works because each block's ID equals its slot; a block with another ID would break this lookup.
IParamBlock2* RailCloneObject::GetParamBlockByID(short id) { return GetParamBlock(id); }

RefTargetHandle RailCloneObject::GetReference(int i) { return GetParamBlock(i); }

void RailCloneObject::SetReference(int i, RefTargetHandle rtarg) {
  // Null or a target that is not a parameter block empties the slot, and an index outside 0 to 3
  // is ignored.
  if (i >= 0 && i < kBlocks) blocks_[i] = dynamic_cast<IParamBlock2*>(rtarg);
}

Animatable* RailCloneObject::SubAnim(int i) { return GetParamBlock(i); }

MSTR RailCloneObject::SubAnimName(int i, bool /*localized*/) {
  static const MCHAR* const kNames[kBlocks] = {L"General", L"Splines", L"Segments", L"Display"};
  return i >= 0 && i < kBlocks ? MSTR(kNames[i]) : MSTR();
}

ReferenceTarget* RailCloneObject::Clone(RemapDir& remap) {
  // TRUE keeps the constructor from making default blocks that the loop would only replace.
  auto* copy = new RailCloneObject(TRUE);
  // ReplaceReference registers the copy as a dependent of its block, which plain assignment to
  // blocks_ would not. An empty slot stays empty.
  for (int i = 0; i < kBlocks; ++i)
    if (blocks_[i]) copy->ReplaceReference(i, remap.CloneRef(blocks_[i]));
  BaseClone(this, copy, remap);
  return copy;
}
