/*
 * Takes merged layers through naming, parenting and storage in the helper's refLayers, and serves
 * later renames, deletions and clean-ups. OrganizeMergedLayers runs OrganizeSteps, which passes
 * over the records several times: parents are noted, layers dropped or named, parents set again,
 * and layers not yet held are appended. A record's layer pointer may be swapped or nulled on the
 * way, so later passes read it afresh. An entry's place in refLayers determines its reference
 * index on the helper, so an entry may only be removed after its reference.
 */
#include "helper/ReferenceLayers.h"

#include "helper/KelvaronsHelper.h"
#include "helper/MergedLayer.h"
#include "helper/RefLayer.h"
#include "helper/RenamedLayer.h"
#include "noderef/RefNode.h"
#include "notify/Notify.h"
#include "refs/Animatable.h"
#include "refs/ReferenceTarget.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "scene/LayerManager.h"
#include "util/ReferenceError.h"
#include "util/StepLabels.h"

#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// Scratch mark on layers while the new reference layers are picked out.
constexpr DWORD kLayerMark = 0x400000;

ILayerManager* LayerManager() {
  Interface13* ip = GetCOREInterface13();
  return ip ? ip->GetLayerManager() : nullptr;
}

ILayerProperties* PropertiesOf(ILayer* layer) {
  return layer ? dynamic_cast<ILayerProperties*>(layer->GetInterface(LAYERPROPERTIES_INTERFACE)) : nullptr;
}

// The result is a list of its own, so callers can move nodes off the layer while walking it; it is
// empty for a null layer or one without properties.
Tab<INode*> NodesOf(ILayer* layer) {
  Tab<INode*> nodes;
  if (ILayerProperties* props = PropertiesOf(layer)) props->Nodes(nodes);
  return nodes;
}

// Whether a node of the scene's tree is on the layer: the layer's node list
// is not empty. The nodes on a layer reference it, so its dependents name
// them and the question costs no walk of the scene (a load asks it for
// every new layer). Deleted nodes kept for undo and nodes under a tree root
// of their own are on no list.
bool HoldsSceneNode(ILayer* layer) {
  INode* sceneRoot = GetCOREInterface()->GetRootNode();
  DependentIterator it(layer);
  while (ReferenceMaker* maker = it.Next()) {
    // The superclass test has to come before the static_cast, since helpers and other makers
    // depend on a layer too.
    if (maker->SuperClassID() != BASENODE_CLASS_ID) continue;
    auto* node = static_cast<INode*>(maker);
    if (node->IsRootNode() || !node->IsInScene() || node->GetLayer() != layer) continue;
    INode* top = node;
    while (top->GetParentNode()) top = top->GetParentNode();
    // The climb ends at the topmost ancestor, and only the main scene's root counts; otherwise the
    // next dependent is tried.
    if (top == sceneRoot) return true;
  }
  return false;
}

// Looks up by the name merged from the file, not the layer's present name; the first match wins.
// The answer points into the helper's list, which keeps ownership.
const RenamedLayer* FindRename(KelvaronsHelper* helper, const MSTR& oldName) {
  for (int i = 0; i < helper->renamedLayers.Count(); ++i) {
    const RenamedLayer* entry = helper->renamedLayers[i];
    if (entry && entry->oldName == oldName) return entry;
  }
  return nullptr;
}

// The merged nodes the record lists that are still on its layer. The list
// was taken before the records re-applied their overrides: a node whose
// record put it on another layer stays there.
std::vector<INode*> NodesStillOn(const MergedLayer& record) {
  std::vector<INode*> nodes;
  for (int n = 0; n < record.nodes.Count(); ++n) {
    INode* node = record.nodes[n];
    if (node && node->GetLayer() == record.layer) nodes.push_back(node);
  }
  return nodes;
}

// The merged layer takes the reference's name: into an existing layer of that
// name, or renamed (new layers), or its merged nodes moved out (layers that
// were there before the merge).
void NameMergedLayer(ILayerManager* manager, MergedLayer& record, const MSTR& newName) {
  ILayer* target = manager->GetLayer(newName.data());
  const std::vector<INode*> nodes = NodesStillOn(record);
  // A layer the merge brought may be renamed or deleted outright. One that existed before belongs
  // to the scene, so it keeps its name and only the merged nodes leave it.
  if (!record.existedBefore) {
    if (target) {
      for (INode* node : nodes) target->AddToLayer(node);
      // A layer with child layers cannot be deleted: its merged children go
      // with its nodes (and take their own names in turn).
      std::vector<ILayer*> children;
      // The children are copied out first because SetParentLayer changes the child list being
      // counted. The target itself may be among them and must not become its own parent.
      for (int c = 0; c < record.layer->GetNumOfChildLayers(); ++c) children.push_back(record.layer->GetChildLayer(c));
      for (ILayer* child : children)
        if (child && child != target) child->SetParentLayer(target);
      // The layer still bears its merged name here, so that name finds it; the record then stands
      // for the target.
      manager->DeleteLayer(record.name.data());
      record.layer = target;
    } else {
      record.layer->SetName(newName.data());
    }
    return;
  }
  if (!target) target = manager->CreateLayer(newName.data());
  if (!target) throw MAXException(MSTR(L"Cannot create layer ") + newName, 0);
  for (INode* node : nodes) target->AddToLayer(node);
  record.layer = target;
}

void OrganizeSteps(KelvaronsHelper* helper, Tab<MergedLayer*>& records, ILayerManager* manager, int& step,
                   MergedLayer*& current) {
  const MSTR prefix = helper->GetNamePrefix();

  // Parents are noted before anything is renamed, merged or deleted, while the layer pointers
  // still match the records. The link goes to the parent's record, not its layer, so it still
  // holds when that record later moves to another layer.
  for (int i = 0; i < records.Count(); ++i) {
    MergedLayer* record = records[i];
    record->parent = nullptr;
    ILayer* parent = record->layer ? record->layer->GetParentLayer() : nullptr;
    if (parent) record->parent = FindMergedLayer(parent, records);
  }

  for (int i = 0; i < records.Count(); ++i) {
    MergedLayer* record = records[i];
    current = record;
    if (!record->layer) continue;
    // Child layers count as content, so an empty parent of a filled layer survives. Layers that
    // existed before the merge are never dropped here, even when empty.
    if (!record->existedBefore && !LayerHasNodes(record->layer)) {
      manager->DeleteLayer(record->name.data());
      record->layer = nullptr;
      continue;
    }
    step = StepLayersExistedCheck;
    const RenamedLayer* rename = FindRename(helper, record->name);
    // With prefix "Car", merged "Body" becomes "Car_Body"; renamed to "Shell" it becomes
    // "Car_Shell", or plain "Shell" when the rename is absolute. With an empty prefix and no
    // rename, the merged name stays and the record is skipped.
    const bool usePrefix = !prefix.isNull() && !(rename && rename->absolute);
    MSTR newName;
    if (usePrefix) {
      newName = prefix;
      newName.Append(L"_");
      newName += rename ? rename->newName : record->name;
    } else if (rename) {
      newName = rename->newName;
    } else {
      continue;
    }
    step = StepLayersNewLayerName;
    NameMergedLayer(manager, *record, newName);
    step = StepLayersRenaming;
  }
  // From here on an error concerns no single record, so the report must not name the last one
  // handled.
  current = nullptr;

  step = StepLayersMonitored;
  for (int i = 0; i < records.Count(); ++i) {
    MergedLayer* record = records[i];
    // Only parents that were merged too are put back, and only if both layers are left; a layer
    // whose parent has no record stays where it is.
    if (!record->layer || !record->parent || !record->parent->layer) continue;
    if (record->layer->GetParentLayer() != record->parent->layer) record->layer->SetParentLayer(record->parent->layer);
  }

  // Must run before the marking below, which reads each entry's layer without testing the entry
  // for null.
  PruneRefLayers(helper);

  // Marks every record's layer, then unmarks those the helper already holds, so what stays marked
  // is new to it.
  for (int i = 0; i < records.Count(); ++i)
    if (records[i]->layer) records[i]->layer->SetAFlag(kLayerMark);
  for (int i = 0; i < helper->refLayers.Count(); ++i)
    if (helper->refLayers[i]->layer) helper->refLayers[i]->layer->ClearAFlag(kLayerMark);
  for (int i = 0; i < records.Count(); ++i) {
    ILayer* layer = records[i]->layer;
    if (!layer || !layer->TestAFlag(kLayerMark)) continue;
    // Clearing the mark at once keeps one entry per layer: if two records were merged into the
    // same target, the first adds it and the second finds no mark.
    layer->ClearAFlag(kLayerMark);
    auto* entry = new RefLayer;
    entry->name = records[i]->name;
    helper->refLayers.Append(1, &entry);
    // The entry is appended with a null layer first, because the reference index exists only once
    // the entry has its slot; ReplaceReference then fills the pointer.
    helper->ReplaceReference(helper->RefLayerRefIndex(helper->refLayers.Count() - 1), layer);
  }
  step = StepLayersStored;
}

// Moves helper's nodes among nodes to destination; a node whose record keeps
// an overridden layer records its new layer.
void MoveHelperNodes(KelvaronsHelper* helper, const Tab<INode*>& nodes, ILayer* destination) {
  if (!destination) return;
  for (int i = 0; i < nodes.Count(); ++i) {
    RefNode* record = FindRefNode(nodes[i]);
    // Nodes without a record, and those of other references, stay on their layer.
    if (!record || record->GetOwner() != helper) continue;
    destination->AddToLayer(nodes[i]);
    if (record->IsLayerOverridden()) record->SetLayerReference();
  }
}

// Helpers hold their layers as references, so another helper using this layer shows up among its
// direct dependents.
bool HeldByOtherHelper(KelvaronsHelper* helper, ILayer* layer) {
  for (ReferenceMaker* maker : layer->Dependents()) {
    auto* other = dynamic_cast<KelvaronsHelper*>(maker);
    if (other && other != helper && other->ClassID() == KELVARONS_HELPER_CLASS_ID) return true;
  }
  return false;
}

// Works depth first and backwards, since each deletion shortens the child list. Nodes are not
// counted here: the manager's answer to DeleteLayer decides, and one child that stays keeps every
// layer above it.
BOOL RemoveEmptyLayer(ILayerManager* manager, ILayer* layer) {
  bool childStays = false;
  for (int i = layer->GetNumOfChildLayers() - 1; i >= 0; --i)
    if (!RemoveEmptyLayer(manager, layer->GetChildLayer(i))) childStays = true;
  if (childStays) return FALSE;
  const MSTR name = layer->GetName();
  if (manager->GetCurrentLayer() == layer) manager->SetCurrentLayer(L"0");
  return manager->DeleteLayer(name.data());
}

} // namespace

void OrganizeMergedLayers(KelvaronsHelper* helper, Tab<MergedLayer*>& records) {
  // Both step and current are handed down by reference, so the handlers below know how far the
  // work got and on which record.
  int step = StepLayersCleaned;
  ILayerManager* manager = LayerManager();
  if (records.Count() == 0 || !manager) return;
  MergedLayer* current = nullptr;
  try {
    OrganizeSteps(helper, records, manager, step, current);
  } catch (const MAXException& e) {
    ThrowLayerError(L"Error Monitoring Layers", current, step, &e);
  } catch (...) {
    ThrowLayerError(L"Unknown Error Monitoring Layers", current, step);
  }
}

// Stops at the first node found, looking at the layer itself before its children. A child without
// layer properties counts as empty, along with whatever lies below it.
BOOL LayerHasNodes(ILayer* layer) {
  if (!PropertiesOf(layer)) return FALSE;
  if (HoldsSceneNode(layer)) return TRUE;
  for (int i = 0; i < layer->GetNumOfChildLayers(); ++i)
    if (LayerHasNodes(layer->GetChildLayer(i))) return TRUE;
  return FALSE;
}

void PruneRefLayers(KelvaronsHelper* helper) {
  Tab<RefLayer*>& layers = helper->refLayers;
  // Runs backwards so that removing a slot does not shift entries still to be visited.
  for (int i = layers.Count() - 1; i >= 0; --i) {
    RefLayer* entry = layers[i];
    // An entry needs both a layer and a merged name to stay; a null entry is removed as well.
    if (entry && entry->layer && !entry->name.isNull()) continue;
    // The reference goes before the entry, while the slot still numbers it.
    if (entry && entry->layer) helper->DeleteReference(helper->RefLayerRefIndex(i));
    delete entry;
    layers.Delete(i, 1);
  }
}

void LayerDeletedCallback(void* param, NotifyInfo* info) {
  auto* helper = static_cast<KelvaronsHelper*>(param);
  auto* layer = info ? static_cast<ILayer*>(info->callParam) : nullptr;
  if (!helper || !layer) return;
  // Only the reference is dropped. Entries are not removed, so a loop over refLayers that causes
  // this notification keeps its count and indices.
  for (int i = 0; i < helper->refLayers.Count(); ++i) {
    RefLayer* entry = helper->refLayers[i];
    if (entry && entry->layer == layer) helper->DeleteReference(helper->RefLayerRefIndex(i));
  }
}

ILayer* RenameReferenceLayer(KelvaronsHelper* helper, ILayer* layer, const MCHAR* newName, BOOL& mergedIntoExisting) {
  // FALSE is set only when an existing layer takes the nodes; the early return and the rename in
  // place leave TRUE.
  mergedIntoExisting = TRUE;
  ILayerManager* manager = LayerManager();
  if (!manager || !layer || !newName) return nullptr;
  ILayer* target = manager->GetLayer(newName);
  const Tab<INode*> nodes = NodesOf(layer);
  if (target) {
    MoveHelperNodes(helper, nodes, target);
    mergedIntoExisting = FALSE;
    return target;
  }
  // A layer without nodes passes as wholly the helper's own and can be renamed in place.
  bool allOwn = true;
  for (int i = 0; i < nodes.Count() && allOwn; ++i) {
    RefNode* record = FindRefNode(nodes[i]);
    allOwn = record && record->GetOwner() == helper;
  }
  // Renaming in place would also rename the layer for anyone sharing it. If two of three nodes are
  // the helper's, a new layer takes those two and the third stays under the old name.
  if (!HeldByOtherHelper(helper, layer) && allOwn) {
    layer->SetName(newName);
    return nullptr;
  }
  ILayer* created = manager->CreateLayer(newName);
  MoveHelperNodes(helper, nodes, created);
  return created;
}

void RemoveEmptyReferenceLayers(KelvaronsHelper* helper) {
  ILayerManager* manager = LayerManager();
  if (!manager) return;
  for (int i = 0; i < helper->refLayers.Count(); ++i) {
    RefLayer* entry = helper->refLayers[i];
    // The layer is read from the entry at each turn, because deleting a parent's child layers may
    // already have released a later entry.
    if (entry && entry->layer) RemoveEmptyLayer(manager, entry->layer);
  }
}

void RemoveNewEmptyLayers(const Tab<ILayer*>& before) {
  ILayerManager* manager = LayerManager();
  if (!manager) return;
  std::unordered_set<ILayer*> kept;
  for (int i = 0; i < before.Count(); ++i) kept.insert(before[i]);
  // A parent empties only once its new child layers are gone.
  for (bool deleted = true; deleted;) {
    deleted = false;
    // Index 0, the default layer, is never considered. If an empty parent comes after its empty
    // child in the list, the first pass skips the parent and deletes the child, and the second
    // deletes the parent. A refused deletion does not set the flag, so the loop ends.
    for (int i = manager->GetLayerCount() - 1; i >= 1; --i) {
      ILayer* layer = manager->GetLayer(i);
      if (!layer || kept.count(layer) || layer->GetNumOfChildLayers() > 0) continue;
      ILayerProperties* props = PropertiesOf(layer);
      if (!props) continue;
      Tab<INode*> nodes;
      props->Nodes(nodes);
      if (nodes.Count()) continue;
      const MSTR name = layer->GetName();
      if (manager->GetCurrentLayer() == layer) manager->SetCurrentLayer(L"0");
      if (manager->DeleteLayer(name.data())) deleted = true;
    }
  }
}

void ThrowLayerError(MSTR message, MergedLayer* record, int step, const MAXException* inner) {
  if (record) {
    try {
      MSTR line;
      // The text is built apart from the message, so a record that fails to read leaves the
      // message whole for the fallback line. The layer is given as its handle, not its address.
      line.printf(L"\nLayer Crashed: %s (%d), existed: %d, numNodes: %d", record->name.data(),
                  static_cast<int>(Animatable::GetHandleByAnim(record->layer)), record->existedBefore,
                  record->nodes.Count());
      message += line;
    } catch (...) {
      message.Append(L"\nLayer Data Corrupted");
    }
  }
  ThrowWithLastOperation(std::move(message), step, inner);
}
