// The transform controllers of the stand-in's biped rig (BipedRig.h): the
// body controller of the centre-of-mass node and the part controller of every
// other part. Both reference the rig (reference 0), answer its master
// interface to I_BIPMASTER, cannot be copied or replaced, and give their node
// the part's parent-relative transform. A node moved, turned or keyed by the
// host's own commands (SetNodeTM, animate on) poses the part through the rig.
//
// The body controller's sub-animatables 0-2 are its vertical, horizontal and
// turning tracks (references 1-3). Reference 1 of the link-0 part controller
// of a limb, the head or a prop holds the keys of all its links.
#pragma once

#include "anim/Control.h"
#include "anim/KeyCount.h"

class BipedKeys;
class BipedRig;

class BipedControl : public Control, public IKeyCount {
public:
  BipedRig* GetRig();
  int GetId() const { return id_; }
  int GetLink() const { return link_; }
  // The index of its part in the rig, or -1.
  int PartIndex();

  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  void* GetInterface(ULONG id) override;
  using Control::GetInterface;
  BOOL CanCopyAnim() override { return FALSE; }
  BOOL IsReplaceable() override { return FALSE; }
  void Copy(Control*) override {}
  void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
  // val: a Matrix3*. Only what changed is set: a new position, a new
  // rotation, or both; keyed while the host animates.
  void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) override;
  // Passes on nothing of the rig or the keys: the rig tells the controllers
  // concerned to send their own messages.
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override { return REF_STOP; }

  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

protected:
  BipedControl(BipedRig* rig, int id, int link);

  int id_ = 0;
  int link_ = 0;
};

class BipedPartControl : public BipedControl {
public:
  BipedPartControl(BipedRig* rig = nullptr, int id = 0, int link = 0, BipedKeys* keys = nullptr);

  Class_ID ClassID() override;
  void GetClassName(MSTR& s, bool localized = true) override;
  // Keys of its own link.
  int NumKeys() override;
  // The keys of its limb (link 0 only), else null.
  BipedKeys* GetKeys();

  int NumRefs() override { return 2; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;

private:
  RefTargetHandle rig_ = nullptr;
  RefTargetHandle keys_ = nullptr;
};

class BipedBodyControl : public BipedControl {
public:
  // rig null: for the scene reader, which restores the references.
  explicit BipedBodyControl(BipedRig* rig = nullptr);

  Class_ID ClassID() override;
  void GetClassName(MSTR& s, bool localized = true) override;
  // Keys of the three tracks together.
  int NumKeys() override;
  // Track 0 vertical, 1 horizontal, 2 turning.
  BipedKeys* GetTrack(int track);

  int NumSubs() override { return 3; }
  Animatable* SubAnim(int i) override;
  MSTR SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override { return subNum >= 0 && subNum < 3 ? subNum + 1 : -1; }

  int NumRefs() override { return 4; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;

private:
  RefTargetHandle refs_[4] = {};
};
