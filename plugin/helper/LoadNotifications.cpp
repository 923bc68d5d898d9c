/*
 * Keeps a load's tables in step with the scene: each handler casts param to the table it was
 * registered with and takes the affected object from callParam. LoadNodeList pairs an ordered
 * table with a pointer set, and both must change together or Contains answers wrongly.
 */
#include "helper/LoadNotifications.h"

#include "helper/MergeReferenceFile.h"
#include "helper/MergedLayer.h"

#include "notify/Notify.h"

void LoadNodeList::Append(INode* node) {
  if (!node || Contains(node)) return;
  nodes_.Append(1, &node);
  members_.Insert(node);
}

void LoadNodeList::Remove(INode* node) {
  if (!Contains(node)) return;
  int kept = 0;
  // Closes the table up in place and keeps its order: removing A from A, B, A, C leaves B, C with
  // kept at 2.
  for (int i = 0; i < nodes_.Count(); ++i)
    if (nodes_[i] != node) nodes_[kept++] = nodes_[i];
  nodes_.SetCount(kept);
  members_.Erase(node);
}

void LoadNodeList::Assign(const Tab<INode*>& nodes) {
  // Emptied first, so nodes must not be this list's own table; LoadReference passes a copy.
  nodes_.SetCount(0);
  members_.Reset(static_cast<std::size_t>(nodes.Count()));
  for (int i = 0; i < nodes.Count(); ++i) {
    INode* node = nodes[i];
    nodes_.Append(1, &node);
    members_.Insert(node);
  }
}

void LoadLayerDeletedCallback(void* param, NotifyInfo* info) {
  auto* records = static_cast<Tab<MergedLayer*>*>(param);
  if (!records || !info) return;
  void* layer = info->callParam;
  // Backwards, so that deleting entry i shifts only entries already checked.
  for (int i = records->Count() - 1; i >= 0; --i) {
    MergedLayer* record = (*records)[i];
    if (record && static_cast<void*>(record->layer) == layer) {
      delete record;
      records->Delete(i, 1);
    }
  }
}

void LoadLayerNodeDeletedCallback(void* param, NotifyInfo* info) {
  auto* records = static_cast<Tab<MergedLayer*>*>(param);
  if (!records || !info) return;
  auto* node = static_cast<INode*>(info->callParam);
  for (int i = 0; i < records->Count(); ++i) {
    MergedLayer* record = (*records)[i];
    if (!record) continue;
    for (int j = record->nodes.Count() - 1; j >= 0; --j) {
      if (record->nodes[j] == node) {
        record->nodes.Delete(j, 1);
        break;
      }
    }
  }
}

void LoadNodeDeletedCallback(void* param, NotifyInfo* info) {
  auto* list = static_cast<LoadNodeList*>(param);
  if (list && info) list->Remove(static_cast<INode*>(info->callParam));
}

void LoadNodeAddedCallback(void* param, NotifyInfo* info) {
  auto* list = static_cast<LoadNodeList*>(param);
  if (!list || !info || GetObjectXRefMergeCount() > 0) return;
  list->Append(static_cast<INode*>(info->callParam));
}
