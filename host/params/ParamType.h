// Parameter identities, value types and definition flags of parameter
// blocks. The value-type codes are the function-publishing ones, so a
// parameter's type and a published function's argument type read alike; a
// table parameter's type is its element type with TYPE_TAB added.
#pragma once

#include "script/FPTypes.h"

using ParamID = short;
using BlockID = short;

// Value types a parameter block holds, beyond the shared ones (TYPE_FLOAT,
// TYPE_INT, TYPE_RGBA, TYPE_POINT3, TYPE_BOOL, TYPE_STRING, TYPE_INODE,
// TYPE_REFTARG).
constexpr ParamType2 TYPE_ANGLE = 5;         // a float shown as an angle
constexpr ParamType2 TYPE_PCNT_FRAC = 6;     // a float shown as a percentage
constexpr ParamType2 TYPE_WORLD = 7;         // a float in world units
constexpr ParamType2 TYPE_FILENAME = 9;
constexpr ParamType2 TYPE_COLOR_CHANNEL = 11; // a float colour component
constexpr ParamType2 TYPE_TIMEVALUE = 12;    // an int time
constexpr ParamType2 TYPE_RADIOBTN_INDEX = 13; // an int choice
constexpr ParamType2 TYPE_MTL = 14;    // a material (SuperClassID MATERIAL_CLASS_ID)
constexpr ParamType2 TYPE_TEXMAP = 15; // a texture map (SuperClassID TEXMAP_CLASS_ID)
constexpr ParamType2 TYPE_BITMAP = 16; // a PBBitmap, owned by the block
constexpr ParamType2 TYPE_MATRIX3 = 20;
constexpr ParamType2 TYPE_PBLOCK2 = 21; // a parameter block 2
constexpr ParamType2 TYPE_POINT4 = 22;
constexpr ParamType2 TYPE_FRGBA = 23;  // a colour with alpha, held as a Point4
constexpr ParamType2 TYPE_POINT2 = 30;
// Two further reference-target types, held like TYPE_REFTARG.
constexpr ParamType2 TYPE_REFTARG_EX = 54;
constexpr ParamType2 TYPE_REFTARG_EX2 = 55;

constexpr ParamType2 TYPE_FLOAT_TAB = TYPE_TAB | TYPE_FLOAT;
constexpr ParamType2 TYPE_RGBA_TAB = TYPE_TAB | TYPE_RGBA;
constexpr ParamType2 TYPE_POINT3_TAB = TYPE_TAB | TYPE_POINT3;
constexpr ParamType2 TYPE_BOOL_TAB = TYPE_TAB | TYPE_BOOL;
constexpr ParamType2 TYPE_STRING_TAB = TYPE_TAB | TYPE_STRING;
constexpr ParamType2 TYPE_FILENAME_TAB = TYPE_TAB | TYPE_FILENAME;
constexpr ParamType2 TYPE_MTL_TAB = TYPE_TAB | TYPE_MTL;
constexpr ParamType2 TYPE_TEXMAP_TAB = TYPE_TAB | TYPE_TEXMAP;

constexpr ParamType2 BaseParamType(ParamType2 type) { return type & ~TYPE_TAB; }
constexpr bool IsTabParamType(ParamType2 type) { return (type & TYPE_TAB) != 0; }
// Types whose value is a reference target held by the block (or its owner).
constexpr bool IsRefTargetParamType(ParamType2 type) {
  const ParamType2 t = BaseParamType(type);
  return t == TYPE_MTL || t == TYPE_TEXMAP || t == TYPE_INODE || t == TYPE_REFTARG || t == TYPE_PBLOCK2 ||
         t == TYPE_REFTARG_EX || t == TYPE_REFTARG_EX2;
}
// Types held as a float.
constexpr bool IsFloatFamilyType(ParamType2 type) {
  const ParamType2 t = BaseParamType(type);
  return t == TYPE_FLOAT || t == TYPE_ANGLE || t == TYPE_PCNT_FRAC || t == TYPE_WORLD || t == TYPE_COLOR_CHANNEL;
}
// Types held as an int (a bool is 0 or 1).
constexpr bool IsIntFamilyType(ParamType2 type) {
  const ParamType2 t = BaseParamType(type);
  return t == TYPE_INT || t == TYPE_BOOL || t == TYPE_TIMEVALUE || t == TYPE_RADIOBTN_INDEX || t == TYPE_INDEX;
}
// Types that a float controller animates.
constexpr bool IsFloatControlledType(ParamType2 type) { return IsFloatFamilyType(type) || IsIntFamilyType(type); }
// Types that a point3 controller animates.
constexpr bool IsPoint3ControlledType(ParamType2 type) {
  const ParamType2 t = BaseParamType(type);
  return t == TYPE_POINT3 || t == TYPE_RGBA;
}

// Parameter definition flags (ParamDef::flags).
// The value may carry a controller (float, int, bool, point3 and colour
// types); with animation on, setting it makes one and keys it.
constexpr int P_ANIMATABLE = 0x1;
// Each new block starts from the definition's default. The stand-in has no
// create panel that would make creation values sticky, so every block starts
// from the default anyway; the flag is kept for those who read definitions.
constexpr int P_RESET_DEFAULT = 0x4;
// The value is not saved with the scene: a loaded block holds the default.
constexpr int P_TRANSIENT = 0x10;
// A reference-target value that is also one of the block's sub-animatables.
constexpr int P_SUBANIM = 0x40;
// A reference-target value held in one of the owner's reference slots
// (ParamDef::refno) rather than in the block.
constexpr int P_OWNERS_REF = 0x200;
// The value is its owner's to set: editors of values by name (scripts,
// records) read it but leave it alone. The block itself does not refuse a
// set, since the owner sets it through the block.
constexpr int P_READ_ONLY = 0x8000;

// Block descriptor flags (ParamBlockDesc2::flags).
// ClassDesc2::MakeAutoParamBlocks makes the block for every new object.
constexpr int P_AUTO_CONSTRUCT = 0x1;
// ClassDesc2::BeginEditParams shows the block in a rollout of its own
// (ParamBlockDesc2::AutoUI names the dialog and the title).
constexpr int P_AUTO_UI = 0x2;
