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

// A host object's read takes no register of its caller's: the plug-in
// object's (with the fault injection's call) and one the chunk cannot give
// go out of line.
IOResult SceneLoad::Read(void* buf, ULONG nbytes, ULONG* nb) {
  if (pluginObject_) [[unlikely]] return ReadPlugin(buf, nbytes, nb);
  return ReadOwn(buf, nbytes, nb);
}

IOResult SceneLoad::ReadPlugin(void* buf, ULONG nbytes, ULONG* nb) {
  Reading();
  return ReadOwn(buf, nbytes, nb);
}

IOResult SceneLoad::ReadShort(void* buf, ULONG nbytes, ULONG* nb) {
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
  if (pluginObject_) [[unlikely]] return ReadPluginChunk(buf, n);
  return ReadOwnChunk(buf, n);
}

IOResult SceneLoad::ReadPluginChunk(void* buf, ULONG n) {
  Reading();
  return ReadOwnChunk(buf, n);
}

