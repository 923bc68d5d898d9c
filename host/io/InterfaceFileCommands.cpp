// The core interface's scene-file commands and the detached nodes the scene
// reader builds with. They live with the file format; the declarations are
// in scene/Interface.h.
#include "CheckedSceneFile.h"
#include "CurrentFilePath.h"
#include "FileBytes.h"
#include "SceneFileFormat.h"
#include "SceneReader.h"
#include "SceneWriter.h"
#include "fault/FaultInjection.h"
#include "notify/Notify.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "win/SaveRequired.h"

namespace {

// Runs body, then broadcasts the closing notifications however body ends, so
// that a handler that set something up on the opening one can undo it.
template <class Body>
void ThenBroadcast(Body body, std::initializer_list<std::pair<int, void*>> closing) {
  try {
    body();
  } catch (...) {
    for (const auto& [code, param] : closing) BroadcastNotification(code, param);
    throw;
  }
  for (const auto& [code, param] : closing) BroadcastNotification(code, param);
}

} // namespace

INode* Interface::CreateDetachedNode() {
  auto* node = new INode(false);
  node->inScene_ = false;
  return node;
}

void Interface::AddDetachedNode(INode* node, INode* parent) {
  if (!node || node->inScene_ || node->isRoot_ || !parent || !parent->inScene_) return;
  node->inScene_ = true;
  node->InsertUnder(parent, -1);
}

void Interface::SaveToFile(const MCHAR* fname) {
  std::wstring path = fname ? fname : L"";
  BroadcastNotification(NOTIFY_FILE_PRE_SAVE, path.data());
  ThenBroadcast(
      [&] {
        SceneWriter(path).Write(GetRootNode());
        SetCurFilePath(path);
        // The file now holds the scene as it is.
        SetSaveRequiredFlag(FALSE);
      },
      {{NOTIFY_FILE_POST_SAVE, path.data()}});
}

void Interface::LoadFromFile(const MCHAR* name) {
  const std::wstring path = name ? name : L"";
  const FileContents bytes = ReadFileBytes(path);
  SceneReader reader(bytes, path, SceneReader::Content::WholeScene);
  reader.Parse();
  int fileType = SceneFileFormat::kFileTypeScene;
  BroadcastNotification(NOTIFY_FILE_PRE_OPEN, &fileType);
  ThenBroadcast(
      [&] {
        reader.Build();
        reader.Attach(true);
        SetCurFilePath(path);
      },
      {{NOTIFY_FILE_POST_OPEN, &fileType}});
}

void Interface::MergeFromFile(const MCHAR* name) {
  const std::wstring path = name ? name : L"";
  SceneFileRead file = ReadSceneFileToMerge(path);
  SceneReader reader(file.bytes, path, std::move(file.image));
  int fileType = SceneFileFormat::kFileTypeMerge;
  BroadcastNotification(NOTIFY_FILE_PRE_OPEN, &fileType);
  ThenBroadcast(
      [&] {
        reader.Build();
        for (INode* node : reader.Attach(false)) {
          FaultInjection::Hit(FaultInjection::Site::Merge);
          BroadcastNotification(NOTIFY_SCENE_ADDED_NODE, node);
        }
      },
      {{NOTIFY_FILE_POST_OPEN, &fileType}, {NOTIFY_FILE_POST_MERGE, nullptr}});
}
