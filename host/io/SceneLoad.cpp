#include "SceneLoad.h"

SceneLoad::SceneLoad(std::span<const BYTE> data, std::size_t offset, const std::wstring& fileName,
                     std::vector<std::function<void()>>& postLoad, std::vector<Resolve>* resolves,
                     std::size_t fileLength)
    : reader_(data, offset), fileName_(fileName), postLoad_(postLoad), resolves_(resolves ? resolves : &unresolved_),
      fileLength_(fileLength ? fileLength : offset + data.size()) {}

IOResult SceneLoad::OpenPluginChunk() {
  Reading();
  return reader_.OpenChunk();
}

IOResult SceneLoad::Read(void* buf, ULONG nbytes, ULONG* nb) {
  Reading();
  if (reader_.CanRead(nbytes)) {
    reader_.Take(buf, nbytes);
    if (nb) *nb = nbytes;
    return IO_OK;
  }
  // A read the chunk cannot give: the reader copies what there is and says why.
  std::size_t n = 0;
  const IOResult res = reader_.Read(buf, nbytes, &n);
  if (nb) *nb = static_cast<ULONG>(n);
  return res;
}

IOResult SceneLoad::ReadChunk(void* buf, ULONG capacity, ULONG* length) {
  const ULONG n = reader_.CurChunkLength();
  *length = n;
  if (n > capacity) return IO_OK;
  Reading();
  if (reader_.CanRead(n)) {
    reader_.Take(buf, n);
    return reader_.CloseChunk();
  }
  // No chunk open, one of sub-chunks or one read in part: the reader says why.
  std::size_t got = 0;
  return reader_.Read(buf, n, &got);
}
