/*
 * Evaluates an ordered stack of controllers as one, and handles its class registration, undo,
 * clipboard, cloning and storage. Reads go through the template's GetValue, which folds in the
 * entries' weighted values; writes go through SetValue, which changes just the active entry.
 * InsertEntry and DeleteItem keep four things in step: the entry vector, the reference slots, the
 * weights table and the active index. The undo records replay the vector part of those edits
 * through the Raw methods and then notify.
 */
#include "ListControl.h"

#include "NoticeRestore.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "params/IParamBlock2.h"
#include "plugins/ClassDirectory.h"
#include "scene/Interface.h"
#include "undo/Hold.h"

#include <algorithm>

namespace {

constexpr USHORT kHeadChunk = 0x0100;
constexpr USHORT kNameChunk = 0x0110;
constexpr ParamID kWeightsParam = 0;

// Undo records keep a handle rather than a pointer because the list may be gone by the time they
// run; a handle that no longer leads to a list gives null, and the record then does nothing.
ListControlBase* LiveList(AnimHandle h) { return dynamic_cast<ListControlBase*>(Animatable::GetAnimByHandle(h)); }

// An entry added (insert) or removed at `at`, with the active entry before
// and after.
class ListSpliceRestore : public RestoreObj {
public:
  ListSpliceRestore(ListControlBase* list, int at, bool insert, MSTR name, int activeBefore, int activeAfter)
      : list_(Animatable::GetHandleByAnim(list)), at_(at), insert_(insert), name_(std::move(name)),
        before_(activeBefore), after_(activeAfter) {}
  void Restore(int /*isUndo*/) override { Apply(!insert_, before_); }
  void Redo() override { Apply(insert_, after_); }
  MSTR Description() override { return MSTR(L"List entry"); }

private:
  // Replays only the slot, its name and the active index. An entry put back here has no controller
  // yet: the reference change is undone or redone separately, and it needs the slot to exist
  // first.
  void Apply(bool insert, int active) {
    ListControlBase* list = LiveList(list_);
    if (!list) return;
    if (insert) list->RawInsert(at_, name_, active);
    else list->RawRemove(at_, active);
    list->TellStructure();
  }
  AnimHandle list_;
  int at_;
  bool insert_;
  MSTR name_;
  int before_;
  int after_;
};

class ListNameRestore : public RestoreObj {
public:
  ListNameRestore(ListControlBase* list, int index, MSTR before, MSTR after)
      : list_(Animatable::GetHandleByAnim(list)), index_(index), before_(std::move(before)), after_(std::move(after)) {}
  void Restore(int /*isUndo*/) override { Apply(before_); }
  void Redo() override { Apply(after_); }
  MSTR Description() override { return MSTR(L"List entry name"); }

private:
  void Apply(const MSTR& name) {
    if (ListControlBase* list = LiveList(list_)) {
      list->RawName(index_, name);
      list->TellStructure();
    }
  }
  AnimHandle list_;
  int index_;
  MSTR before_;
  MSTR after_;
};

class ListActiveRestore : public RestoreObj {
public:
  ListActiveRestore(ListControlBase* list, int before, int after)
      : list_(Animatable::GetHandleByAnim(list)), before_(before), after_(after) {}
  void Restore(int /*isUndo*/) override { Apply(before_); }
  void Redo() override { Apply(after_); }
  MSTR Description() override { return MSTR(L"List active entry"); }

private:
  void Apply(int active) {
    if (ListControlBase* list = LiveList(list_)) {
      list->RawActive(active);
      list->TellActive();
    }
  }
  AnimHandle list_;
  int before_;
  int after_;
};

// The process's list clipboard: CutItem keeps the entry here (as a real
// reference, so the controller stays alive) until the next cut.
class ListClipboard : public ReferenceMaker {
public:
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? ctrl_ : nullptr; }
  void SetReference(int i, RefTargetHandle rtarg) override {
    if (i == 0) ctrl_ = rtarg;
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  Control* Held() { return ctrl_ ? static_cast<Control*>(ctrl_->GetInterface(I_CONTROL)) : nullptr; }

  MSTR name;
  float weight = 1.0f;

private:
  ReferenceTarget* ctrl_ = nullptr;
};

ListClipboard& Clipboard() {
  // Never freed: entries may be cut until the process ends.
  static ListClipboard* clip = new ListClipboard();
  return *clip;
}

class ListControlClassDesc : public ClassDesc2 {
public:
  using Factory = ListControlBase* (*)(bool withWeights);
  ListControlClassDesc(const ListControlKind& kind, Factory make) : kind_(kind), make_(make) {}
  int IsPublic() override { return 1; }
  void* Create(BOOL loading) override { return static_cast<Animatable*>(make_(!loading)); }
  const MCHAR* ClassName() override { return kind_.name; }
  const MCHAR* NonLocalizedClassName() override { return kind_.name; }
  const MCHAR* InternalName() override { return kind_.name; }
  SClass_ID SuperClassID() override { return kind_.superClassId; }
  Class_ID ClassID() override { return kind_.classId; }
  const MCHAR* Category() override { return L"Host"; }
  const ListControlKind& Kind() const { return kind_; }

private:
  const ListControlKind& kind_;
  Factory make_;
};

template <class Traits>
ListControlBase* MakeList(const ListControlKind& kind, bool withWeights) {
  return new ListControl<Traits>(kind, withWeights);
}

// Point3 and position lists share one value type and differ only in their kind. This array must
// stay above the weight descriptors and kRegistered, since objects in one source file are
// initialised in the order they are defined.
ListControlClassDesc theDescs[] = {
    {FLOAT_LIST_KIND, [](bool w) { return MakeList<FloatKeyTraits>(FLOAT_LIST_KIND, w); }},
    {POINT3_LIST_KIND, [](bool w) { return MakeList<Point3KeyTraits>(POINT3_LIST_KIND, w); }},
    {POSITION_LIST_KIND, [](bool w) { return MakeList<Point3KeyTraits>(POSITION_LIST_KIND, w); }},
    {ROTATION_LIST_KIND, [](bool w) { return MakeList<RotationKeyTraits>(ROTATION_LIST_KIND, w); }},
    {SCALE_LIST_KIND, [](bool w) { return MakeList<ScaleKeyTraits>(SCALE_LIST_KIND, w); }},
};

// The weights block of each list class: plain weights, one per entry.
ParamDef WeightsParam() { return ParamDef(kWeightsParam, L"weights", TYPE_FLOAT_TAB).Default(1.0f); }
ParamBlockDesc2 theWeightDescs[] = {
    {0, L"weights", 0, &theDescs[0], 0, 0, {WeightsParam()}},
    {0, L"weights", 0, &theDescs[1], 0, 0, {WeightsParam()}},
    {0, L"weights", 0, &theDescs[2], 0, 0, {WeightsParam()}},
    {0, L"weights", 0, &theDescs[3], 0, 0, {WeightsParam()}},
    {0, L"weights", 0, &theDescs[4], 0, 0, {WeightsParam()}},
};

// Matches the kind by address, so a copy of one of the shared constants would find nothing and
// yield null. The index found is then used in theWeightDescs, so both arrays must keep the same
// order and length.
ParamBlockDesc2* WeightsDescOf(const ListControlKind& kind) {
  for (std::size_t i = 0; i < std::size(theDescs); ++i)
    if (&theDescs[i].Kind() == &kind) return &theWeightDescs[i];
  return nullptr;
}

[[maybe_unused]] const bool kRegistered = [] {
  bool all = true;
  for (auto& desc : theDescs) {
    std::wstring whyNot;
    all = GetClassDirectory().AddClass(&desc, whyNot) && all;
  }
  return all;
}();

} // namespace

ListControlBase::ListControlBase(const ListControlKind& kind, bool withWeights) : kind_(&kind) {
  // With no entries yet, the weights block's slot is reference 0. It moves up by one with each
  // entry added, because slot numbers are worked out from the current count.
  if (withWeights) ReplaceReference(0, CreateParameterBlock2(WeightsDescOf(kind), this));
}

ListControlBase::~ListControlBase() = default;

void ListControlBase::GetClassName(MSTR& s, bool /*localized*/) { s = kind_->name; }

BaseInterface* ListControlBase::GetInterface(Interface_ID id) {
  if (id == LIST_CONTROL_INTERFACE) return static_cast<IListControl*>(this);
  return Control::GetInterface(id);
}

void ListControlBase::SetActive(int index) {
  if (index < 0 || index >= GetListCount() || index == active_) return;
  if (theHold.Holding()) theHold.Put(new ListActiveRestore(this, active_, index));
  active_ = index;
  TellActive();
}

MSTR ListControlBase::GetName(int index) {
  if (index < 0 || index >= GetListCount()) return MSTR();
  return entries_[static_cast<std::size_t>(index)].name;
}

void ListControlBase::SetName(int index, const MSTR& name) {
  if (index < 0 || index >= GetListCount()) return;
  Entry& e = entries_[static_cast<std::size_t>(index)];
  if (e.name == name) return;
  if (theHold.Holding()) theHold.Put(new ListNameRestore(this, index, e.name, name));
  e.name = name;
  NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE);
}

Control* ListControlBase::GetSubCtrl(int index) {
  if (index < 0 || index >= GetListCount()) return nullptr;
  ReferenceTarget* c = entries_[static_cast<std::size_t>(index)].ctrl;
  return c ? static_cast<Control*>(c->GetInterface(I_CONTROL)) : nullptr;
}

void ListControlBase::RawRemove(int at, int active) {
  if (at < 0 || at >= GetListCount()) return;
  // An entry leaves with its reference emptied first; should one still be
  // there, the reference goes the proper way.
  if (entries_[static_cast<std::size_t>(at)].ctrl) ReplaceReference(at, nullptr);
  entries_.erase(entries_.begin() + at);
  active_ = active;
}

void ListControlBase::RawInsert(int at, const MSTR& name, int active) {
  at = std::clamp(at, 0, GetListCount());
  entries_.insert(entries_.begin() + at, Entry{name, nullptr});
  active_ = active;
}

void ListControlBase::RawName(int index, const MSTR& name) {
  if (index >= 0 && index < GetListCount()) entries_[static_cast<std::size_t>(index)].name = name;
}

void ListControlBase::TellStructure() {
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

void ListControlBase::TellActive() { NotifyDependents(FOREVER, 0, REFMSG_CHANGE); }

void ListControlBase::InsertEntry(int index, Control* c, const MSTR& name, float weight) {
  const int n = GetListCount();
  index = std::clamp(index, 0, n);
  // The same entry stays active though its index may shift. With active_ at 1, inserting at 0 or 1
  // gives 2, while inserting at 2 leaves 1. The first entry of an empty list becomes active.
  const int active = n == 0 ? 0 : (active_ >= index ? active_ + 1 : active_);
  // The entry first, then its reference, then its weight: undo takes them
  // back in the opposite order.
  if (theHold.Holding()) theHold.Put(new ListSpliceRestore(this, index, true, name, active_, active));
  // When appending to n entries, reference n still means the weights block until RawInsert has
  // grown the vector; setting the reference first would overwrite that block.
  RawInsert(index, name, active);
  ReplaceReference(index, c);
  if (weights_) {
    weights_->SetCount(kWeightsParam, n + 1);
    // Runs from the top down so that no weight is overwritten before it has moved. With n = 3 and
    // index = 1, weight 2 goes to slot 3, then weight 1 to slot 2, which frees slot 1 for the new
    // one.
    for (int k = n; k > index; --k)
      weights_->SetValue(kWeightsParam, 0, weights_->GetFloat(kWeightsParam, 0, k - 1), k);
    weights_->SetValue(kWeightsParam, 0, weight, index);
  }
  TellStructure();
}

int ListControlBase::AppendItem(Control* c, const MSTR& name) {
  if (!Fits(c)) return -1;
  InsertEntry(GetListCount(), c, name, 1.0f);
  return GetListCount() - 1;
}

void ListControlBase::DeleteItem(int index) {
  const int n = GetListCount();
  if (index < 0 || index >= n) return;
  // An active entry behind the removed one moves down by one; the clamp handles removing the last
  // entry while it is active. With n = 3 and both indices at 2, active is clamped to 1, the new
  // last index. Removing the sole entry gives 0.
  int active = active_ > index ? active_ - 1 : active_;
  active = std::clamp(active, 0, std::max(n - 2, 0));
  ReplaceReference(index, nullptr);
  if (theHold.Holding())
    theHold.Put(new ListSpliceRestore(this, index, false, entries_[static_cast<std::size_t>(index)].name, active_,
                                      active));
  RawRemove(index, active);
  if (weights_) weights_->Delete(kWeightsParam, index, 1);
  TellStructure();
}

void ListControlBase::CutItem(int index) {
  Control* c = GetSubCtrl(index);
  if (!c) return;
  ListClipboard& clip = Clipboard();
  // The clipboard takes its reference before DeleteItem drops the list's, so the controller is not
  // left without a holder. Name and weight must also be read while the entry still exists.
  clip.ReplaceReference(0, c);
  clip.name = GetName(index);
  clip.weight = GetWeight(index, GetCOREInterface()->GetTime());
  DeleteItem(index);
}

void ListControlBase::PasteItem(int index) {
  ListClipboard& clip = Clipboard();
  Control* c = clip.Held();
  // An empty clipboard gives null, which Fits rejects. The held controller itself goes in, not a
  // clone, and stays on the clipboard, so pasting twice makes two entries that share one
  // controller.
  if (!Fits(c)) return;
  InsertEntry(index, c, clip.name, clip.weight);
}

float ListControlBase::GetWeight(int index, TimeValue t) {
  if (!weights_ || index < 0 || index >= GetListCount()) return 0.0f;
  return weights_->GetFloat(kWeightsParam, t, index);
}

void ListControlBase::SetWeight(int index, TimeValue t, float weight) {
  if (weights_ && index >= 0 && index < GetListCount()) weights_->SetValue(kWeightsParam, t, weight, index);
}

void ListControlBase::Copy(Control* from) {
  if (Fits(from) && GetListCount() == 0) AppendItem(from, MSTR());
}

Animatable* ListControlBase::SubAnim(int i) {
  const int n = GetListCount();
  if (i >= 0 && i < n) return entries_[static_cast<std::size_t>(i)].ctrl;
  return i == n + 1 ? weights_ : nullptr;
}

MSTR ListControlBase::SubAnimName(int i, bool /*localized*/) {
  const int n = GetListCount();
  if (i >= 0 && i < n) {
    const Entry& e = entries_[static_cast<std::size_t>(i)];
    if (!e.name.isNull() || !e.ctrl) return e.name;
    MSTR className;
    e.ctrl->GetClassName(className);
    return className;
  }
  if (i == n) return MSTR(L"Available");
  return i == n + 1 ? MSTR(L"Weights") : MSTR();
}

// With n = 3, sub-animatables 0 to 2 are references 0 to 2, number 3 is the empty slot and gives
// -1, and number 4 is the weights block at reference 3.
int ListControlBase::SubNumToRefNum(int subNum) {
  const int n = GetListCount();
  if (subNum >= 0 && subNum < n) return subNum;
  return subNum == n + 1 ? n : -1;
}

BOOL ListControlBase::AssignController(Animatable* control, int subAnim) {
  Control* c = control ? static_cast<Control*>(control->GetInterface(I_CONTROL)) : nullptr;
  if (!Fits(c) || subAnim < 0 || subAnim > GetListCount()) return FALSE;
  if (subAnim == GetListCount()) return AppendItem(c, MSTR()) >= 0;
  if (entries_[static_cast<std::size_t>(subAnim)].ctrl == c) return TRUE;
  // The two records bracket the reference change. Undo runs backwards and so reaches the first one
  // after the old controller is back; redo runs forwards and reaches the second one after the new
  // controller is in.
  if (theHold.Holding()) theHold.Put(new NoticeRestore(this, true));
  ReplaceReference(subAnim, c);
  if (theHold.Holding()) theHold.Put(new NoticeRestore(this, false));
  TellStructure();
  return TRUE;
}

RefTargetHandle ListControlBase::GetReference(int i) {
  const int n = GetListCount();
  if (i >= 0 && i < n) return entries_[static_cast<std::size_t>(i)].ctrl;
  return i == n ? weightsRef_ : nullptr;
}

void ListControlBase::SetReference(int i, RefTargetHandle rtarg) {
  const int n = GetListCount();
  if (i >= 0 && i < n) entries_[static_cast<std::size_t>(i)].ctrl = rtarg;
  else if (i == n) {
    weightsRef_ = rtarg;
    weights_ = dynamic_cast<IParamBlock2*>(rtarg);
  }
}

RefResult ListControlBase::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) {
  // An entry's or a weight's change is the list's change: it passes on.
  return REF_SUCCEED;
}

void ListControlBase::CloneInto(ListControlBase* copy, RemapDir& remap) {
  // Registered before anything is cloned, so that a reference leading back to this list resolves
  // to the copy instead of cloning the list again.
  remap.AddEntry(this, copy);
  for (const Entry& e : entries_) copy->entries_.push_back(Entry{e.name, nullptr});
  copy->active_ = active_;
  for (int i = 0; i < GetListCount(); ++i)
    if (ReferenceTarget* c = entries_[static_cast<std::size_t>(i)].ctrl) copy->ReplaceReference(i, remap.CloneRef(c));
  if (weightsRef_) copy->ReplaceReference(GetListCount(), remap.CloneRef(weightsRef_));
  BaseClone(this, copy, remap);
}

IOResult ListControlBase::Save(ISave* isave) {
  ULONG nb = 0;
  isave->BeginChunk(kHeadChunk);
  const int count = GetListCount();
  IOResult res = isave->Write(&count, sizeof count, &nb);
  if (res == IO_OK) res = isave->Write(&active_, sizeof active_, &nb);
  isave->EndChunk();
  // Each entry writes a name, even an empty one, because Load pairs names with entries by position
  // alone.
  for (const Entry& e : entries_) {
    if (res != IO_OK) break;
    isave->BeginChunk(kNameChunk);
    res = isave->WriteWString(e.name.data());
    isave->EndChunk();
  }
  return res;
}

IOResult ListControlBase::Load(ILoad* iload) {
  IOResult res;
  ULONG nb = 0;
  int count = 0;
  std::vector<Entry> entries;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kHeadChunk) {
      res = iload->Read(&count, sizeof count, &nb);
      if (res == IO_OK) res = iload->Read(&active_, sizeof active_, &nb);
      if (res == IO_OK && (count < 0 || count > 1 << 24)) res = IO_ERROR;
    } else if (iload->CurChunkID() == kNameChunk) {
      wchar_t* name = nullptr;
      res = iload->ReadWStringChunk(&name);
      if (res == IO_OK) entries.push_back(Entry{MSTR(name ? name : L""), nullptr});
    }
    if (res != IO_OK) return res;
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  if (res != IO_END) return res;
  // The names fill the count; the references come from the file afterwards.
  entries.resize(static_cast<std::size_t>(count));
  // By now resize has padded missing names with empty entries or cut surplus ones. The length must
  // be right here because the number of references, and with it the weights block's slot, is
  // derived from it.
  entries_ = std::move(entries);
  if (active_ < 0 || active_ >= count) active_ = 0;
  return IO_OK;
}

template <class Traits>
void ListControl<Traits>::GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) {
  // Each entry is asked for its absolute value and the weighted result is composed with what has
  // built up so far; the argument order matters for rotations, whose products depend on it. In a
  // float list, 10 at weight 0.5 and 4 at weight 1 give 9. Without a weights block GetWeight
  // answers 0 for each entry.
  Value acc = Traits::Neutral();
  for (int i = 0; i < GetListCount(); ++i) {
    Control* c = GetSubCtrl(i);
    if (!c) continue;
    Value v = Traits::Neutral();
    c->GetValue(t, &v, valid, CTRL_ABSOLUTE);
    acc = Traits::Compose(Traits::Weighted(v, GetWeight(i, t)), acc);
  }
  Value& out = *static_cast<Value*>(val);
  // In relative mode val arrives holding the parent's value, so the list's total is composed with
  // it instead of replacing it.
  out = method == CTRL_RELATIVE ? Traits::Compose(acc, out) : acc;
}

template <class Traits>
void ListControl<Traits>::SetValue(TimeValue t, void* val, int commit, GetSetMethod method) {
  Control* active = GetSubCtrl(GetActive());
  if (!active) return;
  Value current = Traits::Neutral();
  Interval valid = FOREVER;
  GetValue(t, &current, valid, CTRL_ABSOLUTE);
  const Value in = *static_cast<const Value*>(val);
  // A relative value is a change to the whole list's value, so it is composed with current and not
  // with the active entry's own value.
  const Value target = method == CTRL_RELATIVE ? Traits::Compose(current, in) : in;
  Value mine = Traits::Neutral();
  active->GetValue(t, &mine, valid, CTRL_ABSOLUTE);
  // The active entry is moved by the step from current to target. Storing target itself would
  // count the other entries' contributions on top of it.
  Value next = Traits::Offset(mine, current, target);
  active->SetValue(t, &next, commit, CTRL_ABSOLUTE);
}

template <class Traits>
void ListControl<Traits>::Copy(Control* from) {
  if (!Fits(from)) return;
  if (GetListCount() == 0) {
    ListControlBase::Copy(from);
    return;
  }
  // A list with entries keeps them: from is sampled once, at the current time, and only that value
  // is set, so its animation is not carried over.
  const TimeValue t = GetCOREInterface()->GetTime();
  Value v = Traits::Neutral();
  Interval valid = FOREVER;
  from->GetValue(t, &v, valid, CTRL_ABSOLUTE);
  SetValue(t, &v, 1, CTRL_ABSOLUTE);
}

template <class Traits>
ReferenceTarget* ListControl<Traits>::Clone(RemapDir& remap) {
  auto* copy = new ListControl<Traits>(Kind(), false);
  CloneInto(copy, remap);
  return copy;
}

// The member templates are defined in this source file and the header declares these
// instantiations extern, so a new value type needs a line in both places.
template class ListControl<FloatKeyTraits>;
template class ListControl<Point3KeyTraits>;
template class ListControl<RotationKeyTraits>;
template class ListControl<ScaleKeyTraits>;

ListControlBase* NewFloatList() { return MakeList<FloatKeyTraits>(FLOAT_LIST_KIND, true); }
ListControlBase* NewPoint3List() { return MakeList<Point3KeyTraits>(POINT3_LIST_KIND, true); }
ListControlBase* NewPositionList() { return MakeList<Point3KeyTraits>(POSITION_LIST_KIND, true); }
ListControlBase* NewRotationList() { return MakeList<RotationKeyTraits>(ROTATION_LIST_KIND, true); }
ListControlBase* NewScaleList() { return MakeList<ScaleKeyTraits>(SCALE_LIST_KIND, true); }
