/*
 * Decides whether the user changed a skin by comparing its live bones and weights with a copy
 * taken earlier. Edit messages drive it: NotifyRefChanged hands an opening to BeginEdit, which
 * raises isEditing_ and isWatching_ and takes the copy at the first opening it accepts. While
 * isWatching_ is set and Modified is not, Collect asks CompareWithSnapshot for a verdict and
 * either marks the record, ends the watch or leaves it running. The snapshot vectors are empty
 * until BeginEdit has run, so no comparison is made before that.
 */
#include "handlers/objects/RefAnimSkin.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "noderef/RefNode.h"
#include "objects/ISkin.h"
#include "objects/Modifier.h"
#include "scene/Interface.h"
#include "util/OperationState.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

class RefAnimSkinClassDesc : public KelvaronsClassDesc {
public:
  RefAnimSkinClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_SKIN, L"RefAnimSkin", REFANIM_SUPER_CLASS_ID,
                           RefAnimSkin::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimSkin()); }
};

ISkin* SkinOf(ReferenceTarget* mod) { return mod ? static_cast<ISkin*>(mod->GetInterface(I_SKIN)) : nullptr; }

// Exact comparison without tolerance: the smallest change of a weight counts as an edit, and so
// does a NaN on either side.
bool SameWeight(float live, float kept) { return live == kept && !std::isnan(live) && !std::isnan(kept); }

} // namespace

MSTR& RefAnimSkin::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_SKIN); }

RefResult RefAnimSkin::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message, BOOL) {
  try {
    if (GetOperationState() != Idle || IsHoldRestoring() || !hTarget || hTarget != GetAnim()) return REF_STOP;
    // Closing the panel drops isEditing_ but leaves isWatching_ set, because the last edits still
    // have to be compared at the next Collect.
    if (message == REFMSG_BEGIN_EDIT) BeginEdit();
    else if (message == REFMSG_END_EDIT && !TestFlag(Modified) && IsShownInPanel()) isEditing_ = false;
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

bool RefAnimSkin::IsShownInPanel() {
  ReferenceTarget* mod = GetAnim();
  return mod && GetCOREInterface()->GetCurEditObject() == mod;
}

void RefAnimSkin::BeginEdit() {
  if (TestFlag(Modified) || !IsShownInPanel()) return;
  RefNode* owner = GetRefNode();
  if (!owner) return;
  // A skin the node record itself holds as added or changed locally is its
  // business, not this record's.
  if ((owner->GetModifierState(dynamic_cast<Modifier*>(GetAnim())) & 0xFF) != 0) return;
  isEditing_ = true;
  isWatching_ = true;
  // Later openings keep the first snapshot as the baseline; taking a new one would absorb edits
  // that no Collect has compared yet.
  if (snapshotPending_) {
    Snapshot();
    snapshotPending_ = false;
  }
}

void RefAnimSkin::Snapshot() {
  INode* node = GetNode();
  ISkin* skin = SkinOf(GetAnim());
  if (!node || !skin) return;
  // The clamp to 0 matters because a negative count cast to size_t would ask for an enormous
  // vector.
  bones_.assign(static_cast<std::size_t>(std::max(skin->GetNumBones(), 0)), nullptr);
  for (std::size_t i = 0; i < bones_.size(); ++i) bones_[i] = skin->GetBone(static_cast<int>(i));
  ISkinContextData* data = skin->GetContextInterface(node);
  if (!data) return;
  vertexWeights_.assign(static_cast<std::size_t>(std::max(data->GetNumPoints(), 0)), {});
  for (std::size_t v = 0; v < vertexWeights_.size(); ++v) {
    const int vertex = static_cast<int>(v);
    // Assignments are kept in the order the skin reports them, and the comparison goes by
    // position: (3, 0.7), (5, 0.3) against (5, 0.3), (3, 0.7) differs at k = 0, since 5 is not 3.
    std::vector<VertexWeight>& point = vertexWeights_[v];
    point.resize(static_cast<std::size_t>(std::max(data->GetNumAssignedBones(vertex), 0)));
    for (std::size_t k = 0; k < point.size(); ++k)
      point[k] = {data->GetAssignedBone(vertex, static_cast<int>(k)), data->GetBoneWeight(vertex, static_cast<int>(k))};
  }
}

RefAnimSkin::Comparison RefAnimSkin::CompareWithSnapshot() {
  INode* node = GetNode();
  ISkin* skin = SkinOf(GetAnim());
  ISkinContextData* data = node && skin ? skin->GetContextInterface(node) : nullptr;
  if (!data) return Comparison::Unavailable;
  if (skin->GetNumBones() != static_cast<int>(bones_.size())) return Comparison::Different;
  for (std::size_t i = 0; i < bones_.size(); ++i)
    if (skin->GetBone(static_cast<int>(i)) != bones_[i]) return Comparison::Different;
  // Counts are compared before elements here and below, so the loops index the live skin and the
  // snapshot within the same range.
  if (data->GetNumPoints() != static_cast<int>(vertexWeights_.size())) return Comparison::Different;
  for (std::size_t v = 0; v < vertexWeights_.size(); ++v) {
    const int vertex = static_cast<int>(v);
    const std::vector<VertexWeight>& point = vertexWeights_[v];
    if (data->GetNumAssignedBones(vertex) != static_cast<int>(point.size())) return Comparison::Different;
    for (std::size_t k = 0; k < point.size(); ++k) {
      const int nth = static_cast<int>(k);
      if (data->GetAssignedBone(vertex, nth) != point[k].boneIndex) return Comparison::Different;
      if (!SameWeight(data->GetBoneWeight(vertex, nth), point[k].weight)) return Comparison::Different;
    }
  }
  return Comparison::Same;
}

void RefAnimSkin::Collect(Animatable* root) {
  if (!TestFlag(Modified) && isWatching_) {
    switch (CompareWithSnapshot()) {
    // isWatching_ stays set here, so if an undo clears Modified, the next Collect compares again.
    case Comparison::Different: SetFlag(Modified, TRUE, TRUE); break;
    case Comparison::Same:
      // While the panel is still open an equal result proves nothing about later edits, so the
      // watch goes on.
      if (!isEditing_) isWatching_ = false;
      break;
    case Comparison::Unavailable: break;
    }
  }
  // The base part (RefAnim::Collect) comes first there; it only touches the
  // LocDep bit, which this family ignores, so the order above is free.
  RefAnimMod::Collect(root);
}

ReferenceTarget* RefAnimSkin::Clone(RemapDir& remap) {
  auto* copy = new RefAnimSkin;
  BaseClone(this, copy, remap);
  return copy;
}

ClassDesc2* GetRefAnimSkinDesc() {
  static RefAnimSkinClassDesc desc;
  return &desc;
}
