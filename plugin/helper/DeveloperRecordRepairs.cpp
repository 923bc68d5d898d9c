// The record repairs among the core interface's developer test commands:
// records of custom attributes that older scenes carried and no scene needs
// any more are dropped, whole record tables are released, and node records
// are reset by flag word.
#include "helper/DeveloperActions.h"

#include "helper/KelvaronsHelper.h"
#include "helper/LoadReference.h"
#include "noderef/RefNode.h"
#include "objects/CustAttrib.h"
#include "objects/ICustAttribContainer.h"
#include "records/RefAnim.h"
#include "records/RefMaterial.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "util/SceneQueries.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

namespace {

constexpr const MCHAR* kAttribContainerName = L"CAC";
constexpr const MCHAR* kDisplacementAttrib = L"mental ray: Displacement Custom Attributes";
constexpr const MCHAR* kDirectXAttrib = L"DirectX Manager";
constexpr const MCHAR* kMaterialAttrib = L"mental ray: material custom attribute";

// The superclasses whose objects may carry the obsolete attributes:
// materials, geometry, shapes, cameras, lights and helpers.
constexpr SClass_ID kAttributeOwnerFamilies[] = {0xC00, 0x10, 0x40, 0x30, 0x20, 0x50};

using PathTest = std::function<bool(const PathNames&)>;

bool IsOneOf(const WStr& name, std::initializer_list<const MCHAR*> names) {
  return std::any_of(names.begin(), names.end(), [&](const MCHAR* n) { return name == WStr(n); });
}

// True when a name stands at any depth of the path; an empty path gives false.
bool PathContains(const PathNames& path, std::initializer_list<const MCHAR*> names) {
  for (int i = 0; i < path.Count(); ++i)
    if (IsOneOf(path[i], names)) return true;
  return false;
}

KelvaronsHelper* HelperOfNode(INode* node) { return dynamic_cast<KelvaronsHelper*>(node->GetObjectRef()); }

// Collects the helpers before any work starts, so callers walk a fixed list while they delete
// references. Nodes whose object is not a KelvaronsHelper are left out.
std::vector<KelvaronsHelper*> SceneHelpers() {
  std::vector<KelvaronsHelper*> helpers;
  const INodeTab nodes = GetHelperNodes();
  for (int i = 0; i < nodes.Count(); ++i)
    if (KelvaronsHelper* helper = HelperOfNode(nodes[i])) helpers.push_back(helper);
  return helpers;
}

// Deletes the record's references to the RefAnims whose path passes the
// test, then prunes the empty slots.
void RemoveRefAnims(RefBase* record, const PathTest& test) {
  if (!record) return;
  const Tab<RefAnim*> refAnims = record->GetRefAnims();
  // Works on a copy of the table, and reference numbers run one ahead of positions: refAnims[0] is
  // reference 1, refAnims[4] is reference 5. Pruning waits until the loop is over, because closing
  // gaps earlier would make i + 1 point at the wrong entry.
  for (int i = 0; i < refAnims.Count(); ++i)
    if (refAnims[i] && test(refAnims[i]->GetPath())) record->DeleteReference(i + 1);
  record->PruneRefAnims(FALSE);
}

// Node and material records get separate tests because their paths are judged differently. Null
// entries in either table are passed over by RemoveRefAnims.
void RemoveFromAllRecords(const PathTest& nodeTest, const PathTest& materialTest) {
  for (KelvaronsHelper* helper : SceneHelpers()) {
    // The tables may shrink while records drop their entries: copies.
    const Tab<RefNode*> nodes = helper->refNodes;
    for (int i = 0; i < nodes.Count(); ++i) RemoveRefAnims(nodes[i], nodeTest);
    const Tab<RefMaterial*> materials = helper->refMaterials;
    for (int i = 0; i < materials.Count(); ++i) RemoveRefAnims(materials[i], materialTest);
  }
}

// A null attribute counts as not obsolete. The argument false asks for the name that is not
// localized, which the fixed English names can match.
bool IsObsoleteAttribute(CustAttrib* attribute) {
  return attribute && IsOneOf(WStr(attribute->GetName(false)), {kDisplacementAttrib, kDirectXAttrib, kMaterialAttrib});
}

} // namespace

void RemoveObsoleteAttributeRecords() {
  RemoveFromAllRecords(
      [](const PathNames& path) {
        // The container must open the path: "CAC" followed by the displacement name matches,
        // whatever comes after. The count is tested first, so a shorter path is never indexed past
        // its end.
        return path.Count() >= 2 && path[0] == WStr(kAttribContainerName) && path[1] == WStr(kDisplacementAttrib);
      },
      [](const PathNames& path) {
        // In material records the container is expected one level deeper, and the first entry may
        // be anything. A path of some name, "CAC" and "DirectX Manager" matches, while "CAC" and
        // "DirectX Manager" alone has two entries and fails.
        return path.Count() >= 3 && path[1] == WStr(kAttribContainerName) &&
               IsOneOf(path[2], {kDirectXAttrib, kMaterialAttrib});
      });
}

void ReleaseAllRecords(bool nodeRecords) {
  for (KelvaronsHelper* helper : SceneHelpers()) {
    if (nodeRecords) {
      // Each position is translated to a reference number by the helper itself, since the helper
      // holds node and material records among its references. Pruning follows the loop so that
      // positions still to be visited do not move.
      for (int i = 0; i < helper->refNodes.Count(); ++i) helper->DeleteReference(helper->RefNodeRefIndex(i));
      PruneRefNodes(helper);
    } else {
      for (int i = 0; i < helper->refMaterials.Count(); ++i) helper->DeleteReference(helper->RefMaterialRefIndex(i));
      PruneRefMaterials(helper);
    }
  }
}

void ReleaseRecordAt(int helperIndex, int recordIndex, bool nodeRecord) {
  const INodeTab nodes = GetHelperNodes();
  if (helperIndex < 0 || helperIndex >= nodes.Count()) return;
  KelvaronsHelper* helper = HelperOfNode(nodes[helperIndex]);
  // A negative record position is refused here for both tables; each branch below then checks only
  // its own upper bound.
  if (!helper || recordIndex < 0) return;
  if (nodeRecord) {
    if (recordIndex < helper->refNodes.Count()) helper->DeleteReference(helper->RefNodeRefIndex(recordIndex));
  } else if (recordIndex < helper->refMaterials.Count()) {
    helper->DeleteReference(helper->RefMaterialRefIndex(recordIndex));
  }
}

// Matches the names at any depth, so it catches records that RemoveObsoleteAttributeRecords leaves
// because of its fixed positions. The displacement name counts for node records only; a material
// record whose path holds just that name stays. The second half then removes all three attributes
// from the objects themselves, whether or not a helper tracks them.
void RemoveObsoleteAttributes() {
  RemoveFromAllRecords(
      [](const PathNames& path) { return PathContains(path, {kDisplacementAttrib, kDirectXAttrib, kMaterialAttrib}); },
      [](const PathNames& path) { return PathContains(path, {kDirectXAttrib, kMaterialAttrib}); });
  for (SClass_ID family : kAttributeOwnerFamilies) {
    const Tab<Animatable*> owners = GetClassInstances(family);
    for (int i = 0; i < owners.Count(); ++i) {
      ICustAttribContainer* container = owners[i]->GetCustAttribContainer();
      if (!container) continue;
      // Runs backwards because a removal moves the later attributes down. With three attributes,
      // removing number 1 puts number 2 in its place, and that one has already been checked.
      for (int a = container->GetNumCustAttribs() - 1; a >= 0; --a)
        if (IsObsoleteAttribute(container->GetCustAttrib(a))) container->RemoveCustAttrib(a);
    }
  }
}

void ResetSelectedNodeRecords(int flags) {
  Interface* ip = GetCOREInterface();
  // The selection is copied before the first Reset, so a change of selection during the resets
  // cannot skip or repeat a node.
  INodeTab selected;
  for (int i = 0; i < ip->GetSelNodeCount(); ++i) {
    INode* node = ip->GetSelNode(i);
    selected.Append(1, &node);
  }
  for (int i = 0; i < selected.Count(); ++i)
    if (RefNode* record = FindRefNode(selected[i])) record->Reset(flags);
}
