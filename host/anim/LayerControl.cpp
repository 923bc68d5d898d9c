/*
 * Blends float layers into one value while keeping the layer data, the controller slots and the
 * active index in step. Edits of the layer data copy the current State, alter the copy and pass it
 * to Change, which records an undo entry and calls Store; the controllers move separately, through
 * ReplaceReference. A slot can be set only while layers_ has its entry, so adding grows the state
 * before filling the slot, and deleting empties the last slot before shrinking the state. Load
 * bypasses Change, so reading a scene records no undo and sends no message from here.
 */
#include "LayerControl.h"

#include "KeyControl.h"
#include "StateRestore.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "plugins/ClassDirectory.h"
#include "undo/Hold.h"

#include <algorithm>

namespace {

constexpr USHORT kHeadChunk = 0x0100;
constexpr USHORT kNameChunk = 0x0110;
constexpr USHORT kSwitchChunk = 0x0120;

class LayerControlClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  // The cast comes before the pointer becomes a void*: LayerControl has two bases, and the type is
  // lost from there on. The flag is inverted, so a controller about to be loaded starts without
  // layers.
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new LayerControl(!loading)); }
  const MCHAR* ClassName() override { return L"Float_Layer"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return CTRL_FLOAT_CLASS_ID; }
  Class_ID ClassID() override { return LAYER_CONTROL_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

[[maybe_unused]] const bool kRegistered = [] {
  static LayerControlClassDesc desc;
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&desc, whyNot);
}();

// Null passes through, so an empty slot can be asked like a filled one.
Control* AsControl(ReferenceTarget* t) { return t ? static_cast<Control*>(t->GetInterface(I_CONTROL)) : nullptr; }

// The switches and weight of a layer as saved.
struct SavedSwitches {
  // Saved and loaded as raw bytes: the order, types and sizes of these fields are the layout of
  // the switch chunk.
  int mute;
  int locked;
  float weight;
};

} // namespace

LayerControl::LayerControl(bool withDefaults) {
  if (!withDefaults) return;
  FloatKeyControl* weight = NewLinearFloat();
  float one = 1.0f;
  weight->SetValue(0, &one);
  ReplaceReference(0, weight);
  // The layer entry and its slot must exist before the reference is set, since SetReference
  // ignores an index that Valid refuses.
  layers_.push_back(Layer{MSTR(L"Base Layer")});
  ctrls_.push_back(nullptr);
  ReplaceReference(1, NewLinearFloat());
}

void LayerControl::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Float_Layer"); }

BaseInterface* LayerControl::GetInterface(Interface_ID id) {
  if (id == LAYER_CONTROL_INTERFACE) return static_cast<ILayerControl*>(this);
  return Control::GetInterface(id);
}

// The undo entry takes the old state before Store overwrites it. Its callback goes through Store
// with the same flags, so a restored state sends the same messages as the edit did.
void LayerControl::Change(const State& next, bool structure, bool value) {
  if (theHold.Holding())
    theHold.Put(new StateRestore<LayerControl, State>(
        this, State{layers_, active_}, next,
        [structure, value](LayerControl& c, const State& s) { c.Store(s, structure, value); }, L"Animation layers"));
  Store(next, structure, value);
}

void LayerControl::Store(const State& state, bool structure, bool value) {
  layers_ = state.layers;
  active_ = state.active;
  // Shrinking only drops pointers and releases no reference, so slots about to be cut off must
  // already be null. The resize precedes the messages so that a dependent reading back finds slots
  // and layers matching.
  ctrls_.resize(layers_.size(), nullptr);
  if (structure) NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  if (value) NotifyDependents(FOREVER, 0, REFMSG_CHANGE);
}

int LayerControl::AddLayer(const MCHAR* name) {
  const int n = GetLayerCount();
  if (n >= kMaxLayers) return -1;
  State next{layers_, active_};
  next.layers.push_back(Layer{MSTR(name ? name : L"")});
  // The slot first: an undo empties it before it goes, a redo makes it
  // before it is filled.
  Change(next, true, true);
  // With two layers before the call n is 2: the new layer has index 2 and reference 3, which is
  // valid now that Change has stored three entries.
  ReplaceReference(1 + n, NewLinearFloat());
  return n;
}

BOOL LayerControl::DeleteLayer(int index) {
  const int n = GetLayerCount();
  if (index <= 0 || index >= n) return FALSE;
  // Moves the later controllers down one slot, then clears the last. With four layers and index 1,
  // references 2 and 3 take the controllers of layers 2 and 3, and reference 4 becomes null. Doing
  // this before Change lets an undo, which runs backwards, bring back the slot before refilling
  // it.
  for (int i = index; i + 1 < n; ++i) ReplaceReference(1 + i, ctrls_[static_cast<std::size_t>(i + 1)]);
  ReplaceReference(n, nullptr);
  State next{layers_, active_};
  next.layers.erase(next.layers.begin() + index);
  // Keeps the same layer active when one below it goes: deleting 2 turns active 3 into 2. If the
  // active layer itself goes, the one before it takes over.
  if (next.active >= index) next.active = std::max(0, next.active - 1);
  Change(next, true, true);
  return TRUE;
}

Control* LayerControl::GetLayerController(int index) {
  return Valid(index) ? AsControl(ctrls_[static_cast<std::size_t>(index)]) : nullptr;
}

void LayerControl::SetActiveLayer(int index) {
  if (!Valid(index) || index == active_) return;
  // Undoable but silent: the active index decides where SetValue writes and has no part in
  // GetValue.
  Change(State{layers_, index}, false, false);
}

void LayerControl::SetLayerName(int index, const MCHAR* name) {
  // An unchanged name leaves no undo entry and sends nothing; a null name counts as an empty one.
  if (!Valid(index) || layers_[static_cast<std::size_t>(index)].name == MSTR(name ? name : L"")) return;
  State next{layers_, active_};
  next.layers[static_cast<std::size_t>(index)].name = MSTR(name ? name : L"");
  Change(next, true, false);
}

MSTR LayerControl::GetLayerName(int index) { return Valid(index) ? layers_[static_cast<std::size_t>(index)].name : MSTR(); }

void LayerControl::SetLayerMute(int index, BOOL on) {
  // Compared as truth values because a BOOL may hold any nonzero number: passing 2 to a muted
  // layer is no change.
  if (!Valid(index) || (layers_[static_cast<std::size_t>(index)].mute != FALSE) == (on != FALSE)) return;
  State next{layers_, active_};
  next.layers[static_cast<std::size_t>(index)].mute = on ? TRUE : FALSE;
  Change(next, false, true);
}

void LayerControl::SetLayerLocked(int index, BOOL on) {
  if (!Valid(index) || (layers_[static_cast<std::size_t>(index)].locked != FALSE) == (on != FALSE)) return;
  State next{layers_, active_};
  next.layers[static_cast<std::size_t>(index)].locked = on ? TRUE : FALSE;
  // No value message, since a lock stops SetValue but does not alter the blend.
  Change(next, true, false);
}

BOOL LayerControl::GetLayerMute(int index) { return Valid(index) ? layers_[static_cast<std::size_t>(index)].mute : FALSE; }

BOOL LayerControl::GetLayerLocked(int index) {
  return Valid(index) ? layers_[static_cast<std::size_t>(index)].locked : FALSE;
}

float LayerControl::GetLayerWeight(int index) {
  return Valid(index) ? layers_[static_cast<std::size_t>(index)].weight : 1.0f;
}

void LayerControl::SetLayerWeight(int index, float weight) {
  // Clamped before the comparison, so 1.5 on a layer already at 1 is no change and records no
  // undo.
  weight = std::clamp(weight, 0.0f, 1.0f);
  if (!Valid(index) || layers_[static_cast<std::size_t>(index)].weight == weight) return;
  State next{layers_, active_};
  next.layers[static_cast<std::size_t>(index)].weight = weight;
  Change(next, false, true);
}

// Names need not be unique: the lowest matching index is returned, or -1 without a match.
int LayerControl::FindLayer(const MCHAR* name) {
  for (int i = 0; i < GetLayerCount(); ++i)
    if (layers_[static_cast<std::size_t>(i)].name == MSTR(name ? name : L"")) return i;
  return -1;
}

BOOL LayerControl::SetLayerController(int index, Control* c) {
  // Only float controllers are let in, because GetValue hands each layer's controller the address
  // of a float.
  if (!Valid(index) || !c || c->SuperClassID() != CTRL_FLOAT_CLASS_ID) return FALSE;
  if (ReplaceReference(1 + index, c) != REF_SUCCEED) return FALSE;
  NotifyDependents(FOREVER, 0, REFMSG_CHANGE);
  return TRUE;
}

// Layers weighted 1 and 0.5 with values 10 and 4 sum to 12; a "Weight" of 0.5 makes that 6, and a
// relative call on an incoming 3 gives 9. Muted layers are not evaluated, so they have no effect
// on valid either. Without a "Weight" controller the factor is 1.
void LayerControl::GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) {
  float sum = 0.0f;
  for (int i = 0; i < GetLayerCount(); ++i) {
    Control* c = GetLayerController(i);
    if (!c || layers_[static_cast<std::size_t>(i)].mute) continue;
    float v = 0.0f;
    c->GetValue(t, &v, valid, CTRL_ABSOLUTE);
    sum += layers_[static_cast<std::size_t>(i)].weight * v;
  }
  float weight = 1.0f;
  if (Control* w = AsControl(weight_)) w->GetValue(t, &weight, valid, CTRL_ABSOLUTE);
  float& out = *static_cast<float*>(val);
  out = method == CTRL_RELATIVE ? out + weight * sum : weight * sum;
}

void LayerControl::SetValue(TimeValue t, void* val, int commit, GetSetMethod method) {
  Control* c = GetLayerController(active_);
  if (c && !GetLayerLocked(active_)) c->SetValue(t, val, commit, method);
}

MSTR LayerControl::SubAnimName(int i, bool /*localized*/) {
  if (i == 0) return MSTR(L"Weight");
  return Valid(i - 1) ? layers_[static_cast<std::size_t>(i - 1)].name : MSTR();
}

RefTargetHandle LayerControl::GetReference(int i) {
  if (i == 0) return weight_;
  return Valid(i - 1) ? ctrls_[static_cast<std::size_t>(i - 1)] : nullptr;
}

void LayerControl::SetReference(int i, RefTargetHandle rtarg) {
  if (i == 0) weight_ = rtarg;
  else if (Valid(i - 1)) ctrls_[static_cast<std::size_t>(i - 1)] = rtarg;
}

RefResult LayerControl::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) {
  // A layer's or the weight's change is the blend's change: it passes on.
  return REF_SUCCEED;
}

ReferenceTarget* LayerControl::Clone(RemapDir& remap) {
  auto* copy = new LayerControl(false);
  // Entered before the references are cloned, so that one leading back to this controller can be
  // mapped to the copy. The layers and slots are filled in next, as the copy accepts references
  // only for layers it has.
  remap.AddEntry(this, copy);
  copy->layers_ = layers_;
  copy->active_ = active_;
  copy->ctrls_.resize(ctrls_.size(), nullptr);
  for (int i = 0; i < NumRefs(); ++i)
    if (ReferenceTarget* r = GetReference(i)) copy->ReplaceReference(i, remap.CloneRef(r));
  BaseClone(this, copy, remap);
  return copy;
}

IOResult LayerControl::Save(ISave* isave) {
  ULONG nb = 0;
  const int count = GetLayerCount();
  isave->BeginChunk(kHeadChunk);
  IOResult res = isave->Write(&count, sizeof count, &nb);
  if (res == IO_OK) res = isave->Write(&active_, sizeof active_, &nb);
  // Closed even after a failed write, so each opened chunk is ended; the error is kept in res.
  isave->EndChunk();
  for (const Layer& layer : layers_) {
    if (res != IO_OK) break;
    isave->BeginChunk(kNameChunk);
    res = isave->WriteWString(layer.name.data());
    isave->EndChunk();
    if (res != IO_OK) break;
    const SavedSwitches saved{layer.mute ? 1 : 0, layer.locked ? 1 : 0, layer.weight};
    isave->BeginChunk(kSwitchChunk);
    res = isave->Write(&saved, sizeof saved, &nb);
    isave->EndChunk();
  }
  return res;
}

// Collects everything in locals and assigns the members at the end, so a failed read leaves the
// controller as it was. Chunks with an unknown id are closed without being read.
IOResult LayerControl::Load(ILoad* iload) {
  IOResult res;
  ULONG nb = 0;
  int count = 0;
  int active = 0;
  std::vector<Layer> layers;
  std::size_t switched = 0;
  while ((res = iload->OpenChunk()) == IO_OK) {
    const USHORT id = iload->CurChunkID();
    if (id == kHeadChunk) {
      res = iload->Read(&count, sizeof count, &nb);
      if (res == IO_OK) res = iload->Read(&active, sizeof active, &nb);
      if (res == IO_OK && (count < 0 || count > kMaxLayers)) res = IO_ERROR;
    } else if (id == kNameChunk) {
      wchar_t* name = nullptr;
      res = static_cast<int>(layers.size()) >= kMaxLayers ? IO_ERROR : iload->ReadWStringChunk(&name);
      if (res == IO_OK) layers.push_back(Layer{MSTR(name ? name : L"")});
    } else if (id == kSwitchChunk) {
      SavedSwitches saved{};
      // The nth switch chunk belongs to the nth name, so one that arrives before its name is an
      // error. A layer without a switch chunk keeps the defaults of Layer.
      res = switched >= layers.size() ? IO_ERROR : iload->Read(&saved, sizeof saved, &nb);
      if (res == IO_OK) {
        Layer& layer = layers[switched++];
        layer.mute = saved.mute ? TRUE : FALSE;
        layer.locked = saved.locked ? TRUE : FALSE;
        layer.weight = std::clamp(saved.weight, 0.0f, 1.0f);
      }
    }
    if (res != IO_OK) return res;
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  if (res != IO_END) return res;
  // Every layer saves its name: a count they do not fill, or a later count
  // that differs, is a damaged file. The controllers come from the file
  // afterwards.
  if (layers.size() != static_cast<std::size_t>(count)) return IO_ERROR;
  layers_ = std::move(layers);
  ctrls_.assign(layers_.size(), nullptr);
  // Checked against the layers just stored; an index outside them falls back to the base layer.
  active_ = Valid(active) ? active : 0;
  return IO_OK;
}
