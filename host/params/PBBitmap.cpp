/*
 * Stores a bitmap's name and size as two chunks. Load takes them in whatever order they come,
 * passes over other IDs, and leaves a member as it was when its chunk is absent.
 */
#include "PBBitmap.h"

namespace {

constexpr USHORT kNameChunk = 0x0001;
constexpr USHORT kSizeChunk = 0x0002;

} // namespace

IOResult BitmapInfo::Save(ISave* isave) const {
  isave->BeginChunk(kNameChunk);
  IOResult res = isave->WriteWString(name_.data());
  // Closed before the result is tested, so a failed write still leaves the chunks balanced.
  isave->EndChunk();
  if (res != IO_OK) return res;
  ULONG nb = 0;
  isave->BeginChunk(kSizeChunk);
  res = isave->Write(&width_, sizeof width_, &nb);
  if (res == IO_OK) res = isave->Write(&height_, sizeof height_, &nb);
  isave->EndChunk();
  return res;
}

IOResult BitmapInfo::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kNameChunk) {
      wchar_t* text = nullptr;
      res = iload->ReadWStringChunk(&text);
      if (res == IO_OK) SetName(text);
    } else if (iload->CurChunkID() == kSizeChunk) {
      ULONG nb = 0;
      res = iload->Read(&width_, sizeof width_, &nb);
      if (res == IO_OK) res = iload->Read(&height_, sizeof height_, &nb);
    }
    // Closing comes first, but a read error is reported ahead of a closing one.
    const IOResult closed = iload->CloseChunk();
    if (res != IO_OK) return res;
    if (closed != IO_OK) return closed;
  }
  return res == IO_END ? IO_OK : res;
}
