// LightTracker: the host's bookkeeping object that references every scene
// node holding a light (a node whose base object is of SuperClassID 0x30), so
// that the lights of a scene can be found from one place. Plug-ins find it as
// a dependent of a light node, by its Class_ID. It is a plain reference maker
// (never saved, never part of a dependent's scene data) that lives for the
// whole process.
//
// A light node joins when it is added to the scene (NOTIFY_SCENE_ADDED_NODE:
// created or merged) and every light node of an opened scene joins after the
// open. A deleted node leaves an empty slot, which undo fills again; empty
// slots are dropped once they outnumber the tracked nodes, and only while no
// undo record can name a slot. A scene of many lights costs no search: each
// tracked node's slot is kept beside the slots.
#pragma once

#include "refs/ReferenceMaker.h"

#include <unordered_map>
#include <vector>

class INode;

constexpr Class_ID LIGHT_TRACKER_CLASS_ID{0x2A930130, 0x168B3DD9};

class LightTracker : public ReferenceMaker {
public:
  Class_ID ClassID() override { return LIGHT_TRACKER_CLASS_ID; }
  SClass_ID SuperClassID() override { return REF_MAKER_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;

  // References node when it holds a light and is not tracked yet (outside
  // the undo system: tracking is no change of the scene).
  void TrackNode(INode* node);
  // Whether node is one of the tracked nodes.
  bool IsTracked(INode* node) const;

  int NumRefs() override { return static_cast<int>(nodes_.size()); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  // A deleted light node's slot is emptied here, found by the node, so the
  // deletion need not search the slots; other changes of the light nodes
  // concern their own dependents only.
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                             BOOL) override;
  // The host moves no reference of its own bookkeeping.
  BOOL CanTransferReference(int) override { return FALSE; }

private:
  // Drops the empty slots when no undo record can refer to a slot by number.
  void Compact();

  std::vector<INode*> nodes_;
  // The slot of each tracked node; kept by SetReference, through which every
  // slot changes (tracking, deletion, undo and redo).
  std::unordered_map<INode*, int> slotOf_;
};

// The process's light tracker.
LightTracker* GetLightTracker();
// Whether node holds a light: its base object, below any derived objects, is
// of SuperClassID LIGHT_CLASS_ID.
bool IsLightNode(INode* node);
