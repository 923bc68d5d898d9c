// A configurable animatable for rule-table tests of the classifier and the
// path children: its superclass, Class_ID, copy permission, controller
// answers, interfaces, sub-animatables and references are set by the test.
#pragma once

#include "anim/Control.h"
#include "params/IParamBlock2.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// Plays back whatever a test has configured: chained setters fill flags and lists, and the
// overridden queries read them. Sub-animatables, blocks and references are held as raw pointers,
// so the test must keep them alive while the probe is in use. The type derives from Control, yet
// it answers as a controller only after AsController. Its value methods do nothing.
class Probe : public Control {
public:
  Probe(SClass_ID sc, Class_ID id) : sc_(sc), id_(id) {}

  // Setters, chainable.
  Probe& Uncopyable() { copyable_ = false; return *this; }
  Probe& AsController(bool replaceable = true) {
    controller_ = true;
    replaceable_ = replaceable;
    return *this;
  }
  // The two overloads fill separate lists, each read by the GetInterface overload of the same id
  // type.
  Probe& Answers(Interface_ID iid) { interfaces_.push_back(iid); return *this; }
  Probe& Answers(ULONG id) { numbered_.push_back(id); return *this; }
  Probe& Sub(Animatable* sub, std::wstring name) {
    subs_.emplace_back(sub, std::move(name));
    return *this;
  }
  // Sets the count and does not add to it: Refs(3) gives three slots, with new ones null until
  // SetReference fills them. The number must not be negative, as the cast would make it huge.
  Probe& Refs(int n) { refs_.resize(static_cast<std::size_t>(n), nullptr); return *this; }
  Probe& Block(IParamBlock2* block) { blocks_.push_back(block); return *this; }

  SClass_ID SuperClassID() override { return sc_; }
  Class_ID ClassID() override { return id_; }
  void GetClassName(MSTR& s, bool) override { s = L"Probe"; }
  BOOL CanCopyAnim() override { return copyable_ ? TRUE : FALSE; }
  void* GetInterface(ULONG id) override {
    // Decided by the controller flag alone, so listing I_CONTROL through Answers has no effect.
    if (id == I_CONTROL) return controller_ ? this : nullptr;
    return std::find(numbered_.begin(), numbered_.end(), id) != numbered_.end() ? this : nullptr;
  }
  // All listed interfaces share one plain answer object. That is enough to test for presence, but
  // the result must not be cast to a real interface and called.
  BaseInterface* GetInterface(Interface_ID id) override {
    return std::find(interfaces_.begin(), interfaces_.end(), id) != interfaces_.end() ? &answer_ : nullptr;
  }
  BOOL IsReplaceable() override { return replaceable_ ? TRUE : FALSE; }

  int NumSubs() override { return static_cast<int>(subs_.size()); }
  Animatable* SubAnim(int i) override { return i >= 0 && i < NumSubs() ? subs_[Index(i)].first : nullptr; }
  MSTR SubAnimName(int i, bool) override { return i >= 0 && i < NumSubs() ? MSTR(subs_[Index(i)].second) : MSTR(); }
  int NumParamBlocks() override { return static_cast<int>(blocks_.size()); }
  IParamBlock2* GetParamBlock(int i) override {
    return i >= 0 && i < NumParamBlocks() ? blocks_[Index(i)] : nullptr;
  }

  int NumRefs() override { return static_cast<int>(refs_.size()); }
  RefTargetHandle GetReference(int i) override { return i >= 0 && i < NumRefs() ? refs_[Index(i)] : nullptr; }
  void SetReference(int i, RefTargetHandle t) override {
    if (i >= 0 && i < NumRefs()) refs_[Index(i)] = t;
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  // The test owns its probes: dropping the last reference frees none.
  BOOL CanAutoDelete() override { return FALSE; }

  void Copy(Control*) override {}
  void GetValue(TimeValue, void*, Interval&, GetSetMethod) override {}
  void SetValue(TimeValue, void*, int, GetSetMethod) override {}

private:
  // Callers check the range first, since a negative index would become a very large one here.
  static std::size_t Index(int i) { return static_cast<std::size_t>(i); }

  SClass_ID sc_;
  Class_ID id_;
  bool copyable_ = true;
  bool controller_ = false;
  bool replaceable_ = true;
  std::vector<Interface_ID> interfaces_;
  std::vector<ULONG> numbered_;
  std::vector<std::pair<Animatable*, std::wstring>> subs_;
  std::vector<RefTargetHandle> refs_;
  std::vector<IParamBlock2*> blocks_;
  BaseInterface answer_;
};
