// The on-disk layout of one chunk, shared by the chunk writer and reader.
//
// A chunk is a 6-byte header followed by its content: the 16-bit id, then a
// 32-bit word whose top bit says the content is a list of sub-chunks (and not
// raw bytes) and whose low 31 bits give the content length in bytes. Every
// number is little-endian.
#pragma once

#include "core/HostTypes.h"

namespace ChunkFormat {

constexpr ULONG kHeaderSize = 6;
constexpr ULONG kContainerBit = 0x80000000u;
constexpr ULONG kMaxLength = 0x7fffffffu;

} // namespace ChunkFormat
