// UVWMapModifier: the host's map-coordinates modifier, an object-space
// modifier with "length" and "width" in its parameter block and the
// real-world map size switch (RealWorldMapSize.h, off for a new one). The
// stand-in makes no coordinates. Scripts make it with `uvwMap`.
#pragma once

#include "Modifier.h"
#include "ParamBlockOwner.h"
#include "RealWorldMapSize.h"

constexpr Class_ID UVW_MAP_MODIFIER_CLASS_ID{0x48535459, 0x00000001};

class UVWMapModifier : public ParamBlockOwner<OSModifier> {
public:
  enum ParamIDs : ParamID { kLength = 0, kWidth = 1 };

  // loading: no block (the scene reader restores it).
  explicit UVWMapModifier(BOOL loading = FALSE);

  Class_ID ClassID() override { return UVW_MAP_MODIFIER_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  using ParamBlockOwner<OSModifier>::GetInterface;
  BaseInterface* GetInterface(Interface_ID id) override;
  // The modifier's chunks, then the switch's.
  IOResult Save(ISave* isave) override;
  ReferenceTarget* Clone(RemapDir& remap) override;

protected:
  IOResult LoadOwnChunk(ILoad* iload) override;

private:
  RealWorldMapSizeSwitch rws_{*this};
};
