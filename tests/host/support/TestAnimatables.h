// Animatables whose identity and shape a test sets row by row: superclass,
// Class_ID, class name, copy permission, whether it is a reference target,
// references, sub-animatables, parameter blocks and interface answers. Tests
// of the host and of the plug-in build the classes a rule table names with
// them (a controller of some class, a modifier with two sub-animatables, a
// helper that answers an interface) without a class of each kind.
//
// Every setter answers the object, so a row reads as one expression:
//   TestAnim a; a.SetSuperClass(0x9003).SetClass(Class_ID(0x2012, 0)).SetRef(0, &b);
// References are real (ReplaceReference): the referenced targets get this
// object as a dependent and are deleted with it when nothing else holds
// them. Each object records the reference messages it receives.
#pragma once

#include "anim/Control.h"
#include "objects/HelperObject.h"
#include "objects/Modifier.h"
#include "params/IParamBlock2.h"

#include <map>
#include <vector>

// Test classes take Class_IDs from (0x48537401, n).
constexpr Class_ID TEST_ANIM_CLASS_ID{0x48537401, 0x00000001};

template <class Base>
class Configurable : public Base {
public:
  Configurable& SetSuperClass(SClass_ID sclass) {
    sclass_ = sclass;
    return *this;
  }
  Configurable& SetClass(const Class_ID& cid) {
    cid_ = cid;
    return *this;
  }
  Configurable& SetClassName(const MCHAR* name) {
    className_ = name;
    return *this;
  }
  Configurable& SetCopyPermission(BOOL canCopy) {
    canCopy_ = canCopy;
    return *this;
  }
  Configurable& SetIsRefTarget(BOOL isTarget) {
    isRefTarget_ = isTarget;
    return *this;
  }
  // Reference slots grow to hold i; the target may be null.
  Configurable& SetNumRefs(int n) {
    if (n > static_cast<int>(refs_.size())) refs_.resize(static_cast<std::size_t>(n), nullptr);
    return *this;
  }
  Configurable& SetRef(int i, ReferenceTarget* target) {
    SetNumRefs(i + 1);
    this->ReplaceReference(i, target);
    return *this;
  }
  // A sub-animatable that is reference ref, named name.
  Configurable& AddSubRef(const MCHAR* name, int ref) {
    subs_.push_back(Sub{name, ref, nullptr});
    return *this;
  }
  // A sub-animatable held by plain pointer (no reference), which may be null.
  Configurable& AddSubPlain(const MCHAR* name, Animatable* anim) {
    subs_.push_back(Sub{name, -1, anim});
    return *this;
  }
  Configurable& SetCanDeleteSub(int i, BOOL can) {
    canDelete_[i] = can;
    return *this;
  }
  // Parameter block i (in the order added) is reference ref.
  Configurable& AddParamBlockRef(int ref) {
    blockRefs_.push_back(ref);
    return *this;
  }
  Configurable& Answer(const Interface_ID& id, BaseInterface* bi) {
    interfaces_[id] = bi;
    return *this;
  }
  Configurable& Answer(ULONG id, void* p) {
    numbered_[id] = p;
    return *this;
  }

  // The reference messages received, in order.
  std::vector<RefMessage> messages;

  SClass_ID SuperClassID() override { return sclass_ ? sclass_ : Base::SuperClassID(); }
  Class_ID ClassID() override { return cid_; }
  void GetClassName(MSTR& s, bool /*localized*/ = true) override { s = className_; }
  BOOL CanCopyAnim() override { return canCopy_; }
  BOOL IsRefTarget() override { return isRefTarget_; }

  int NumRefs() override { return static_cast<int>(refs_.size()); }
  RefTargetHandle GetReference(int i) override {
    return i >= 0 && i < NumRefs() ? refs_[static_cast<std::size_t>(i)] : nullptr;
  }
  void SetReference(int i, RefTargetHandle target) override {
    if (i >= 0 && i < NumRefs()) refs_[static_cast<std::size_t>(i)] = target;
  }

  int NumSubs() override { return static_cast<int>(subs_.size()); }
  Animatable* SubAnim(int i) override {
    if (i < 0 || i >= NumSubs()) return nullptr;
    const Sub& s = subs_[static_cast<std::size_t>(i)];
    return s.ref >= 0 ? GetReference(s.ref) : s.plain;
  }
  MSTR SubAnimName(int i, bool /*localized*/ = true) override {
    return i >= 0 && i < NumSubs() ? subs_[static_cast<std::size_t>(i)].name : MSTR();
  }
  int SubNumToRefNum(int i) override { return i >= 0 && i < NumSubs() ? subs_[static_cast<std::size_t>(i)].ref : -1; }
  BOOL CanDeleteSubAnim(int i) override {
    auto it = canDelete_.find(i);
    return it != canDelete_.end() ? it->second : FALSE;
  }

  int NumParamBlocks() override { return static_cast<int>(blockRefs_.size()); }
  IParamBlock2* GetParamBlock(int i) override {
    if (i < 0 || i >= NumParamBlocks()) return nullptr;
    return dynamic_cast<IParamBlock2*>(GetReference(blockRefs_[static_cast<std::size_t>(i)]));
  }
  IParamBlock2* GetParamBlockByID(short id) override {
    for (int i = 0; i < NumParamBlocks(); ++i)
      if (IParamBlock2* pb = GetParamBlock(i); pb && pb->ID() == id) return pb;
    return nullptr;
  }

  void* GetInterface(ULONG id) override {
    auto it = numbered_.find(id);
    return it != numbered_.end() ? it->second : Base::GetInterface(id);
  }
  BaseInterface* GetInterface(Interface_ID id) override {
    auto it = interfaces_.find(id);
    return it != interfaces_.end() ? it->second : Base::GetInterface(id);
  }

  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message, BOOL) override {
    messages.push_back(message);
    return REF_SUCCEED;
  }

private:
  struct Sub {
    MSTR name;
    int ref;
    Animatable* plain;
  };

  SClass_ID sclass_ = 0;
  Class_ID cid_ = TEST_ANIM_CLASS_ID;
  MSTR className_ = L"Test";
  BOOL canCopy_ = TRUE;
  BOOL isRefTarget_ = TRUE;
  std::vector<ReferenceTarget*> refs_;
  std::vector<Sub> subs_;
  std::map<int, BOOL> canDelete_;
  std::vector<int> blockRefs_;
  std::map<Interface_ID, BaseInterface*> interfaces_;
  std::map<ULONG, void*> numbered_;
};

// A reference target of any superclass (REF_TARGET_CLASS_ID until set).
class TestAnim : public Configurable<ReferenceTarget> {};

// A controller (CTRL_FLOAT_CLASS_ID until set) holding one float. As a
// transform controller (superclass CTRL_MATRIX3_CLASS_ID) it gives the
// identity local transform. Replaceability and the leaf and keyable answers
// are settable.
class TestControl : public Configurable<Control> {
public:
  TestControl() { SetSuperClass(CTRL_FLOAT_CLASS_ID); }
  TestControl& SetReplaceable(BOOL r) {
    replaceable_ = r;
    return *this;
  }
  TestControl& SetLeaf(BOOL leaf) {
    leaf_ = leaf;
    return *this;
  }
  TestControl& SetKeyable(int keyable) {
    keyable_ = keyable;
    return *this;
  }

  float value = 0.0f;

  BOOL IsReplaceable() override { return replaceable_; }
  BOOL IsLeaf() override { return leaf_; }
  int IsKeyable() override { return keyable_; }
  void Copy(Control* from) override;
  void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
  void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) override;

private:
  BOOL replaceable_ = TRUE;
  BOOL leaf_ = TRUE;
  int keyable_ = 1;
};

// An object (a helper until the superclass is set) that a node can hold.
class TestObject : public Configurable<HelperObject> {
public:
  ObjectState Eval(TimeValue) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"TestObject"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
};

// Local data that says which object it was made for.
class TestLocalModData : public LocalModData {
public:
  explicit TestLocalModData(int v) : value(v) {}
  LocalModData* Clone() override { return new TestLocalModData(value); }
  int value;
};

constexpr Class_ID TEST_MODIFIER_CLASS_ID{0x48537401, 0x00000002};

// An object-space modifier (world-space when the superclass is set to
// WSM_CLASS_ID) that keeps TestLocalModData in scene files. Its class
// "TestModifier" (TEST_MODIFIER_CLASS_ID, OSM_CLASS_ID) is registered, so
// stacks holding one can be saved and read back.
class TestModifier : public Configurable<OSModifier> {
public:
  TestModifier() {
    SetClassName(L"TestModifier");
    SetClass(TEST_MODIFIER_CLASS_ID);
  }
  IOResult SaveLocalData(ISave* isave, LocalModData* ld) override;
  IOResult LoadLocalData(ILoad* iload, LocalModData** pld) override;
};
