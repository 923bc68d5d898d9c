// The record factory: the one place that knows which RefAnim class belongs to
// which kind code. Owner records call it when they make a record for an
// animatable; the host re-creates saved records through the class
// descriptors instead.
#pragma once

#include <cstddef>

class RefAnim;

// A new, unbound record (no owner, no animatable, empty path, state 0) of the
// class that code names, or null for a code that makes no record (0, 2,
// 0x20000, 0x220000, any code outside the table). The caller holds it
// through the reference system: it is freed with MaybeAutoDelete once
// nothing references it. The record is made with room for a path of
// pathBytes (PackedPath::BytesFor) in its own block.
//
// 0xE0034, the code of the host's IK controllers, makes no record either:
// outside a load it arms the IK guard once, which undoes the assignment of
// an IK solver to a referenced node and tells the user why (see
// IKCreationGuard.h).
RefAnim* CreateRefAnim(int code, std::size_t pathBytes = 0);
// Whether the record CreateRefAnim makes for code reports another code: the
// plain record stands in for 0x110013 and 0x44000B. Every other record it
// makes reports its code from the start, whatever it is then bound to, so
// that an owner need not ask each new record which code it reports.
inline bool MakesStandIn(int code) { return code == 0x110013 || code == 0x44000B; }
