// The core interface's save of chosen nodes (declared in scene/Interface.h).
#include "SceneWriter.h"
#include "notify/Notify.h"
#include "scene/INode.h"
#include "scene/Interface.h"

void Interface::SaveNodes(const INodeTab* nodes, const MCHAR* fname) {
  std::wstring path = fname ? fname : L"";
  std::vector<INode*> chosen;
  if (nodes)
    for (INode* node : *nodes) chosen.push_back(node);
  BroadcastNotification(NOTIFY_FILE_PRE_SAVE, path.data());
  // Handlers of the pre-save may have changed the scene: the nodes are
  // written as they are now, and the post-save comes however the write ends.
  try {
    SceneWriter(path).WriteNodes(chosen);
  } catch (...) {
    BroadcastNotification(NOTIFY_FILE_POST_SAVE, path.data());
    throw;
  }
  BroadcastNotification(NOTIFY_FILE_POST_SAVE, path.data());
}
