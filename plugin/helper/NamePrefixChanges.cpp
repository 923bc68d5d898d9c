/*
 * Takes a reference's nodes, materials and layers from one name prefix to another. Nodes and
 * materials rename themselves through their records; layers are handled here, by first noting
 * names that differ from the expected ones in helper->renamedLayers and then renaming against
 * those notes. A rename of the helper node and a switch of the prefix option both end in
 * RunNamePrefixPass, after putting one undo entry when a hold is open.
 */
#include "helper/NamePrefixChanges.h"

#include "helper/KelvaronsHelper.h"
#include "helper/KelvaronsHelperParams.h"
#include "helper/NamePrefixRestore.h"
#include "helper/RefLayer.h"
#include "helper/ReferenceLayers.h"
#include "helper/RenamedLayer.h"
#include "helper/SceneNotificationCalls.h"
#include "noderef/RefNode.h"
#include "records/RefMaterial.h"
#include "scene/LayerManager.h"
#include "undo/Hold.h"
#include "util/ErrorReport.h"
#include "util/NameNumbering.h"
#include "util/OperationState.h"

#include <algorithm>
#include <vector>

namespace {

ILayerManager* LayerManager() {
  Interface13* ip = GetCOREInterface13();
  return ip ? ip->GetLayerManager() : nullptr;
}

// Prefix "A" and base "Walls" give "A_Walls" while the prefix is in use, and plain "Walls"
// otherwise.
MSTR PrefixedName(const MSTR& prefix, bool inUse, const MSTR& base) {
  if (!inUse) return base;
  MSTR name = prefix;
  name.Append(L"_");
  name += base;
  return name;
}

RenamedLayer* FindRename(KelvaronsHelper* helper, const MSTR& oldName) {
  for (int i = 0; i < helper->renamedLayers.Count(); ++i) {
    RenamedLayer* entry = helper->renamedLayers[i];
    if (entry && entry->oldName == oldName) return entry;
  }
  return nullptr;
}

RefLayer* FindRefLayerOf(KelvaronsHelper* helper, ILayer* layer) {
  for (int i = 0; i < helper->refLayers.Count(); ++i) {
    RefLayer* entry = helper->refLayers[i];
    if (entry && entry->layer == layer) return entry;
  }
  return nullptr;
}

// Layers the pass moved nodes out of go when nothing is left in them; the
// current layer is handed to "0" first, as the host keeps no deleted layer
// current.
void DeleteEmptiedLayers(ILayerManager* manager, std::vector<ILayer*> touched) {
  // Names are copied while every touched layer still exists; once deleting starts, the pointers
  // may be stale.
  std::vector<MSTR> names;
  for (ILayer* layer : touched) {
    const MSTR& name = layer->GetName();
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  // Looked up again by name: deleting a layer may take others with it.
  for (const MSTR& name : names) {
    ILayer* layer = manager->GetLayer(name.data());
    // The touched pointers are only compared here, not followed. The test also spares a layer that
    // bears the name but was not emptied by this pass.
    if (!layer || std::find(touched.begin(), touched.end(), layer) == touched.end() || LayerHasNodes(layer)) continue;
    if (manager->GetCurrentLayer() == layer) manager->SetCurrentLayer(L"0");
    manager->DeleteLayer(name.data());
  }
}

// Works in three steps: remember each record's parent record, rename, then rebuild the parent
// links on whichever layers the records hold by then.
void RenameLayers(KelvaronsHelper* helper, const MSTR& prefix, bool inUse, AbsoluteLayerParent absoluteParent) {
  ILayerManager* manager = LayerManager();
  if (!manager) return;
  Tab<RefLayer*>& layers = helper->refLayers;
  const int count = layers.Count();

  // Parents are kept as entries, not layers: a parent entry may change layer
  // during the pass.
  std::vector<RefLayer*> parents(static_cast<size_t>(count), nullptr);
  for (int i = 0; i < count; ++i) {
    RefLayer* entry = layers[i];
    ILayer* parent = entry && entry->layer ? entry->layer->GetParentLayer() : nullptr;
    // A parent that belongs to no record of this helper gives null, and the last loop then leaves
    // that layer's parent alone.
    if (parent) parents[static_cast<size_t>(i)] = FindRefLayerOf(helper, parent);
  }

  std::vector<ILayer*> touched;
  for (int j = 0; j < count; ++j) {
    RefLayer* entry = layers[j];
    if (!entry || !entry->layer) continue;
    const RenamedLayer* rename = FindRename(helper, entry->name);
    // An absolute rename keeps its exact name whatever the prefix. Forget also drops the
    // remembered parent, so the layer stays where it is now; Restore keeps it for the last loop.
    if (rename && rename->absolute) {
      if (absoluteParent == AbsoluteLayerParent::Forget) parents[static_cast<size_t>(j)] = nullptr;
      continue;
    }
    // With prefix "B", a record "Walls" noted as renamed to "Brick" becomes "B_Brick"; without a
    // note it becomes "B_Walls".
    const MSTR target = PrefixedName(prefix, inUse, rename ? rename->newName : entry->name);
    // A layer that already has its name keeps its nodes and its place.
    if (entry->layer->GetName() == target) continue;
    // Kept aside because ReplaceReference below points the record at the holder, while the old
    // layer is still needed for the clean-up.
    ILayer* old = entry->layer;
    BOOL movedToNewOrRenamed = TRUE;
    ILayer* holder = RenameReferenceLayer(helper, old, target.data(), movedToNewOrRenamed);
    if (holder) {
      touched.push_back(old);
      helper->ReplaceReference(helper->RefLayerRefIndex(j), holder);
    } else {
      // Renamed in place: the layer kept its parent.
      parents[static_cast<size_t>(j)] = nullptr;
    }
  }

  for (int i = 0; i < count; ++i) {
    RefLayer* entry = layers[i];
    RefLayer* parent = parents[static_cast<size_t>(i)];
    // Two records can end up on the same layer, which must not become its own parent.
    if (!entry || !entry->layer || !parent || !parent->layer || parent->layer == entry->layer) continue;
    if (entry->layer->GetParentLayer() != parent->layer) entry->layer->SetParentLayer(parent->layer);
  }

  // Comes last so that child layers have moved to their new parents before an emptied old parent
  // is deleted.
  DeleteEmptiedLayers(manager, std::move(touched));
}

} // namespace

void CollectRenamedLayers(KelvaronsHelper* helper, const MSTR& prefix) {
  if (!helper) return;
  for (int i = 0; i < helper->refLayers.Count(); ++i) {
    const RefLayer* entry = helper->refLayers[i];
    if (!entry || !entry->layer) continue;
    const MSTR current = entry->layer->GetName();
    // Under prefix "A", a record "Walls" whose layer is still called "A_Walls" needs no note.
    if (current == PrefixedName(prefix, !prefix.isNull(), entry->name)) continue;
    // Notes are keyed by the record's unprefixed name, so a second rename of the same layer
    // updates its note instead of adding another.
    RenamedLayer* rename = FindRename(helper, entry->name);
    if (!rename) {
      rename = new RenamedLayer;
      rename->oldName = entry->name;
      helper->renamedLayers.Append(1, &rename);
    } else if (rename->absolute) {
      // An entry already absolute takes the whole current name, with nothing cut off, and stays
      // absolute.
      rename->newName = current;
      continue;
    }
    MSTR cut = current;
    rename->absolute = StripNamePrefix(prefix, cut) ? 1 : 0;
    rename->newName = cut;
  }
}

void CollectRenamedLayers(KelvaronsHelper* helper) {
  if (helper) CollectRenamedLayers(helper, helper->GetNamePrefix());
}

void RunNamePrefixPass(KelvaronsHelper* helper, const MSTR& oldPrefix, const MSTR& newPrefix, bool inUse,
                       AbsoluteLayerParent absoluteParent) {
  // The renames are no user edits: records stay deaf and undo quiet.
  OperationStateScope state(PrefixRename);
  HoldSuspend quiet;
  // An empty prefix tells the node and material records to go without one.
  const MSTR applied = inUse ? newPrefix : MSTR();
  for (int i = 0; i < helper->refNodes.Count(); ++i) {
    RefNode* record = helper->refNodes[i];
    if (record && record->GetTarget()) record->ApplyNamePrefix(applied.data());
  }
  for (int i = 0; i < helper->refMaterials.Count(); ++i) {
    RefMaterial* record = helper->refMaterials[i];
    if (record && record->GetTarget()) record->ApplyNamePrefix(applied.data());
  }
  // Must run before the layers are renamed: compared with the old prefix afterwards, the pass's
  // own new names would be noted as renames.
  CollectRenamedLayers(helper, oldPrefix);
  RenameLayers(helper, newPrefix, inUse, absoluteParent);
}

void RenameHelperPrefix(KelvaronsHelper* helper, const MSTR& newName, const MSTR& oldName) {
  if (!helper || !helper->GetParamInt(PB_USE_NAME_PREFIX)) return;
  // The pass keeps undo quiet, so this single entry, holding both prefix states, has to stand for
  // the whole rename.
  if (theHold.Holding())
    theHold.Put(new NamePrefixRestore(helper, {oldName, true}, {newName, true}, AbsoluteLayerParent::Forget));
  // This runs inside the host's rename broadcast, which must not see an
  // error: it is reported here.
  try {
    RunNamePrefixPass(helper, oldName, newName, true, AbsoluteLayerParent::Forget);
  } catch (const MAXException& e) {
    ReportOperationError(L"Error Renaming Reference Names", -1, &e);
  }
}

void KelvaronsHelper::UseNamePrefixChanged() {
  const bool now = GetParamInt(PB_USE_NAME_PREFIX) != 0;
  // The parameter already holds the new value, so the previous state comes from the cache, which
  // must be read before it is overwritten below.
  const bool before = namePrefixCache != 0;
  const MSTR name = GetHelperNodeName(this);
  namePrefixCache = now ? 1 : 0;
  if (theHold.Holding())
    theHold.Put(new NamePrefixRestore(this, {name, before}, {name, now}, AbsoluteLayerParent::Restore));
  // For a node named "A", switching on goes from an empty prefix to "A", so "Walls" becomes
  // "A_Walls"; switching off passes the two the other way round.
  RunNamePrefixPass(this, before ? name : MSTR(), now ? name : MSTR(), now, AbsoluteLayerParent::Restore);
}
