// RefAnimPFTest: the record kind that follows a test of a particle system:
// which event (action list) the test sends particles to next. A local
// re-wiring or removed wire is kept (reference 2 and the event node's name)
// and put back on the test merged again after a reload.
//
// References: 0 the test object, 1 the test's node, 2 the node of its next
// event, as last seen or as wired locally (real only while Modified, so an
// unedited wiring does not keep the event alive).
//
// Persistence: 0x29 the base chunks, 0x2A the next event's name.
#pragma once

#include "records/RefAnim.h"

class IPFTest;

class RefAnimPFTest : public RefAnim {
public:
  static constexpr USHORT kNextListNameChunk = 0x2A;

  Class_ID ClassID() override { return kClassID; }
  int NumRefs() override { return 3; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  BOOL CanTransferReference(int i) override { return i == 0 ? FALSE : TRUE; }
  BOOL IsRealDependency(ReferenceTarget* target) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  // The copy keeps the same next event; the test node and name wait for
  // its SetAnim.
  ReferenceTarget* Clone(RemapDir& remap) override;

  void SetAnim(ReferenceTarget* anim) override;
  void Override(Animatable* root) override;
  BOOL IsModified() override { return FALSE; }
  MSTR& GetTypeName(MSTR& text) override;

  INode* GetTestNode() const { return testNode; }
  INode* GetNextList() const { return nextList; }
  const MSTR& GetNextListName() const { return nextListName; }

  static constexpr Class_ID kClassID = RefAnimClassID(0x230037);

private:
  IPFTest* TestInterface();
  // nextListName := the name of the node holding the test's next event.
  void ReadName();

  INode* testNode = nullptr;
  INode* nextList = nullptr;
  MSTR nextListName;
};

ClassDesc2* GetRefAnimPFTestDesc();
