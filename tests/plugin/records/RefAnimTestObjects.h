// Small scene objects for the RefAnim tests: a configurable animatable whose
// references are its sub-animatables, an owner record that answers the calls
// a RefAnim makes of its owner, and a helper with a local-dependency stamp.
#pragma once

#include "anim/Control.h"
#include "helper/KelvaronsHelper.h"
#include "records/RefAnim.h"
#include "records/RefAnimOwner.h"
#include "refs/ReferenceTarget.h"

#include <string>
#include <utility>
#include <vector>

// An animatable of any SuperClassID and Class_ID. Reference i is
// sub-animatable i, named by names[i]; every slot may take a controller and
// be deleted. Changes sent with Changed() reach the dependents as a host
// object's would.
class TestAnim : public ReferenceTarget {
public:
  // refs_ is sized from the member names_, not from the parameter, which has been moved from by
  // then. This relies on names_ being declared before refs_.
  TestAnim(SClass_ID sc, Class_ID id, std::vector<std::wstring> names = {})
      : sc_(sc), id_(id), names_(std::move(names)), refs_(names_.size(), nullptr) {}

  SClass_ID SuperClassID() override { return sc_; }
  Class_ID ClassID() override { return id_; }
  void GetClassName(MSTR& s, bool) override { s = L"TestAnim"; }
  BOOL CanCopyAnim() override { return copyable; }

  int NumRefs() override { return static_cast<int>(refs_.size()); }
  RefTargetHandle GetReference(int i) override {
    return i >= 0 && i < NumRefs() ? refs_[static_cast<std::size_t>(i)] : nullptr;
  }
  // An index out of range is ignored, and the number of slots stays as the constructor set it.
  void SetReference(int i, RefTargetHandle t) override {
    if (i >= 0 && i < NumRefs()) refs_[static_cast<std::size_t>(i)] = t;
  }
  int NumSubs() override { return NumRefs(); }
  Animatable* SubAnim(int i) override { return GetReference(i); }
  MSTR SubAnimName(int i, bool) override {
    return i >= 0 && i < NumRefs() ? MSTR(names_[static_cast<std::size_t>(i)]) : MSTR();
  }
  // The mapping is the identity because SubAnim and GetReference use the same slots.
  int SubNumToRefNum(int i) override { return i; }
  BOOL CanAssignController(int) override { return TRUE; }
  BOOL CanDeleteSubAnim(int) override { return TRUE; }
  // Nothing here shrinks refs_, so the sub-animatables after the deleted one keep their numbers
  // and names.
  void DeleteSubAnim(int i) override { DeleteReference(i); }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message, BOOL) override {
    heard.push_back(message);
    return REF_SUCCEED;
  }
  // copyable is set by hand because the constructor does not take it, while heard starts empty in
  // the copy. References are cloned through remap and set with ReplaceReference, so the copy is
  // registered as their dependent instead of just storing pointers.
  ReferenceTarget* Clone(RemapDir& remap) override {
    auto* copy = new TestAnim(sc_, id_, names_);
    copy->copyable = copyable;
    for (int i = 0; i < NumRefs(); ++i) copy->ReplaceReference(i, remap.CloneRef(GetReference(i)));
    return copy;
  }

  // Tells the dependents of a change of the given part.
  void Changed(PartID part = 0) { NotifyDependents(FOREVER, part, REFMSG_CHANGE); }

  // The answer of CanCopyAnim, public so that a test can change it.
  BOOL copyable = TRUE;
  // Messages in order of arrival, repeats included. Nothing in the class clears the list.
  std::vector<RefMessage> heard;

private:
  SClass_ID sc_;
  Class_ID id_;
  std::vector<std::wstring> names_;
  std::vector<RefTargetHandle> refs_;
};

// A float controller with one value.
class TestFloatControl : public Control {
public:
  explicit TestFloatControl(float v = 0.0f, Class_ID id = Class_ID(0x7E570001, 0)) : value(v), id_(id) {}
  SClass_ID SuperClassID() override { return CTRL_FLOAT_CLASS_ID; }
  Class_ID ClassID() override { return id_; }
  // Takes over only the value, not the class id or replaceable. A source of another type, or null,
  // changes nothing.
  void Copy(Control* from) override {
    if (auto* f = dynamic_cast<TestFloatControl*>(from)) value = f->value;
  }
  // val must point to a float. The value is the same at every time, and the validity interval is
  // left as the caller passed it.
  void GetValue(TimeValue, void* val, Interval&, GetSetMethod) override { *static_cast<float*>(val) = value; }
  // The value is stored as given, whatever the time or the GetSetMethod.
  void SetValue(TimeValue, void* val, int, GetSetMethod) override { value = *static_cast<float*>(val); }
  BOOL IsReplaceable() override { return replaceable; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  // There are no references to clone, so remap is not needed. The class id goes through the
  // constructor, and replaceable has to be copied separately.
  ReferenceTarget* Clone(RemapDir&) override {
    auto* copy = new TestFloatControl(value, id_);
    copy->replaceable = replaceable;
    return copy;
  }

  float value;
  BOOL replaceable = TRUE;

private:
  Class_ID id_;
};

// A helper of a reference, as records see it.
class TestHelper : public KelvaronsHelper {
public:
  // Logs the call and creates no RefNode, so callers get null. A null name is stored as an empty
  // string, since a std::wstring cannot be built from a null pointer.
  RefNode* AddNodeToReference(INode* node, const MCHAR* name) override {
    added.emplace_back(node, name ? name : L"");
    return nullptr;
  }
  void RemoveNameToDelete(const MCHAR* name) override { namesKept.emplace_back(name ? name : L""); }
  // Keeps the bare pointer without owning the record. A record registered twice appears twice.
  void RegisterRefAnim(RefAnim* record) override { registered.push_back(record); }
  int GetLocDepStamp() override { return stamp; }

  // Returned by GetLocDepStamp and changed by nothing in this class, so a test moves it by hand.
  int stamp = 1;
  std::vector<std::pair<INode*, std::wstring>> added;
  std::vector<std::wstring> namesKept;
  std::vector<RefAnim*> registered;
};

// An owner record: reference 0 its target (the root of the records' paths),
// references 1.. its records. It sets the records' owner as RefBase does.
class TestOwner : public ReferenceTarget, public RefAnimOwner {
public:
  TestOwner() = default;
  // Runs before the members are destroyed, while SetReference can still clear the owner of a
  // record that is taken out.
  ~TestOwner() override { DeleteAllRefsFromMe(); }

  SClass_ID SuperClassID() override { return REFRECORD_SUPER_CLASS_ID; }
  Class_ID ClassID() override { return Class_ID(0x7E570100, 0); }
  int NumRefs() override { return 1 + static_cast<int>(records_.size()); }
  RefTargetHandle GetReference(int i) override {
    if (i == 0) return target_;
    // Reference numbers are one ahead of the vector, so reference 3 is records_[2].
    return i > 0 && i < NumRefs() ? records_[static_cast<std::size_t>(i - 1)] : nullptr;
  }
  void SetReference(int i, RefTargetHandle t) override {
    if (i == 0) {
      target_ = t;
      return;
    }
    if (i < 1 || i >= NumRefs()) return;
    RefAnim*& slot = records_[static_cast<std::size_t>(i - 1)];
    // The old record loses its owner before the new one gets it. In this order, setting the same
    // record again still ends with this owner. A target that is not a RefAnim leaves the slot
    // null.
    if (slot) slot->SetOwner(nullptr);
    slot = dynamic_cast<RefAnim*>(t);
    if (slot) slot->SetOwner(this);
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override { return REF_STOP; }

  void SetTarget(ReferenceTarget* target) { ReplaceReference(0, target); }
  // Makes record one of this owner's references.
  RefAnim* Add(RefAnim* record) {
    // The empty slot must exist first, because SetReference ignores an index past the end. With
    // two records NumRefs() is 3; after the push it is 4, and the new record goes in as reference
    // 3.
    records_.push_back(nullptr);
    ReplaceReference(NumRefs() - 1, record);
    return record;
  }
  // Counts records from 0, unlike GetReference, and does not check the range.
  RefAnim* Record(int i) { return records_[static_cast<std::size_t>(i)]; }

  Animatable* GetRootAnim() override { return target_; }
  KelvaronsHelper* GetOwningHelper() override { return helper; }
  BOOL IsPersistReference() override { return persist; }
  // Only notes the arguments and deletes no record, so a test can check what was asked for and the
  // records stay in place.
  void DeleteRefAnimsUnderPath(const PathNames& names, const PathNumbers& numbers, RefAnim* except) override {
    deleted.push_back({names, numbers, except});
  }
  // Logged in the same way, and no record is added.
  void AddRefAnimForPath(Animatable* anim, const PathNames& names, const PathNumbers& numbers) override {
    addedForPath.push_back({anim, names, numbers});
  }
  // This call and the two after it leave no trace, so a test cannot tell from the owner whether
  // they were made.
  void AddSubAnimRefAnims(Animatable*, Animatable*, const PathNames&, const PathNumbers&, BOOL, BOOL) override {}
  void RebuildSubAnimTree() override {}
  void MarkDirty() override {}

  struct DeleteCall {
    PathNames names;
    PathNumbers numbers;
    RefAnim* except;
  };
  struct AddCall {
    Animatable* anim;
    PathNames names;
    PathNumbers numbers;
  };

  // Null until a test sets it, and not deleted by the owner.
  KelvaronsHelper* helper = nullptr;
  BOOL persist = FALSE;
  std::vector<DeleteCall> deleted;
  std::vector<AddCall> addedForPath;

private:
  ReferenceTarget* target_ = nullptr;
  std::vector<RefAnim*> records_;
};

// Keeps the order and also empty names, so positions in the path match the list.
inline PathNames PathOf(std::initializer_list<const wchar_t*> names) {
  PathNames tab;
  for (const wchar_t* n : names) tab.Append(WStr(n));
  return tab;
}

// The parentheses of the call shield the commas in the braces, so a list such as {4, 3} can stand
// inside an EXPECT_EQ as one argument.
inline PathNumbers NumbersOf(std::initializer_list<int> numbers) { return PathNumbers(numbers); }
