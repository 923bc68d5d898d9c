#include "io/NameChunk.h"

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
