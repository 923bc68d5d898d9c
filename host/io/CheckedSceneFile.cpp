#include "CheckedSceneFile.h"

#include <memory>
#include <utility>

namespace {

std::unique_ptr<SceneFileRead>& Kept() {
  static std::unique_ptr<SceneFileRead> kept;
  return kept;
}

SceneFileRead ReadAndParse(const std::wstring& path) {
  SceneFileRead read;
  read.bytes = ReadFileBytes(path);
  read.image = SceneFileImage::Parse(read.bytes, path);
  return read;
}

} // namespace

void CheckAndKeepSceneFile(const std::wstring& path) {
  Kept().reset();
  Kept() = std::make_unique<SceneFileRead>(ReadAndParse(path));
}

SceneFileRead ReadSceneFileToMerge(const std::wstring& path) {
  const std::unique_ptr<SceneFileRead> kept = std::move(Kept());
  // The parse is a function of the bytes alone: the same bytes under
  // another name parse the same.
  if (kept && FileHoldsBytes(path, kept->bytes)) return std::move(*kept);
  return ReadAndParse(path);
}
