// RefAnimWithRefs: the record kind that follows an object which references
// other targets that matter on their own (nodes, its parameter blocks and
// sub-animatables, targets that others use too), and the base of the kinds
// that tell the object's own edits from changes passing through it
// (modifiers with references, Forest, RailClone, TextPlus).
//
// The record mirrors those targets as its references 1..n. A change of a
// mirrored target arms a one-shot suppression (changeFromExtra): the change
// that the object then relays is not the user's edit of the object and is
// ignored. Only a change of the object that no mirrored target explains
// marks the record Modified; the base Override then puts the local object
// back after a reload. This relies on the host telling a sender's direct
// dependents before any relay: the record hears the mirrored target before
// the object passes the change on.
//
// Message 0x283 from the object switches the watch off (part id 0) and on
// (part id 1).
//
// The mirrored references are weak: they exist only to hear the targets. The
// reference system saves and restores them; chunk 0x2A (their number) only
// sizes the table before it does. A count the file cannot hold fails the load.
#pragma once

#include "handlers/objects/MirrorTable.h"
#include "records/RefAnim.h"

class RefAnimWithRefs : public RefAnim {
public:
  static constexpr USHORT kExtraRefCountChunk = 0x2A;
  static constexpr RefMessage kMonitoringMessage = 0x283;

  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  // n + 1: the tracked object, then the mirrored targets. The slots are
  // read inline: the modifier kind answers its own slots through these, for
  // every slot the host reads or stores.
  int NumRefs() override { return extraRefs.Count() + 1; }
  RefTargetHandle GetReference(int i) override {
    if (i < 1) return RefAnim::GetReference(0);
    return i - 1 < extraRefs.Count() ? extraRefs[i - 1] : nullptr;
  }
  // Beyond the mirrored table nothing is stored.
  void SetReference(int i, RefTargetHandle rtarg) override {
    if (i <= 0) RefAnim::SetReference(0, rtarg);
    else if (i - 1 < extraRefs.Count()) extraRefs[i - 1] = rtarg;
  }
  // The tracked object by the base rule; a mirrored target never.
  BOOL IsRealDependency(ReferenceTarget* target) override;
  // Answers REF_STOP for every message; nothing escapes.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  ReferenceTarget* Clone(RemapDir& remap) override;

  // Builds the mirror of anim's targets, then binds. A Modified record keeps
  // its mirror: its local object goes back whole anyway.
  void SetAnim(ReferenceTarget* anim) override;
  BOOL IsExactKind() override;

  int NumExtraRefs() const { return extraRefs.Count(); }
  // Whether the record watches the object's changes (0x283 switches it).
  bool IsMonitoring() const { return monitoring != 0; }

  static constexpr Class_ID kClassID = RefAnimClassID(0x30009);

protected:
  // The mirror's empty slots are all a bare record keeps of its object: a
  // new record has none, so they go.
  bool MakeKindBare() override;
  // The watch itself, for kinds that do something of their own first.
  void WatchChange(RefTargetHandle from, PartID partID, RefMessage message);

  MirrorTable extraRefs;
  // A mirrored target changed: the object's next change is its relay.
  int changeFromExtra = 0;
  int monitoring = 1;

private:
  // Reads chunk 0x2A: sizes the table with empty slots.
  IOResult LoadExtraRefCount(ILoad* iload);
};

ClassDesc2* GetRefAnimWithRefsDesc();
