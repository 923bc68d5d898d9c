// The published interfaces of the stand-in's biped rig (another plug-in's
// character rig): the master interface every controller of a rig answers to
// the interface query I_BIPMASTER, and the interface of the rig's motion
// mixer. Plug-ins reach the rig only through these; BipedRig.h holds the
// stand-in behind them.
#pragma once

#include "core/ClassId.h"
#include "core/HostTypes.h"
#include "core/Point3.h"
#include "core/Quat.h"
#include "core/Tab.h"
#include "refs/RefTypes.h"

class INode;

// Animatable::GetInterface(ULONG) number of the master interface.
constexpr ULONG I_BIPMASTER = 0x9165;

// The rig's transform controllers: the body controller of the centre-of-mass
// node, and the controller of every other part. SuperClassID 0x9008.
constexpr Class_ID BIPBODY_CONTROL_CLASS_ID{0x9156, 0};
constexpr Class_ID BIPSLAVE_CONTROL_CLASS_ID{0x9154, 0};

// Mode bits of GetActiveModes, BeginModes and EndModes.
constexpr int BMODE_FIGURE = 0x1;
constexpr int BMODE_MOTIONFLOW = 0x4;
constexpr int BMODE_MIXER = 0x400;

// Part id of the change messages the rig's controllers send for a mixer edit
// made in mixer mode and for a switch of the mixer mode.
constexpr PartID PART_BIP_MIXER = 0x800037FF;

// Part ids (the first number of a part's (id, link)).
constexpr int BIP_LARM = 0;
constexpr int BIP_RARM = 1;
constexpr int BIP_LLEG = 4;
constexpr int BIP_RLEG = 5;
constexpr int BIP_HEAD = 10;
constexpr int BIP_BODY = 12;
// Props count from here, each with link 0 only.
constexpr int BIP_PROP1 = 19;

// What SaveBipfile may be asked to save beside the rig's own tracks; the
// stand-in saves only the rig's tracks.
struct SaveSubAnimInfo {
  INode* node = nullptr;
  int subAnim = 0;
};

// The rig's motion mixer: a list of clips. Files are in the stand-in's own
// format (host/README.md, "Biped rig").
class IMixer {
public:
  virtual ~IMixer() = default;
  // Writes the clips to path; FALSE when the file cannot be written.
  virtual BOOL SaveMixFile(const MCHAR* path) = 0;
  // Replaces the clips by the file's. A missing, empty or malformed file
  // answers FALSE and changes nothing.
  virtual BOOL LoadMixFile(const MCHAR* path, BOOL redraw) = 0;
};

class IBipMaster {
public:
  virtual ~IBipMaster() = default;

  // The mode bits that are on (BMODE_*).
  virtual int GetActiveModes() = 0;
  // Switch modes on or off; a switch makes every controller of the rig send
  // REFMSG_CHANGE (PART_BIP_MIXER for the mixer mode, PART_ALL otherwise).
  // redraw: nothing to draw in the stand-in.
  virtual void BeginModes(int modes, int redraw = TRUE) = 0;
  virtual void EndModes(int modes, int redraw = TRUE) = 0;

  // The node of part (id, link), or null.
  virtual INode* GetNode(int id, int link = 0) = 0;
  // Bounds of the part numbers GetNode answers for: one more than the
  // highest id, and the most links of any part.
  virtual int GetMaxNodes() = 0;
  virtual int GetMaxLinks() = 0;
  // The part of a node of this rig; FALSE for any other node.
  virtual BOOL GetIdLink(INode* node, int& id, int& link) = 0;

  // A part's world position and its world (local FALSE) or parent-relative
  // (local TRUE) rotation at t.
  virtual Point3 GetBipedPos(TimeValue t, INode* node) = 0;
  virtual Quat GetBipedRot(TimeValue t, INode* node, BOOL local = FALSE) = 0;
  // Pose a part at t by its world position or world rotation. With setKey,
  // a key at t (for the body: on the vertical and horizontal tracks for a
  // position, the turning track for a rotation); without, the key t falls on
  // when the part has keys, else the part's pose.
  virtual void SetBipedPos(const Point3& p, TimeValue t, INode* node, BOOL setKey = TRUE) = 0;
  virtual void SetBipedRot(const Quat& q, TimeValue t, INode* node, BOOL setKey = TRUE) = 0;

  // The rig's animation (every part's keys) to and from a file in the
  // stand-in's own format. LoadBipStpfile replaces every part's keys by the
  // file's and goes back to the base layer; a missing, empty or malformed
  // file answers FALSE and changes nothing. The further arguments change
  // nothing in the stand-in.
  virtual BOOL SaveBipfile(const MCHAR* fname, BOOL alignWithWorld, BOOL optimizeKeys,
                           Tab<SaveSubAnimInfo>& savedSubAnims, Tab<INode*>& extraNodes) = 0;
  virtual BOOL LoadBipStpfile(const MCHAR* fname, BOOL redraw, BOOL restoreState, Tab<INode*>* extraNodes = nullptr,
                              BOOL retarget = FALSE, int retargetType = 0) = 0;

  // The rig's mixer; null for a rig made without one.
  virtual IMixer* GetMixer() = 0;

  // The members told by role (host/README.md, "Biped rig"):
  // the world rotation at t of the parent node of part (id, link) (identity
  // at the top of the scene);
  virtual Quat GetParentNodeRot(TimeValue t, int id, int link) = 0;
  // the index of the active animation layer, 0 for the base layer, and the
  // setter that makes layer number n active, counting the base layer as 1
  // (a number out of range does nothing);
  virtual int GetCurrentLayer() = 0;
  virtual void SetCurrentLayerNumber(int n) = 0;
  // two on/off settings of the rig.
  virtual BOOL GetInPlaceMode() = 0;
  virtual void SetInPlaceMode(BOOL on) = 0;
  virtual BOOL GetShowTrajectories() = 0;
  virtual void SetShowTrajectories(BOOL on) = 0;
};
