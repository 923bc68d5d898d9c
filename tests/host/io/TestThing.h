// A small reference target for scene-file tests: a value, a label, any
// number of reference slots, per-slot weak and persist-weak switches, and a
// hook on the messages it hears.
// Its class is registered with the class directory; UnregisteredThing is the
// same object under a class nobody registered.
#pragma once

#include "refs/ReferenceTarget.h"

#include <functional>
#include <string>
#include <vector>

constexpr Class_ID TEST_THING_CLASS_ID{0x7E570001, 0x00000001};
constexpr Class_ID UNREGISTERED_THING_CLASS_ID{0x7E570001, 0x00000002};

class TestThing : public ReferenceTarget {
public:
  explicit TestThing(int value = 0, int numRefs = 0);
  ~TestThing() override;

  Class_ID ClassID() override { return TEST_THING_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;

  int NumRefs() override { return static_cast<int>(refs_.size()); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  // FALSE for a target held only in slots marked weak.
  BOOL IsRealDependency(ReferenceTarget* target) override;
  BOOL ShouldPersistWeakRef(RefTargetHandle target) override;
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message, BOOL) override {
    if (onMessage) onMessage(*this, hTarget, message);
    return answer;
  }

  // Chunk 0x10 holds 0x11 (value), 0x12 (label) and 0x13 (slot count).
  IOResult Save(ISave* isave) override;
  // Registers a post-load callback that notes whether the references were
  // already restored when it ran.
  IOResult Load(ILoad* iload) override;

  int value;
  std::wstring label;
  std::vector<bool> weak;        // per slot
  std::vector<bool> persistWeak; // per slot
  bool writeOutsideChunk = false; // a faulty Save
  // Not saved: what a message test hears and answers.
  std::function<void(TestThing& self, RefTargetHandle hTarget, RefMessage message)> onMessage;
  RefResult answer = REF_SUCCEED;
  int postLoadRuns = 0;
  bool refsSetAtPostLoad = false;
  // Whether the label's text as the load handed it out still read the label
  // when the post-load callback ran, after every other object was read.
  bool labelTextKeptUntilPostLoad = false;

  // TestThings alive right now, to catch leaks and double frees.
  static int live;

private:
  std::vector<ReferenceTarget*> refs_;
  const wchar_t* loadedLabel_ = nullptr;
};

class UnregisteredThing : public TestThing {
public:
  using TestThing::TestThing;
  Class_ID ClassID() override { return UNREGISTERED_THING_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
};
