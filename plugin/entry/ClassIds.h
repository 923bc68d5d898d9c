// Identities of the plug-in's classes as scene files store them (the
// placeholders declare theirs with their classes). They must never change: a
// changed id makes saved scenes unreadable.
#pragma once

#include "core/ClassId.h"
#include "refs/RefTypes.h"

// The plug-in's own families: scene-object records and RefAnim records.
constexpr SClass_ID REFRECORD_SUPER_CLASS_ID = 0x8663DFA6;
constexpr SClass_ID REFANIM_SUPER_CLASS_ID = 0x8663DFA8;

constexpr Class_ID KELVARONS_HELPER_CLASS_ID(0x8663DFA5, 0x3F273879);
constexpr Class_ID REFBASE_CLASS_ID(0x8663DFA6, 0x3F273883);
constexpr Class_ID REFNODE_CLASS_ID(0x8663DFA6, 0x3F273884);
constexpr Class_ID REFMATERIAL_CLASS_ID(0x8663DFA6, 0x3F273885);
constexpr Class_ID REFHOLDER_CLASS_ID(0x8663DFA5, 0x3F273890);

// A RefAnim class is (its kind number, 0).
constexpr Class_ID RefAnimClassID(ULONG kind) { return Class_ID(kind, 0); }

// Published script interfaces: the mixins of the records and the helper, and
// the core interface "Kelvarons". The RefHolder mixin's id is its class's own.
constexpr Interface_ID REFHOLDER_INTERFACE_ID(0x8663DFA5, 0x3F273890);
constexpr Interface_ID REFANIM_INTERFACE_ID(0x9663DFA6, 0x4F273894);
constexpr Interface_ID REFBASE_INTERFACE_ID(0x9663DFA6, 0x4F273883);
constexpr Interface_ID REFNODE_INTERFACE_ID(0x9663DFA6, 0x4F273884);
constexpr Interface_ID KELVARONS_HELPER_INTERFACE_ID(0x9663DFA5, 0x4F273879);
constexpr Interface_ID KELVARONS_INTERFACE_ID(0x9663DFA5, 0x4F273881);
