// Cloning a RefNode (a duplicate of its reference): the clone carries the
// overrides and the values they need; the references of the overrides point
// at the same scene objects, a parent record at that record's clone.
#include "noderef/RefNode.h"

#include "mtl/MtlBase.h"
#include "refs/Animatable.h"
#include "scene/INode.h"
#include "scene/LayerManager.h"

// Runs after the whole clone: the clone's parent slot references the remap's
// clone of the source record's parent record, or that record itself when it
// was not cloned. Both are found again by handle, so a record freed in the
// meantime is not touched.
class PostPatchParent {
public:
  PostPatchParent(RefNode* clone, ReferenceTarget* parent)
      : clone_(Animatable::GetHandleByAnim(clone)), parent_(Animatable::GetHandleByAnim(parent)) {}

  BOOL Proc(RemapDir& remap) {
    auto* clone = dynamic_cast<RefNode*>(Animatable::GetAnimByHandle(clone_));
    auto* parent = dynamic_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(parent_));
    if (!clone || !parent) return TRUE;
    ReferenceTarget* mapped = remap.FindMapping(parent);
    clone->RecordParent(mapped ? mapped : parent);
    return TRUE;
  }

private:
  AnimHandle clone_;
  AnimHandle parent_;
};

ReferenceTarget* RefNode::Clone(RemapDir& remap) {
  auto* copy = new RefNode;
  BaseClone(this, copy, remap);
  copy->loaded_ = loaded_;
  copy->adopted_ = adopted_;
  copy->recordName_ = recordName_;
  copy->overrideFlags_ = overrideFlags_;
  copy->overriddenName_ = overriddenName_;
  copy->groupFlags_ = groupFlags_;
  copy->wireColor_ = wireColor_;
  copy->ReplaceReference(copy->LayerRef(), layer_);

  if (TestOverrideFlag(OverrideObjectOffsetTM)) {
    copy->objectOffsetPos_ = objectOffsetPos_;
    copy->objectOffsetRot_ = objectOffsetRot_;
    copy->objectOffsetScale_ = objectOffsetScale_;
  }
  if (TestOverrideFlag(OverrideSkinPose)) {
    copy->skinPosePos_ = skinPosePos_;
    copy->skinPoseRot_ = skinPoseRot_;
    copy->skinPoseScale_ = skinPoseScale_;
  }
  if (TestOverrideFlag(OverridePropsDisplay)) {
    copy->displayFlags_ = displayFlags_;
    copy->displayValues_[0] = displayValues_[0];
    copy->displayValues_[1] = displayValues_[1];
  }
  if (TestOverrideFlag(OverridePropsRender)) {
    copy->renderFlags_ = renderFlags_;
    for (int i = 0; i < 5; ++i) copy->renderInts_[i] = renderInts_[i];
    for (int i = 0; i < 9; ++i) copy->renderFloats_[i] = renderFloats_[i];
  }
  if (TestOverrideFlag(OverridePropsUser)) copy->userProps_ = userProps_;
  if (TestOverrideFlag(OverridePropsBone)) {
    copy->boneFlags_ = boneFlags_;
    copy->boneValues_[0] = boneValues_[0];
    copy->boneValues_[1] = boneValues_[1];
  }

  // The material is shared, never copied: the clone stands for the same
  // scene material.
  if (TestOverrideFlag(OverrideMaterial) && material_)
    copy->ReplaceReference(copy->MaterialRef(), material_);
  else
    copy->material_ = material_;

  if (ReferenceTarget* parent = GetRecordedParent()) {
    if (parent->SuperClassID() != REFRECORD_SUPER_CLASS_ID) {
      copy->RecordParent(parent);
    } else if (ReferenceTarget* mapped = remap.FindMapping(parent)) {
      copy->RecordParent(mapped);
    } else {
      PostPatchParent patch(copy, parent);
      remap.AddPostPatchProc([patch, &remap]() mutable { patch.Proc(remap); });
    }
  }

  // The modifier records: a local addition references the clone of its
  // modifier, the file's modifiers are left to the copy's next re-apply.
  auto copyList = [&](bool worldSpace) {
    for (RefModifier* entry : ModList(worldSpace)) {
      RefModifier* twin = nullptr;
      if (entry) {
        twin = new RefModifier(*entry);
        twin->mod = nullptr;
      }
      RefModifierList& list = copy->ModList(worldSpace);
      const int pos = list.Count();
      list.Append(twin);
      if (twin && entry->state == ModStateLocal && entry->mod)
        copy->SetModSlot(worldSpace, pos, remap.CloneRef(entry->mod));
    }
  };
  copyList(true);
  copyList(false);
  const RefNodeRareLists& changes = RareLists();
  if (changes.deletedMods.Count() > 0 || changes.renamedMods.Count() > 0 || changes.toggledMods.Count() > 0) {
    RefNodeRareLists& to = copy->RareListsToChange();
    to.deletedMods = CopyModRecords(changes.deletedMods);
    to.renamedMods = CopyModRecords(changes.renamedMods);
    to.toggledMods = CopyModRecords(changes.toggledMods);
  }
  copy->wsModCount_ = wsModCount_;
  copy->osModCount_ = osModCount_;

  if (HasLocalDependents()) {
    // The node went into the same clone as this record: the copy stands for
    // the node's copy, never for the original, which its reload would
    // otherwise take from this reference.
    ReferenceTarget* node = GetTarget();
    ReferenceTarget* mapped = node ? remap.FindMapping(node) : nullptr;
    copy->ReplaceReference(0, mapped ? mapped : node);
    if (node && !mapped) {
      const AnimHandle copyHandle = Animatable::GetHandleByAnim(copy);
      const AnimHandle nodeHandle = Animatable::GetHandleByAnim(node);
      remap.AddPostPatchProc([copyHandle, nodeHandle, &remap] {
        auto* clone = dynamic_cast<RefNode*>(Animatable::GetAnimByHandle(copyHandle));
        auto* original = dynamic_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(nodeHandle));
        if (!clone || !original || clone->GetTarget() != original) return;
        if (ReferenceTarget* late = remap.FindMapping(original)) clone->ReplaceReference(0, late);
      });
    }
  }
  return copy;
}
