// A fixture over the process's scene: empty before and after each test, with
// the notifications the scene broadcasts recorded, and a few small classes a
// scene test needs (a record that references a node, a controller that keeps
// one fixed local transform).
#pragma once

#include "anim/Control.h"
#include "notify/Notify.h"
#include "objects/BoxObject.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "undo/Hold.h"

#include <gtest/gtest.h>

#include <vector>

// A maker with one slot that records the messages it gets, as a plug-in's
// record of a node would.
class NodeWatcher : public ReferenceMaker {
public:
  explicit NodeWatcher(ReferenceTarget* target) { ReplaceReference(0, target); }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? target_ : nullptr; }
  void SetReference(int i, RefTargetHandle t) override {
    if (i == 0) target_ = t;
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message, BOOL) override {
    messages.push_back(message);
    return REF_SUCCEED;
  }
  std::vector<RefMessage> messages;

private:
  RefTargetHandle target_ = nullptr;
};

// A transform controller holding one fixed local transform that nothing
// changes, and that keeps it when its node changes parents.
class FixedControl : public Control {
public:
  explicit FixedControl(const Matrix3& m) : m_(m) {}
  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  void Copy(Control*) override {}
  BOOL ChangeParents(TimeValue, const Matrix3&, const Matrix3&, const Matrix3&) override { return TRUE; }
  void GetValue(TimeValue, void* val, Interval&, GetSetMethod method) override {
    Matrix3& out = *static_cast<Matrix3*>(val);
    out = method == CTRL_RELATIVE ? m_ * out : m_;
  }
  void SetValue(TimeValue, void*, int, GetSetMethod) override {}
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }

private:
  Matrix3 m_;
};

struct Broadcast {
  int code;
  void* param;
};

class SceneTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  Interface* ip = GetCOREInterface();
  INode* Root() { return ip->GetRootNode(); }
  // A top-level node holding a new box, named name.
  INode* MakeNode(const MCHAR* name);
  // The codes broadcast since the test began (or since Clear).
  std::vector<int> Codes() const;

  static bool Alive(AnimHandle handle) { return Animatable::GetAnimByHandle(handle) != nullptr; }
  static AnimHandle H(Animatable* anim) { return Animatable::GetHandleByAnim(anim); }

  std::vector<Broadcast> broadcasts;

private:
  static void Record(void* param, NotifyInfo* info);
};

Matrix3 Offset(float x, float y, float z);
// Matrices equal to within float rounding, flags aside.
::testing::AssertionResult Near(const Matrix3& a, const Matrix3& b);
