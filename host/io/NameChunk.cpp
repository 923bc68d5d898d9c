#include "io/NameChunk.h"

#include "io/LentChunks.h"
#include "io/WideUnits.h"

#include <bit>
#include <cwchar>

IOResult SaveNameChunk(ISave* isave, USHORT id, const MSTR& name) {
  if constexpr (std::endian::native == std::endian::little && sizeof(wchar_t) == 4) {
    // The characters up to the null, and the null, as they lie in memory
    // are the string's UTF-32LE units: the chunk goes in whole, in one step.
    const std::size_t units = std::wcslen(name.data()) + 1;
    return isave->WriteChunk(id, name.data(), static_cast<ULONG>(units * sizeof(wchar_t)));
  } else {
    isave->BeginChunk(id);
    const IOResult res = isave->WriteWString(name.data());
    isave->EndChunk();
    return res;
  }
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
  const BYTE* const at = WideUnits::ScanCharacters(first, last);
  if (at != last ? WideUnits::At(at) != 0 : last != chunk.to) return false;
  const std::size_t count = static_cast<std::size_t>(at - first) / 4;
  WideUnits::Copy(name.Overwrite(count), first, count);
  chunks.Take(chunk);
  return true;
}
