// SkinModifier: the stand-in of the host's skin modifier (0x0095C723,
// 0x00015666), as far as the plug-in reads it through ISkin: a list of bones
// (scene nodes, held as the modifier's references in list order) and, per
// node the modifier is applied to, the bone assignments and weights of each
// point. Those live in the LocalModData of the stack's ModContext, so each
// node has its own and a stack carries them along. It deforms nothing.
//
// Every change (bones, weights) is undoable while the hold is on and tells
// the dependents REFMSG_CHANGE with part id 2 (geometry); so does a change
// of a bone, as the skin deforms with its bones. The point count is the
// number of points given weights so far (the stand-in has no mesh): setting
// a point beyond the end grows the table.
#pragma once

#include "ISkin.h"
#include "Modifier.h"

#include <vector>

class IDerivedObject;

constexpr Class_ID SKIN_MODIFIER_CLASS_ID{0x0095C723, 0x00015666};

// One bone assignment of a point.
struct SkinWeight {
  int bone = 0;
  float weight = 0.0f;
  bool operator==(const SkinWeight&) const = default;
};
using SkinPoints = std::vector<std::vector<SkinWeight>>;

// One node's skin data.
class SkinPointsData : public LocalModData, public ISkinContextData {
public:
  explicit SkinPointsData(SkinPoints p) : points(std::move(p)) {}
  LocalModData* Clone() override { return new SkinPointsData(points); }

  int GetNumPoints() override { return static_cast<int>(points.size()); }
  int GetNumAssignedBones(int vertex) override;
  int GetAssignedBone(int vertex, int k) override;
  float GetBoneWeight(int vertex, int k) override;

  SkinPoints points;
};

class SkinModifier : public OSModifier, public ISkin {
public:
  SkinModifier() = default;

  // The bones, replaced as a whole (undoable); a null entry is dropped.
  const std::vector<INode*>& GetBones() const { return bones_; }
  void SetBones(const std::vector<INode*>& bones);

  // The stack entry of node that holds this modifier; false when none.
  bool FindEntry(INode* node, IDerivedObject*& stack, int& index);
  // Replaces the points of node's entry (undoable). FALSE when no stack of
  // node holds this modifier.
  BOOL SetPoints(INode* node, SkinPoints points);

  // ISkin.
  int GetNumBones() override { return static_cast<int>(bones_.size()); }
  INode* GetBone(int index) override;
  ISkinContextData* GetContextInterface(INode* node) override;

  Class_ID ClassID() override { return SKIN_MODIFIER_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  void* GetInterface(ULONG id) override;
  using OSModifier::GetInterface;
  int NumRefs() override { return static_cast<int>(bones_.size()); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  // The same bone list, entry for entry (a bone cloned through the same
  // remap becomes its copy, an empty entry stays empty); the points stay with
  // the stacks' ModContexts.
  ReferenceTarget* Clone(RemapDir& remap) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  IOResult Save(ISave* isave) override;
  IOResult SaveLocalData(ISave* isave, LocalModData* ld) override;
  IOResult LoadLocalData(ILoad* iload, LocalModData** pld) override;

protected:
  IOResult LoadOwnChunk(ILoad* iload) override;

private:
  friend class SkinBonesRestore;
  friend class SkinPointsRestore;
  // The bones without undo record or notice.
  void PutBones(const std::vector<INode*>& bones);
  void NotifyChanged();

  std::vector<INode*> bones_;
};
