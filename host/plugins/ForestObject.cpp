/*
 * Implements a scattering object whose plant count lives outside its parameter block and travels
 * in a chunk of its own. The descriptor, block description and registration are set up in that
 * order while the library loads. An edit of the count goes through the undo hold and then tells
 * dependents of a geometry change, while a change of the source parameter only sends notices.
 */
#include "ForestObject.h"

#include "anim/StateRestore.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "plugins/ClassDirectory.h"
#include "undo/Hold.h"

namespace {

constexpr USHORT kPlantsChunk = 0x0100;

class ForestObjectClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  // CreateInstance casts this void pointer straight back to Animatable, so it must leave here as
  // exactly that type.
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new ForestObject(loading)); }
  const MCHAR* ClassName() override { return L"ForestObject"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
  Class_ID ClassID() override { return FOREST_OBJECT_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

ForestObjectClassDesc forestDesc;
// Stands after forestDesc because objects in one source file are constructed in the order written,
// and this one is handed the descriptor.
ParamBlockDesc2 forestParams(0, L"ForestParameters", 0, &forestDesc, P_AUTO_CONSTRUCT, 0,
                             {
                                 ParamDef(ForestObject::kDensity, L"density", TYPE_FLOAT, P_ANIMATABLE).Default(1.0f).Range(0.0f, 1e9f),
                                 ParamDef(ForestObject::kSource, L"source", TYPE_INODE, 0),
                             });

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&forestDesc, whyNot);
}();

} // namespace

ForestObject::ForestObject(BOOL loading) {
  // A loading object starts without a block; Clone relies on this too, passing TRUE and then
  // filling the copy through CloneBlockInto.
  if (!loading) forestDesc.MakeAutoParamBlocks(this);
}

void ForestObject::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"ForestObject"); }

void ForestObject::SetPlants(int plants) {
  if (plants == plants_) return;
  // The undo entry replays through StorePlants, so undo and redo notify dependents without
  // recording another entry. Going from 5 to 8 hands it both 5 and 8.
  if (theHold.Holding())
    theHold.Put(new StateRestore<ForestObject, int>(
        this, plants_, plants, [](ForestObject& f, const int& v) { f.StorePlants(v); }, L"Forest plants"));
  StorePlants(plants);
}

void ForestObject::StorePlants(int plants) {
  plants_ = plants;
  NotifyDependents(FOREVER, kGeometryPart, REFMSG_CHANGE);
}

RefResult ForestObject::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message, BOOL) {
  // Only the block's source parameter triggers a new layout; a density change passes without one.
  if (message == REFMSG_CHANGE && hTarget && hTarget == pblock_ && pblock_->LastNotifyParamID() == kSource) Rescatter();
  return REF_SUCCEED;
}

void ForestObject::Rescatter() {
  NotifyDependents(FOREVER, kWatchOff, kWatchMessage);
  NotifyDependents(FOREVER, kGeometryPart, REFMSG_CHANGE);
  NotifyDependents(FOREVER, kWatchOn, kWatchMessage);
}

IOResult ForestObject::Save(ISave* isave) {
  ULONG nb = 0;
  isave->BeginChunk(kPlantsChunk);
  const IOResult res = isave->Write(&plants_, sizeof(plants_), &nb);
  isave->EndChunk();
  return res;
}

IOResult ForestObject::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kPlantsChunk) {
      ULONG nb = 0;
      res = iload->Read(&plants_, sizeof(plants_), &nb);
    }
    // The chunk is closed even when the read failed, and the read's error is the one reported.
    // Chunks with other ids are opened and closed unread.
    const IOResult closed = iload->CloseChunk();
    if (res != IO_OK) return res;
    if (closed != IO_OK) return closed;
  }
  return res == IO_END ? IO_OK : res;
}

ReferenceTarget* ForestObject::Clone(RemapDir& remap) {
  auto* copy = new ForestObject(TRUE);
  copy->plants_ = plants_;
  CloneBlockInto(copy, remap);
  BaseClone(this, copy, remap);
  return copy;
}
