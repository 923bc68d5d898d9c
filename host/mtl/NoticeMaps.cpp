/*
 * Defines two texture maps, a stacked map and a ramp map, and registers both as creatable classes
 * when the library loads. Each has a class description, used to create it, and a block description
 * tied to that, from which a new map gets its parameters. Maps made for loading or cloning skip
 * this set-up, as their block comes from elsewhere. The stacked map also listens to its block and
 * sends its dependents an extra notice when its layer count changes.
 */
#include "NoticeMaps.h"

#include "plugins/ClassDirectory.h"

namespace {

// One description serves both maps, which differ only in type, name and id. The name pointer is
// kept, not copied, so it must outlive the description; the string literals passed below do.
template <class Map>
class MapClassDesc : public ClassDesc2 {
public:
  MapClassDesc(const MCHAR* name, Class_ID cid) : name_(name), cid_(cid) {}
  int IsPublic() override { return 1; }
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new Map(loading)); }
  const MCHAR* ClassName() override { return name_; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
  Class_ID ClassID() override { return cid_; }
  const MCHAR* Category() override { return L"Host"; }

private:
  const MCHAR* name_;
  Class_ID cid_;
};

// These come before the block descriptions and the registration, which take their addresses and
// are initialized in the order written.
MapClassDesc<StackedMap> stackedDesc(L"StackedMap", STACKED_MAP_CLASS_ID);
MapClassDesc<RampMap> rampDesc(L"RampMap", RAMP_MAP_CLASS_ID);

ParamBlockDesc2 stackedParams(0, L"StackedParameters", 0, &stackedDesc, P_AUTO_CONSTRUCT, 0,
                              {
                                  ParamDef(StackedMap::kLayers, L"layers", TYPE_INT, 0).Default(1).Range(0, 64),
                                  ParamDef(StackedMap::kMix, L"mix", TYPE_FLOAT, P_ANIMATABLE).Default(1.0f).Range(0.0f, 1.0f),
                              });
ParamBlockDesc2 rampParams(0, L"RampParameters", 0, &rampDesc, P_AUTO_CONSTRUCT, 0,
                           {
                               ParamDef(RampMap::kStart, L"start", TYPE_RGBA, P_ANIMATABLE).Default(Color(0, 0, 0)),
                               ParamDef(RampMap::kEnd, L"end", TYPE_RGBA, P_ANIMATABLE).Default(Color(1, 1, 1)),
                               ParamDef(RampMap::kRamp, L"ramp", TYPE_INT, 0).Default(0).Range(0, 3),
                           });

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  GetClassDirectory().AddClass(&stackedDesc, whyNot);
  GetClassDirectory().AddClass(&rampDesc, whyNot);
  return true;
}();

} // namespace

StackedMap::StackedMap(BOOL loading) {
  // While loading, neither a name nor a block is made, so pblock_ can be null until one is
  // attached.
  if (loading) return;
  TakeNewName();
  stackedDesc.MakeAutoParamBlocks(this);
}

void StackedMap::GetClassName(MSTR& s, bool) { s = MSTR::Literal(L"StackedMap"); }

ReferenceTarget* StackedMap::Clone(RemapDir& remap) {
  auto* copy = new StackedMap(TRUE);
  // Entered before the block is cloned, so a reference leading back to this map finds the copy and
  // does not start a second one.
  remap.AddEntry(this, copy);
  CopyBaseInto(copy);
  CloneBlockInto(copy, remap);
  BaseClone(this, copy, remap);
  return copy;
}

RefResult StackedMap::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message, BOOL) {
  // A change of mix passes without this notice; only layers sends it. The test for a null block
  // keeps a null sender from matching a map that has no block yet.
  if (message == REFMSG_CHANGE && hTarget == pblock_ && pblock_ && pblock_->LastNotifyParamID() == kLayers)
    NotifyDependents(FOREVER, PART_ALL, REFMSG_MAP_EDITED);
  return REF_SUCCEED;
}

RampMap::RampMap(BOOL loading) {
  if (loading) return;
  TakeNewName();
  rampDesc.MakeAutoParamBlocks(this);
}

void RampMap::GetClassName(MSTR& s, bool) { s = MSTR::Literal(L"RampMap"); }

// Follows the same order as StackedMap::Clone: an empty copy, its remap entry, the base data, the
// block, and BaseClone last, once the copy is filled.
ReferenceTarget* RampMap::Clone(RemapDir& remap) {
  auto* copy = new RampMap(TRUE);
  remap.AddEntry(this, copy);
  CopyBaseInto(copy);
  CloneBlockInto(copy, remap);
  BaseClone(this, copy, remap);
  return copy;
}
