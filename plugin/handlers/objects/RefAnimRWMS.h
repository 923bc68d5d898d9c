// RefAnimRWMS: the record kind that follows the real-world map size switch of
// a geometry object, a shape or a modifier. Once the user flips the switch
// locally (learnt by message: REFMSG_CHANGE with part id 2 while Idle) the
// record is Modified, and every reload writes the kept switch onto the
// freshly merged object.
//
// The switch is read and written through ShapeObject's own calls for a shape
// and through the object's real-world map size interface (function 0 gets,
// function 1 sets) for anything else; an object without it is left alone
// and the kept switch stays.
//
// Persistence: 0x29 the base chunks, 0x2A the kept switch, 0x2B is-shape
// (32-bit ints).
#pragma once

#include "records/RefAnim.h"

class RefAnimRWMS : public RefAnim {
public:
  static constexpr USHORT kFlagChunk = 0x2A;
  static constexpr USHORT kIsShapeChunk = 0x2B;
  static constexpr Interface_ID kRealWorldMapSizeInterface{0x09FF44EF, 0x6C050704};
  static constexpr PartID kSwitchPart = 2;

  Class_ID ClassID() override { return kClassID; }
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  // The kept switch is copied; is-shape waits for the copy's SetAnim.
  ReferenceTarget* Clone(RemapDir& remap) override;

  // Binds and captures the switch.
  void SetAnim(ReferenceTarget* anim) override;
  void Override(Animatable* root) override;
  BOOL IsModified() override { return FALSE; }
  MSTR& GetTypeName(MSTR& text) override;

  BOOL GetKeptFlag() const { return flag_; }

  static constexpr Class_ID kClassID = RefAnimClassID(0x30028);

private:
  // The switch of anim into flag_; FALSE (flag_ untouched) without one.
  bool ReadSwitch(Animatable* anim);
  void WriteSwitch(Animatable* anim);

  int flag_ = 0;
  int isShape_ = 0;
};

ClassDesc2* GetRefAnimRWMSDesc();
