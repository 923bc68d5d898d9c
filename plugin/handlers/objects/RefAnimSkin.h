// RefAnimSkin: the record kind that follows a skin modifier. A skin tells
// its dependents of changes all the time (it deforms with its bones), so the
// record learns nothing from change messages. It watches the modify panel
// instead: the first time the user opens this skin there, it takes a
// snapshot of the bones and of every point's bone assignments and weights;
// while it watches, each Collect compares the live skin with the snapshot,
// and a difference makes the record Modified, which keeps the modifier (with
// its weights) as RefAnimMod does. The watch ends at the first Collect that
// finds no difference after the panel was left.
//
// Nothing of the snapshot is saved or cloned: a loaded or cloned record
// takes its snapshot at the next opening.
#pragma once

#include "handlers/objects/RefAnimMod.h"

#include <vector>

// One bone assignment of a point in the snapshot.
struct VertexWeight {
  int boneIndex = 0;
  float weight = 0.0f;
};

class RefAnimSkin : public RefAnimMod {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;
  // Follows the modify panel's opening (REFMSG_BEGIN_EDIT) and closing
  // (REFMSG_END_EDIT) of the tracked skin while idle; marks nothing.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  // While watching: the comparison with the snapshot (a difference marks
  // the record, undoably); then RefAnimMod's Collect.
  void Collect(Animatable* root) override;

  bool IsSnapshotPending() const { return snapshotPending_; }
  bool IsEditing() const { return isEditing_; }
  bool IsWatching() const { return isWatching_; }

  static constexpr Class_ID kClassID = RefAnimClassID(0x30018);

private:
  enum class Comparison { Unavailable, Same, Different };
  void BeginEdit();
  // Whether the modify panel shows the tracked skin now.
  bool IsShownInPanel();
  // Takes the bones and the owner node's points.
  void Snapshot();
  Comparison CompareWithSnapshot();

  bool snapshotPending_ = true;
  bool isEditing_ = false;
  bool isWatching_ = false;
  std::vector<INode*> bones_;
  std::vector<std::vector<VertexWeight>> vertexWeights_;
};

ClassDesc2* GetRefAnimSkinDesc();
