#include "io/NameChunk.h"

#include "io/LentChunks.h"

#include <bit>
#include <cstring>

namespace {

ULONG UnitAt(const BYTE* at) {
  return static_cast<ULONG>(at[0]) | static_cast<ULONG>(at[1]) << 8 | static_cast<ULONG>(at[2]) << 16 |
         static_cast<ULONG>(at[3]) << 24;
}

bool IsScalarValue(ULONG unit) { return unit < 0xD800 || (unit > 0xDFFF && unit <= 0x10FFFF); }

} // namespace

IOResult SaveNameChunk(ISave* isave, USHORT id, const MSTR& name) {
  isave->BeginChunk(id);
  const IOResult res = isave->WriteWString(name.data());
  isave->EndChunk();
  return res;
}

IOResult LoadNameChunk(ILoad* iload, USHORT id, MSTR& name) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == id) {
      wchar_t* text = nullptr;
      res = iload->ReadWStringChunk(&text);
      if (res != IO_OK) return res;
      name = MSTR(text);
    }
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

bool TakeLentName(LentChunks& chunks, USHORT id, MSTR& name) {
  LentChunk chunk;
  if (!chunks.Next(chunk) || chunk.id != id || chunk.holdsChunks) return false;
  const BYTE* const first = chunk.from;
  const BYTE* const last = first + chunk.Length() / 4 * 4; // past the last whole character
  const BYTE* at = first;
  for (; at != last; at += 4) {
    const ULONG unit = UnitAt(at);
    // Text lies mostly below the surrogates: one comparison passes such a
    // character, and stops at the null one too.
    if (unit - 1 >= 0xD7FF && (unit == 0 || !IsScalarValue(unit))) break;
  }
  if (at != last ? UnitAt(at) != 0 : last != chunk.to) return false;
  const std::size_t count = static_cast<std::size_t>(at - first) / 4;
  wchar_t* const out = name.Overwrite(count);
  if constexpr (std::endian::native == std::endian::little && sizeof(wchar_t) == 4) {
    std::memcpy(out, first, count * 4);
  } else {
    for (std::size_t k = 0; k < count; ++k) out[k] = static_cast<wchar_t>(UnitAt(first + 4 * k));
  }
  chunks.Take(chunk);
  return true;
}
