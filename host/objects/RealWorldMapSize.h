// The real-world map size switch: whether an object's map coordinates use
// real-world sizes. Geometry objects and modifiers that have it publish it as
// the interface RWS_INTERFACE_ID (function 0 "getRealWorldMapSize" answers
// it as a bool, function 1 "setRealWorldMapSize" sets it); shapes have it as
// ShapeObject::GetUsePhysicalScaleUVs/SetUsePhysicalScaleUVs. Setting it is
// undoable and tells the owner's dependents REFMSG_CHANGE with part id
// kRealWorldMapSizePart when the switch changes. Scripts read and set it as
// `realWorldMapSize` on such objects, modifiers and shapes (and their nodes).
#pragma once

#include "io/ILoad.h"
#include "io/ISave.h"
#include "refs/ReferenceTarget.h"
#include "script/FPInterface.h"

constexpr Interface_ID RWS_INTERFACE_ID(0x09FF44EF, 0x6C050704);
constexpr PartID kRealWorldMapSizePart = 2;

class RealWorldMapSizeSwitch : public FPMixinInterface {
public:
  // The scene-file chunk its owner writes it in (a 32-bit int).
  static constexpr USHORT kChunk = 0x0500;
  enum FunctionIDs : FunctionID { kGet = 0, kSet = 1 };

  explicit RealWorldMapSizeSwitch(ReferenceTarget& owner) : owner_(owner) {}
  RealWorldMapSizeSwitch(const RealWorldMapSizeSwitch&) = delete;
  RealWorldMapSizeSwitch& operator=(const RealWorldMapSizeSwitch&) = delete;

  BOOL Get() const { return on_; }
  // Undoable while the hold records; tells the dependents on a change.
  void Set(BOOL on);
  // Without undo or message (loading, copies, undo itself).
  void Put(BOOL on) { on_ = on ? TRUE : FALSE; }

  IOResult Save(ISave* isave) const;
  // Reads the open kChunk.
  IOResult Read(ILoad* iload);
  // Reads the owner's chunks when the switch is all it writes: kChunk is
  // read, any other chunk skipped.
  IOResult LoadOwnerChunks(ILoad* iload);

  FPInterfaceDesc* GetDesc() override;

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

private:
  ReferenceTarget& owner_;
  BOOL on_ = FALSE;
};

// The switch of anim (its interface, or a shape's own), or null.
RealWorldMapSizeSwitch* RealWorldMapSizeOf(Animatable* anim);
