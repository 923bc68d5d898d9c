#include "SceneLoad.h"

SceneLoad::SceneLoad(std::span<const BYTE> data, std::size_t offset, const std::wstring& fileName,
                     std::vector<std::function<void()>>& postLoad, std::vector<Resolve>* resolves,
                     std::size_t fileLength)
    : reader_(data, offset), fileName_(fileName), postLoad_(postLoad), resolves_(resolves ? resolves : &unresolved_),
      fileLength_(fileLength ? fileLength : offset + data.size()) {}

IOResult SceneLoad::Read(void* buf, ULONG nbytes, ULONG* nb) {
  Reading();
  std::size_t n = 0;
  const IOResult res = reader_.Read(buf, nbytes, &n);
  if (nb) *nb = static_cast<ULONG>(n);
  return res;
}
