// The motion data of a CATMotion layer of the rig stand-in (CATLayers.h):
// a tree of reference targets the parent controller holds, one root per
// motion layer, reached as the layer's sub-animatable 4.
// - CATMotionRoot: block 0 holds 8 the path node and 24 the walk mode; its
//   sub-animatables are 0 "Globals" (whose sub-animatable 0 "SubLayers"
//   has one sub-animatable per motion sub-layer), 1 and 2 empty, then one
//   branch per hub of the rig at the making, named after the hub node.
// - CATMotionBranch: a named branch; block 0 holds 9 the welded-leaves
//   switch (1 welded) and 11 its leaves (a table; a group of branches has
//   none). A hub's branch holds "Twist", "Body" (branches "Pitch" and
//   "Roll") and "Limbs" (one group per limb of the hub, named after it,
//   holding branches "Swing" and "Lift").
// Every value changes through the blocks (undoable, told), and the tree is
// saved with the parent controller. The objects are the rig's own: copied
// only with it (`CanCopyAnim` FALSE).
#pragma once

#include "params/IParamBlock2.h"
#include "refs/ReferenceTarget.h"

#include <memory>
#include <string>
#include <vector>

class CATParentControl;

constexpr Class_ID CAT_MOTION_ROOT_CLASS_ID{0x7A3B1F20, 0x00000003};
constexpr Class_ID CAT_MOTION_BRANCH_CLASS_ID{0x7A3B1F20, 0x00000004};
constexpr Class_ID CAT_MOTION_SUB_LAYERS_CLASS_ID{0x7A3B1F20, 0x00000005};
constexpr Class_ID CAT_MOTION_SUB_LAYER_CLASS_ID{0x7A3B1F20, 0x00000006};

// A named node of the motion tree: reference 0 its block (or none), then its
// children, which are also its sub-animatables, named by their names.
class CATMotionNode : public ReferenceTarget {
public:
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  BOOL CanCopyAnim() override { return FALSE; }
  int NumRefs() override { return 1 + static_cast<int>(children_.size()); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumSubs() override { return static_cast<int>(children_.size()); }
  Animatable* SubAnim(int i) override { return GetReference(i + 1); }
  MSTR SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override { return subNum + 1; }
  int NumParamBlocks() override { return pblock_ ? 1 : 0; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pblock_ : nullptr; }
  IParamBlock2* GetParamBlockByID(short id) override;
  // Changes of the blocks pass on; the parent controller stops them.
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override { return REF_SUCCEED; }
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  const std::wstring& Name() const { return name_; }
  // The child named name, or null.
  CATMotionNode* Child(const std::wstring& name);

protected:
  // Children are set while the tree is made, before anything holds it.
  void AddChild(ReferenceTarget* child);
  void CloneInto(CATMotionNode* copy, RemapDir& remap);

  std::wstring name_;
  IParamBlock2* pblock_ = nullptr;
  std::vector<RefTargetHandle> children_;
};

class CATMotionBranch : public CATMotionNode {
public:
  enum ParamIDs : ParamID { kWeldedLeaves = 9, kLeaves = 11 };
  // A branch with leaves leaves (none for a group), children added after.
  CATMotionBranch(const std::wstring& name = std::wstring(), int leaves = 0, BOOL loading = TRUE);
  Class_ID ClassID() override { return CAT_MOTION_BRANCH_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  using CATMotionNode::AddChild;
};

// The sub-layers of a motion layer: a count (undoable, told as a change of
// structure) and one sub-animatable per sub-layer.
class CATMotionSubLayers : public ReferenceTarget {
public:
  Class_ID ClassID() override { return CAT_MOTION_SUB_LAYERS_CLASS_ID; }
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  BOOL CanCopyAnim() override { return FALSE; }
  int NumSubs() override { return count_; }
  Animatable* SubAnim(int i) override;
  MSTR SubAnimName(int i, bool localized = true) override;
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override { return REF_STOP; }
  ReferenceTarget* Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  int Count() const { return count_; }
  // One more sub-layer; undoable while the hold records.
  void Add();
  void PutCount(int count);

private:
  int count_ = 1;
  std::vector<std::unique_ptr<Animatable>> views_;
};

class CATMotionRoot : public CATMotionNode {
public:
  enum ParamIDs : ParamID { kPathNode = 8, kWalkMode = 24 };
  explicit CATMotionRoot(BOOL loading = TRUE);
  Class_ID ClassID() override { return CAT_MOTION_ROOT_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ReferenceTarget* Clone(RemapDir& remap) override;

  CATMotionSubLayers* SubLayers();
  // The branch at the end of names (outermost first, from the hubs' branches
  // on), or null.
  CATMotionNode* FindBranch(const std::vector<std::wstring>& names);
  // Reads a WeldedLeaves preset file (UTF-16LE text of nested
  // `Branch "name" { ... }` blocks holding `Value "WeldedLeaves" n`) and sets
  // the named branches' switches. Names that lead nowhere are passed over; a
  // file that cannot be read or parsed changes nothing and answers false.
  bool LoadWeldedLeavesPreset(const std::wstring& path);

  // A new tree for rig: one branch per hub node of the rig, in rig order.
  static CATMotionRoot* Make(CATParentControl& rig);
};
