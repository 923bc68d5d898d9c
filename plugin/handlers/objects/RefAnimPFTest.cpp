/*
 * Compares the wiring a particle test reports with the wiring last stored, and writes the stored
 * one back to the test when the record is Modified. SetAnim has to supply the test's node first,
 * since the interface is asked for the next event per node and change messages from other senders
 * are dropped. From then on NotifyRefChanged updates the stored event, its name and the Modified
 * flag. That flag decides two things: whether the next event is a real dependency, and whether
 * Override changes the merged test or just follows it.
 */
#include "handlers/objects/RefAnimPFTest.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "plugins/ParticleFlow.h"
#include "scene/INode.h"
#include "util/OperationState.h"
#include "util/SceneQueries.h"

#include <new>

namespace {

class RefAnimPFTestClassDesc : public KelvaronsClassDesc {
public:
  RefAnimPFTestClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_PF_TEST, L"RefAnimPFTest", REFANIM_SUPER_CLASS_ID,
                           RefAnimPFTest::kClassID) {}
  // The cast to Animatable* fixes which base address goes into the void pointer. A failed
  // allocation gives null instead of an exception.
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimPFTest()); }
};

IPFTest* TestOf(Object* object) {
  Object* pf = GetPFObject(object);
  return pf ? static_cast<IPFTest*>(pf->GetInterface(PFTEST_INTERFACE)) : nullptr;
}

} // namespace

RefTargetHandle RefAnimPFTest::GetReference(int i) {
  if (i <= 0) return RefAnim::GetReference(i);
  if (i == 1) return testNode;
  return i == 2 ? nextList : nullptr;
}

void RefAnimPFTest::SetReference(int i, RefTargetHandle rtarg) {
  if (i <= 0) RefAnim::SetReference(i, rtarg);
  else if (i == 1) testNode = dynamic_cast<INode*>(rtarg);
  else if (i == 2) nextList = dynamic_cast<INode*>(rtarg);
}

// A target that is also the tracked object or the test's own node gets FALSE, even if it is the
// next event as well.
BOOL RefAnimPFTest::IsRealDependency(ReferenceTarget* target) {
  if (target && target == nextList && target != GetAnim() && target != testNode) return TestFlag(Modified) ? TRUE : FALSE;
  return FALSE;
}

IPFTest* RefAnimPFTest::TestInterface() { return TestOf(dynamic_cast<Object*>(GetAnim())); }

void RefAnimPFTest::ReadName() {
  // Cleared first, so a missing test, node or wire leaves an empty name and not the previous one.
  nextListName = MSTR();
  IPFTest* test = TestInterface();
  if (!test || !nextList) return;
  // The node holding the list object the test keeps.
  if (INode* next = test->GetNextActionList(testNode)) {
    Object* obj = next->GetObjectRef();
    INode* owner = obj ? FindOwnerNode(obj->FindBaseObject()) : nullptr;
    nextListName = MSTR((owner ? owner : next)->GetName());
  }
}

void RefAnimPFTest::SetAnim(ReferenceTarget* anim) {
  RefAnim::SetAnim(anim);
  IPFTest* test = TestInterface();
  if (!test) return;
  // A record without an owner keeps the node it was given.
  if (INode* node = GetNode()) ReplaceReference(1, node);
  if (!testNode) return;
  // Needs testNode from the step above. An unwired test gives null, which empties the reference.
  ReplaceReference(2, test->GetNextActionList(testNode));
  ReadName();
}

RefResult RefAnimPFTest::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                          BOOL) {
  try {
    if (!GetAnim() || message != PFMSG_NEXT_LIST_CHANGED || !testNode || hTarget != testNode ||
        GetOperationState() != Idle)
      return REF_STOP;
    // An undo or redo must not be learnt as a new edit. The name is a plain member without an undo
    // record here, so it alone is read again from the test.
    if (IsHoldRestoring()) {
      ReadName();
      return REF_STOP;
    }
    IPFTest* test = TestInterface();
    if (!test) return REF_STOP;
    INode* next = test->GetNextActionList(testNode);
    // A message that leaves the wiring as stored ends here, so it neither marks the record nor
    // notifies the user.
    if (next == nextList) return REF_STOP;
    // Set before reference 2 changes below, so the new event is a real dependency from the moment
    // it is referenced.
    if (!TestFlag(Modified)) SetFlag(Modified, TRUE, TRUE);
    if (next) {
      Object* obj = next->GetObjectRef();
      INode* owner = obj ? FindOwnerNode(obj->FindBaseObject()) : nullptr;
      if (!owner) owner = next;
      HelperNotifyAnim(owner, nullptr);
      nextListName = MSTR(owner->GetName());
    } else {
      // The removed wire is reported by its stored name, so this must come before the name is
      // emptied.
      if (nextList) HelperNotifyName(nextListName.data());
      nextListName = MSTR();
    }
    ReplaceReference(2, next);
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

void RefAnimPFTest::Override(Animatable* root) {
  auto* node = dynamic_cast<INode*>(root);
  if (!node || !IPFActionList::IsTest(node)) return;
  Object* object = GetBaseObject(node);
  IPFTest* test = object ? TestOf(object) : nullptr;
  if (!test) return;
  if (nextList) {
    Object* next = GetBaseObject(nextList);
    // Dropping the reference matters for the next step: a Modified record without a next event
    // clears the wire of the merged test.
    if (!next || next->ClassID() != PF_ACTION_LIST_CLASS_ID) DeleteReference(2);
  }
  ReplaceReference(1, node);
  if (TestFlag(Modified)) {
    if (nextList) test->SetNextActionList(nextList, node);
    else if (test->GetNextActionList(node)) test->ClearNextActionList(node);
  }
  // The base version leaves reference 2 as kept, where this class's SetAnim would read it from the
  // test again. ReadName comes last so that it sees the wiring just written.
  RefAnim::SetAnim(object);
  ReadName();
}

IOResult RefAnimPFTest::Save(ISave* isave) {
  IOResult res = SaveBaseChunksWrapped(isave);
  if (res != IO_OK) return res;
  isave->BeginChunk(kNextListNameChunk);
  res = isave->WriteWString(nextListName.data());
  isave->EndChunk();
  return res;
}

IOResult RefAnimPFTest::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    const USHORT id = iload->CurChunkID();
    if (id == kBaseChunksWrapper) {
      res = RefAnim::Load(iload);
    } else if (id == kNextListNameChunk) {
      wchar_t* text = nullptr;
      // The text is copied into the string before the chunk is closed, so no pointer into the
      // loader is kept.
      res = iload->ReadWStringChunk(&text);
      if (res == IO_OK) nextListName = MSTR(text ? text : L"");
    }
    if (res == IO_OK) res = iload->CloseChunk();
    if (res != IO_OK) break;
  }
  // Running out of chunks is the normal end of the loop and counts as success; other results are
  // passed on.
  return res == IO_END ? IO_OK : res;
}

ReferenceTarget* RefAnimPFTest::Clone(RemapDir& remap) {
  auto* copy = new RefAnimPFTest;
  BaseClone(this, copy, remap);
  if (nextList) {
    // The handle, not the pointer, goes to the later step: if the copy is deleted before that
    // runs, the lookup gives null and nothing is touched. An event that was not copied has no twin
    // and stays shared with the original.
    copy->ReplaceReference(2, nextList);
    // A local next event copied by the same operation (a duplicate copies
    // it) is the copy's: the copy's test goes on to that copy.
    const AnimHandle copyHandle = Animatable::GetHandleByAnim(copy);
    remap.AddPostPatchProc([copyHandle, &remap] {
      auto* clone = dynamic_cast<RefAnimPFTest*>(Animatable::GetAnimByHandle(copyHandle));
      ReferenceTarget* next = clone ? clone->nextList : nullptr;
      ReferenceTarget* twin = next ? remap.FindMapping(next) : nullptr;
      if (twin && twin != next) clone->ReplaceReference(2, twin);
    });
  }
  return copy;
}

MSTR& RefAnimPFTest::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_PF_TEST); }

ClassDesc2* GetRefAnimPFTestDesc() {
  static RefAnimPFTestClassDesc desc;
  return &desc;
}
