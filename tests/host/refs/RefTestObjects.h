// Small reference classes for the reference-system tests: an object with N
// slots that is both a maker and a target and records every message it gets,
// and a fixture that frees whatever a test left alive and checks that every
// link is mirrored on both sides.
#pragma once

#include "refs/ReferenceTarget.h"
#include "undo/Hold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

struct Received {
  RefMessage message;
  RefTargetHandle hTarget;
  PartID part;
};

class TestObj : public ReferenceTarget {
public:
  explicit TestObj(int slots = 0, SClass_ID sclass = REF_TARGET_CLASS_ID)
      : refs(static_cast<std::size_t>(slots), nullptr), sclass_(sclass) {}

  SClass_ID SuperClassID() override { return sclass_; }
  int NumRefs() override { return static_cast<int>(refs.size()); }
  RefTargetHandle GetReference(int i) override {
    return i >= 0 && i < NumRefs() ? refs[static_cast<std::size_t>(i)] : nullptr;
  }
  void SetReference(int i, RefTargetHandle target) override {
    if (i >= 0 && i < NumRefs()) refs[static_cast<std::size_t>(i)] = target;
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& part, RefMessage message,
                             BOOL) override {
    received.push_back({message, hTarget, part});
    if (onMessage) onMessage(message, hTarget, part);
    return answer;
  }
  BOOL IsRealDependency(ReferenceTarget* target) override { return weakTo.count(target) ? FALSE : TRUE; }
  BOOL CanTransferReference(int i) override { return noTransfer.count(i) ? FALSE : TRUE; }

  // Messages other than the bookkeeping notices REF_ADDED / REF_DELETED.
  std::vector<RefMessage> Messages() const {
    std::vector<RefMessage> out;
    for (const Received& r : received)
      if (r.message != REFMSG_REF_ADDED && r.message != REFMSG_REF_DELETED) out.push_back(r.message);
    return out;
  }

  std::vector<RefTargetHandle> refs;
  std::vector<Received> received;
  RefResult answer = REF_SUCCEED;
  std::set<ReferenceTarget*> weakTo;
  std::set<int> noTransfer;
  std::function<void(RefMessage, RefTargetHandle, PartID&)> onMessage;

private:
  SClass_ID sclass_;
};

class RefsTest : public ::testing::Test {
protected:
  TestObj* Make(int slots = 0, SClass_ID sclass = REF_TARGET_CLASS_ID) {
    auto* obj = new TestObj(slots, sclass);
    made_.push_back(Animatable::GetHandleByAnim(obj));
    return obj;
  }
  static bool Alive(Animatable* anim, AnimHandle handle) { return Animatable::GetAnimByHandle(handle) == anim; }
  static AnimHandle H(Animatable* anim) { return Animatable::GetHandleByAnim(anim); }

  // Every slot that holds a target is a dependent of it, and nothing else is.
  void ExpectLinksConsistent() {
    for (AnimHandle h : made_) {
      auto* obj = static_cast<TestObj*>(Animatable::GetAnimByHandle(h));
      if (!obj) continue;
      for (RefTargetHandle target : obj->refs) {
        if (!target) continue;
        ASSERT_NE(Animatable::GetAnimByHandle(H(target)), nullptr) << "slot holds a deleted target";
        auto deps = target->Dependents();
        EXPECT_EQ(std::count(deps.begin(), deps.end(), obj), 1);
      }
      for (ReferenceMaker* dep : obj->Dependents()) {
        if (std::find(made_.begin(), made_.end(), H(dep)) == made_.end()) continue; // an undo keeper
        auto* maker = static_cast<TestObj*>(dep);
        EXPECT_NE(std::find(maker->refs.begin(), maker->refs.end(), obj), maker->refs.end());
      }
    }
  }

  void TearDown() override {
    ExpectLinksConsistent();
    while (theHold.NestingLevel() > 0) theHold.Cancel();
    while (theHold.IsSuspended()) theHold.Resume();
    theHold.ClearUndoBuffer();
    while (!RefMsgsEnabled()) EnableRefMsgs();
    for (AnimHandle h : made_) {
      if (Animatable* anim = Animatable::GetAnimByHandle(h)) {
        anim->ClearAFlag(A_LOCK_TARGET);
        anim->DeleteThis();
      }
    }
  }

  std::vector<AnimHandle> made_;
};
