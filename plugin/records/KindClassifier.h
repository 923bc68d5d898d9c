// The kind classifier: for one animatable met while an owner record walks its
// object's path children, the kind code that says what the system does with
// it (make a record of which kind, descend into its children, or leave it
// alone), and the small class predicates the records share.
#pragma once

#include "core/HostTypes.h"
#include "refs/RefTypes.h"

class Animatable;
struct PathParent;

// Low 16 bits: the kind number; above them the flags below. The record
// factory makes records by the whole code, and a kind's KindCode reports the
// whole code that creates it.
using RefAnimKind = int;

// Make a record of this code when the owner has none at these path numbers.
constexpr RefAnimKind KindFlagCreate = 0x10000;
// Walk all path children; without it a walk visits only child 0 (the
// custom-attribute container).
constexpr RefAnimKind KindFlagDescend = 0x20000;
// Make a record when a local replacement brings the animatable in.
constexpr RefAnimKind KindFlagCreateOnReplace = 0x40000;
// A record made on a replacement gets this code rather than the generic one.
constexpr RefAnimKind KindFlagNested = 0x80000;
// The new record re-applies even onto animatables that refuse replacement.
constexpr RefAnimKind KindFlagForceApply = 0x100000;
// Never make a record on a replacement; descend when KindFlagDescend is set.
constexpr RefAnimKind KindFlagNoCreate = 0x200000;

// The generic record's code.
constexpr RefAnimKind KindGeneric = 0x10001;
// Codes that make no record: descend and make nothing (0), ignore (2),
// descend only (0x20000), descend only and never a record on a replacement
// (0x220000).
constexpr RefAnimKind KindIgnore = 2;
constexpr RefAnimKind KindDescendOnly = 0x20000;
constexpr RefAnimKind KindDescendNoCreate = 0x220000;
// The host's IK controllers: no record, the IK guard instead.
constexpr RefAnimKind KindIKController = 0xE0034;

// The kind code of anim met below context (the animatable one level up: the
// node at the top of a walk, the owning object for a parameter block 2).
// 0 for null. A fixed rule list; the first rule that gives a code decides.
// Makes no host changes. A walk that has counted anim's path children below
// context (NumPathSubs with table index -1) passes the count as pathSubs, so
// that the rules that read it do not count again; a negative pathSubs means
// not counted.
RefAnimKind GetRefAnimKind(Animatable* anim, Animatable* context, int pathSubs = -1);
// The same for an animatable a walk has read the class of (its table index
// is not read).
RefAnimKind GetRefAnimKind(const PathParent& met, int pathSubs);

// TRUE when any of anim's references is set.
BOOL HasAnyReference(Animatable* anim);
// TRUE when anim answers the controller interface query 0x1010.
BOOL HasInterface4112(Animatable* anim);
// TRUE when anim answers the interface query 0x1090.
BOOL HasInterface4240(Animatable* anim);
// TRUE when context is a parameter block 2 whose owner has Class_ID
// (0x848361CB, 0x913CC083).
BOOL IsPblock2OfClass(Animatable* context);
// TRUE when anim answers the list-controller interface.
BOOL IsListController(Animatable* anim);
// Whether an animatable of superClass may be a list controller at all: a
// list controller is a controller, so the families of most animatables the
// walks meet (nodes, derived objects, objects, modifiers, parameter blocks)
// need no interface query.
inline bool MayBeListController(SClass_ID superClass) {
  switch (superClass) {
  case BASENODE_CLASS_ID:
  case GEN_DERIVOB_CLASS_ID:
  case GEOMOBJECT_CLASS_ID:
  case OSM_CLASS_ID:
  case WSM_CLASS_ID:
  case PARAMETER_BLOCK_CLASS_ID:
  case PARAMETER_BLOCK2_CLASS_ID: return false;
  default: return true;
  }
}
// TRUE for the single-value parameter types 0, 1, 4, 5, 6, 7, 11, 12, 13, 19.
BOOL IsScalarParamType(int type);
// TRUE for the light classes the light kind follows.
BOOL IsSupportedLightClass(Animatable* object);
// TRUE for the modifier classes whose stack entries node records track.
BOOL IsTrackedModifierClass(Animatable* modifier);
