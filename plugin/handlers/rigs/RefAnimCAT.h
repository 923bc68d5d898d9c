// RefAnimCAT: the record kind that follows a whole character rig, bound to
// the transform controller of the rig's parent node. It keeps six rig-wide
// settings, the optional rig node, and counts of the rig's nodes and bones;
// after a reload it writes the settings the user changed onto the fresh rig.
// Around it (RefAnimCATGuard.cpp): a node-event callback that refuses changes
// of a referenced rig's bone structure (a warning, then the host's undo
// action), notification procedures that follow the undo state and CAT nodes
// made on the rig, and the process-wide list of live rig records through
// which bone records reach their rig's record early in a reload.
//
// The record talks to the rig only through its published interfaces
// (CATCalls.h). Scene files: the base chunks inside 0x29, then 0x2A (mask,
// counts and settings, 38 bytes) and 0x36 (node and bone counts).
//
// Hazard: the record is registered with host notifications and the scene
// event manager from construction to destruction; the manager owns the
// callback and deletes it when it is unregistered.
#pragma once

#include "core/Tab.h"
#include "records/RefAnim.h"
#include "scene/ISceneEventManager.h"

class CATNodeCallback;
class CATRenameWait;

class RefAnimCAT : public RefAnim {
public:
  static constexpr Class_ID kClassID = RefAnimClassID(0x3002B);

  // Bits of the overridden-parameters mask.
  enum ParamBits : USHORT {
    LayersBit = 1,
    ColoringModeBit = 2,
    CATModeBit = 4,
    CATUnitsBit = 8,
    TrackDisplayBit = 16,
    LengthAxisBit = 32,
    RigNodeBit = 64,
  };

  static constexpr USHORT kSettingsChunk = 0x2A;
  static constexpr USHORT kCountsChunk = 0x36;

  RefAnimCAT();
  ~RefAnimCAT() override;

  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  // Reference 0 the tracked controller, 1 the rig node.
  int NumRefs() override { return 2; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  BOOL CanTransferReference(int i) override;
  // Only nodes other than the rig node would be real dependencies; the
  // controller and the rig node are weak ones.
  BOOL IsRealDependency(ReferenceTarget* target) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  IOResult Save(ISave* isave) override;
  // A failed read of 0x29, 0x2A or 0x36 ends the load with its result.
  IOResult Load(ILoad* iload) override;
  // The copy carries every value the scene file keeps, so that a duplicate
  // whose mask carries a setting writes the captured value back, not zero.
  ReferenceTarget* Clone(RemapDir& remap) override;

  // Binds and captures everything anew.
  void SetAnim(ReferenceTarget* anim) override;
  void Collect(Animatable* root) override;
  // Re-applies once per load: a node whose controller is the rig's parent
  // controller gets the changed settings (or, unmarked, is captured anew).
  void Override(Animatable* root) override;
  // Points the bone and hub objects' controller parameter at their node's
  // controller again where a reload left them apart.
  void PostOverride() override;
  BOOL IsModified() override { return FALSE; }
  MSTR& GetInfo(MSTR& text) override;
  void PrintInfo() override;

  // The guard: run for nodes added to or deleted from the scene.
  void CheckBoneStructure();
  // Node and bone counts from the rig of ctrl (0 without the parent
  // interface).
  void CountRigNodes(Animatable* ctrl);

  // The values the record keeps, for tests and the info text.
  USHORT GetOverriddenParams() const { return overriddenParams_; }
  float GetCATUnits() const { return catUnits_; }
  BYTE GetCATMode() const { return catMode_; }
  BYTE GetColoringMode() const { return rigColoringMode_; }
  BYTE GetTrackDisplay() const { return trackDisplay_; }
  BYTE GetLengthAxis() const { return lengthAxis_; }
  int GetRigNodeCount() const { return rigNodeCount_; }
  int GetBoneCount() const { return boneCount_; }
  INode* GetRigNode() const { return rigNode_; }
  BOOL HasOverriddenThisLoad() const { return overriddenThisLoad_; }

  // Called by the notification procedures.
  void SetHoldRestoring(BOOL on) { holdRestoring_ = on; }
  // A rename wait that ended (found its node renamed, or the record goes).
  void ForgetWait(CATRenameWait* wait);
  void AddWait(INode* node);

private:
  // Readers store the live value; without the interface they store the
  // reader's default (0, or 1.0 for the units).
  void ReadRigColoringMode(Animatable* ctrl);
  void ReadCATMode(Animatable* ctrl);
  void ReadCATUnits(Animatable* ctrl);
  void ReadTrackDisplay(Animatable* ctrl);
  void ReadLengthAxis(Animatable* ctrl);
  // Checks: keep the old value, read, and on a difference mark the record
  // Modified and set the bit; with the bit already set, only read.
  void CheckRigColoringMode(Animatable* ctrl);
  void CheckCATMode(Animatable* ctrl);
  void CheckCATUnits(Animatable* ctrl);
  void CheckTrackDisplay(Animatable* ctrl);
  void CheckLengthAxis(Animatable* ctrl);
  void CheckByte(Animatable* ctrl, BYTE& value, USHORT bit, void (RefAnimCAT::*read)(Animatable*));
  void MarkParam(USHORT bit);
  void SetParamBits(USHORT bits, BOOL on);
  void FindRigNode(Animatable* ctrl);
  // layerCount := the number of sub-animatables of the layer list
  // (sub-animatable 2 of ctrl), 0 without one.
  void ReadLayerCount(Animatable* ctrl);
  // The nodes that count as bones: a bone or hub object under a transform
  // controller whose Class_ID does not begin with 0x38095B21.
  static int CountBones(const Tab<INode*>& nodes);
  void CollectRigNode(Animatable* ctrl);
  void PlaceFootprintsForUnload(Animatable* ctrl);
  void Capture(ReferenceTarget* ctrl);
  void Reapply(Animatable* ctrl);

  USHORT overriddenParams_ = 0;
  int rootIndex22_ = 0;
  int rootIndex24_ = 0;
  BYTE rigColoringMode_ = 0;
  BYTE catMode_ = 0;
  float catUnits_ = 0.0f;
  BYTE trackDisplay_ = 0;
  BYTE lengthAxis_ = 0;
  INode* rigNode_ = nullptr;
  int layerCount_ = 0;
  int hasOptionalNode_ = 0;
  int rigNodeCount_ = 0;
  int boneCount_ = 0;
  CallbackKey eventCallbackKey_ = 0;
  BOOL overriddenThisLoad_ = FALSE;
  BOOL holdRestoring_ = FALSE;
  // Rename waits of CAT nodes made on this rig and not yet named; freed with
  // the record.
  Tab<CATRenameWait*> waits_;
};

// Every live RefAnimCAT, in construction order.
Tab<RefAnimCAT*>& GetRefAnimCATList();

ClassDesc2* GetRefAnimCATDesc();
