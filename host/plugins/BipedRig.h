// BipedRig: the stand-in of another plug-in's character rig, data-driven from
// a small description (BipedRig::Describe). One BipedRig per rig is the
// rig's animation data and its master interface: every controller of the
// rig references it (reference 0) and answers I_BIPMASTER with it. It keeps
// each part's pose (parent-relative, one for all times), the modes, the
// animation layers, two settings and the mixer's clips; the keys live in
// BipedKeys objects (BipedKeys.h) that the controllers reference.
//
// Messages: every pose or key change, layer or setting change makes the rig
// send REFMSG_CHANGE; then the controller of the part that changed sends one
// (PART_TM) and the body controller sends its own after it. Mode switches and
// mixer edits in mixer mode make every controller send one (PART_BIP_MIXER for
// the mixer). The controllers pass on nothing they hear from the rig. Rig
// edits are not undoable in the stand-in.
#pragma once

#include "BipMaster.h"
#include "core/Matrix3.h"
#include "refs/ReferenceTarget.h"

#include <string>
#include <vector>

class BipedControl;
class BipedKeys;

constexpr Class_ID BIPED_RIG_CLASS_ID{0x48535481, 0x00000001};

class BipedRig : public ReferenceTarget, public IBipMaster {
public:
  // One part of the rig: its (id, link), the index of its parent part (-1:
  // the top of the rig), its name after the rig's and its pose.
  struct Part {
    int id = 0;
    int link = 0;
    int parent = -1;
    std::wstring suffix;
    Point3 pos;
    Quat rot;
  };

  // The standard rig: the body (12), arms 0 and 1 and legs 4 and 5 of three
  // links each, the head (10) of two, and props from 19, each under the body.
  static std::vector<Part> Describe(int props);
  // Makes a rig with nodes named name + each part's suffix (the body's node
  // is named name), linked as the parts are, each with a point helper and its
  // controller. Answers the body's node.
  static INode* Build(const std::wstring& name, int props, bool mixer, int layers);

  BipedRig() = default;

  Class_ID ClassID() override { return BIPED_RIG_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;

  // The parts, and the controllers' view of them.
  int NumParts() const { return static_cast<int>(parts_.size()); }
  const Part& GetPart(int index) const { return parts_[static_cast<std::size_t>(index)]; }
  int FindPart(int id, int link) const;
  // The controller of part index among the rig's dependents, or null.
  BipedControl* FindControl(int index);
  // The keys of a part and their slot: the body's track (0 vertical, 1
  // horizontal, 2 turning), else the limb's link. Null when missing.
  BipedKeys* KeysOf(int index, int track, int& slot);
  // A part's parent-relative transform at t (keys first, then the pose).
  Matrix3 LocalTM(int index, TimeValue t);
  // Sets a part's parent-relative position or rotation at t as the master's
  // setters do (setKey: a key at t).
  void SetLocalPos(int index, const Point3& p, TimeValue t, bool setKey);
  void SetLocalRot(int index, const Quat& q, TimeValue t, bool setKey);

  // The mixer's clips (empty for a rig without a mixer); adding one is a
  // mixer edit.
  const std::vector<std::wstring>& Clips() const { return clips_; }
  void AddClip(const std::wstring& clip);
  int NumLayers() const { return layers_; }

  // IBipMaster.
  int GetActiveModes() override { return modes_; }
  void BeginModes(int modes, int redraw = TRUE) override;
  void EndModes(int modes, int redraw = TRUE) override;
  INode* GetNode(int id, int link = 0) override;
  int GetMaxNodes() override;
  int GetMaxLinks() override;
  BOOL GetIdLink(INode* node, int& id, int& link) override;
  Point3 GetBipedPos(TimeValue t, INode* node) override;
  Quat GetBipedRot(TimeValue t, INode* node, BOOL local = FALSE) override;
  void SetBipedPos(const Point3& p, TimeValue t, INode* node, BOOL setKey = TRUE) override;
  void SetBipedRot(const Quat& q, TimeValue t, INode* node, BOOL setKey = TRUE) override;
  BOOL SaveBipfile(const MCHAR* fname, BOOL alignWithWorld, BOOL optimizeKeys, Tab<SaveSubAnimInfo>& savedSubAnims,
                   Tab<INode*>& extraNodes) override;
  BOOL LoadBipStpfile(const MCHAR* fname, BOOL redraw, BOOL restoreState, Tab<INode*>* extraNodes = nullptr,
                      BOOL retarget = FALSE, int retargetType = 0) override;
  IMixer* GetMixer() override;
  Quat GetParentNodeRot(TimeValue t, int id, int link) override;
  int GetCurrentLayer() override { return layer_; }
  void SetCurrentLayerNumber(int n) override;
  BOOL GetInPlaceMode() override { return inPlace_; }
  void SetInPlaceMode(BOOL on) override;
  BOOL GetShowTrajectories() override { return trajectories_; }
  void SetShowTrajectories(BOOL on) override;

  // The rig passes on nothing.
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override { return REF_STOP; }
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

private:
  class Mixer : public IMixer {
  public:
    explicit Mixer(BipedRig& rig) : rig_(rig) {}
    BOOL SaveMixFile(const MCHAR* path) override;
    BOOL LoadMixFile(const MCHAR* path, BOOL redraw) override;

  private:
    BipedRig& rig_;
  };

  // The part of a node whose controller belongs to this rig, or -1.
  int PartOfNode(INode* node);
  // The parent node's world transform at t (identity at the top).
  static Matrix3 ParentTM(INode* node, TimeValue t);
  // The messages of a change of part index (-1: of the rig as a whole).
  void Changed(int index);
  // Every controller of the rig sends REFMSG_CHANGE with partID.
  void AllControlsChanged(PartID partID);

  std::vector<Part> parts_;
  int modes_ = 0;
  int layers_ = 1;
  int layer_ = 0;
  BOOL inPlace_ = FALSE;
  BOOL trajectories_ = FALSE;
  bool hasMixer_ = false;
  std::vector<std::wstring> clips_;
  Mixer mixer_{*this};
};
