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
// It also keeps one entry per animation layer (rebuilt onto the fresh rig's
// layer stack when the user changed any), one per limb, and the limbs on
// which the user made IK targets or up nodes, which it makes again after a
// reload (CATRigParts.h; RefAnimCATLayers.cpp, RefAnimCATLimbs.cpp).
//
// The record talks to the rig only through its published interfaces
// (CATCalls.h). Scene files: the base chunks inside 0x29, then 0x2A (mask,
// counts and settings, 38 bytes), 0x36 (node and bone counts), one 0x2B per
// layer, one 0x2C per limb, one 0x2D per created IK target and one 0x2E per
// created up node.
//
// Hazard: the record is registered with host notifications and the scene
// event manager from construction to destruction; the manager owns the
// callback and deletes it when it is unregistered.
#pragma once

#include "core/Tab.h"
#include "handlers/rigs/CATRigParts.h"
#include "records/StringTabRestore.h"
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
  static constexpr USHORT kLayerChunk = 0x2B;
  static constexpr USHORT kLimbChunk = 0x2C;
  static constexpr USHORT kIKTargetNameChunk = 0x2D;
  static constexpr USHORT kUpNodeNameChunk = 0x2E;
  static constexpr USHORT kCountsChunk = 0x36;

  RefAnimCAT();
  ~RefAnimCAT() override;

  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  // Reference 0 the tracked controller, 1 the rig node, then each layer's
  // path node, then each limb's controller.
  int NumRefs() override;
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  BOOL CanTransferReference(int i) override;
  // Nodes other than the rig node (the layers' path nodes) are real
  // dependencies; the controller, the rig node and the limbs are weak ones.
  BOOL IsRealDependency(ReferenceTarget* target) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  IOResult Save(ISave* isave) override;
  // A failed read of 0x29, 0x2A or 0x36 ends the load with its result.
  IOResult Load(ILoad* iload) override;
  // The copy carries every value the scene file keeps (layers, limbs and the
  // created IK targets' and up nodes' names too), so that a duplicate whose
  // mask carries a setting writes the captured value back, not zero.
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
  const CATLayers& GetLayers() const { return layers_; }
  const CATLimbs& GetLimbs() const { return limbs_; }
  const StringTab& GetIKTargetNames() const { return ikTargetNames_; }
  const StringTab& GetUpNodeNames() const { return upNodeNames_; }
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
  // Gives every footprint node an identity stand-in controller, so that the
  // unload leaves them where the merge puts them.
  void PlaceFootprintsForUnload(Animatable* ctrl);

  // Layers (RefAnimCATLayers.cpp).
  void ReleaseLayers();
  // Rebuilds the layer entries from the live rig of ctrl.
  void CollectLayers(Animatable* ctrl);
  void FillLayer(int index, Animatable* layer);
  // Compares the entries with the live rig; on a difference marks the record
  // and collects again.
  void CheckLayers(Animatable* ctrl);
  bool LayersDiffer(Animatable* ctrl);
  bool LayerDiffers(const CATLayer& kept, Animatable* layer);
  // A change of the layer count that brought a motion layer makes the rig's
  // node records compare their trees again.
  void ScanCATMotionLayers(Animatable* ctrl);
  // Rebuilds the fresh rig's layer stack from the entries.
  void ReApplyLayers(Animatable* ctrl);
  void ReApplyMotionLayer(const CATLayer& kept, Animatable* layer);
  // Loads a preset that unwelds the branches of paths into layer; nothing
  // when paths is empty or the preset file cannot be written.
  void WriteWeldedLeavesPreset(Animatable* layer, const BranchPaths& paths);
  void SetPathNode(int index, INode* node);
  // Layer transform nodes not yet part of the reference join it.
  void AddLayerTransformNodes(Animatable* ctrl);

  // Limbs (RefAnimCATLimbs.cpp).
  void ReleaseLimbs();
  // Rebuilds the limb entries from the rig of ctrl, depth first from its
  // root hub.
  void CollectLimbs(Animatable* ctrl);
  // On a limb's change: an IK target or up node made or deleted here.
  void CheckLimbNodes(CATLimb& limb);
  // Records for the layers of a new IK target's transform.
  void AddIKTargetRecords(INode* node);
  // Makes the recorded IK targets and up nodes again on the fresh rig.
  void ReApplyLimbs(Animatable* ctrl);
  CATLimb* FindLimb(ReferenceTarget* limb);
  void ReadLimbNodes(CATLimb& limb);

  // Chunks (RefAnimCATChunks.cpp).
  IOResult WriteCATLayer(const CATLayer& layer, ISave* isave);
  void ReadCATLayer(CATLayer& layer, ILoad* iload);
  IOResult LoadSettings(ILoad* iload);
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
  BOOL motionLayerAdded_ = FALSE;
  BOOL hasMotionLayer_ = FALSE;
  CATLayers layers_;
  CATLimbs limbs_;
  StringTab ikTargetNames_;
  StringTab upNodeNames_;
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

// The limb key name (hub name, "Arm" or "Leg", limb name) that tells a limb
// apart across reloads; empty for a limb without the limb and control
// interfaces.
WStr GetLimbKeyName(Animatable* limb);
// Appends the limbs of hub and of every hub beyond it, depth first.
void CollectLimbTree(Animatable* hub, Tab<ReferenceTarget*>& limbs);
// The footprint nodes of the rig whose parent interface is reached through
// ctrl, each once, appended to nodes.
void CollectFootprintNodes(Animatable* ctrl, Tab<INode*>& nodes);

ClassDesc2* GetRefAnimCATDesc();
