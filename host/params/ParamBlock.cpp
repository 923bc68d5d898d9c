// Parameter block 1, its undo record, scene-file chunks and class descriptor.
//
// Chunks: 0x0001 u32 version; one 0x0002 per parameter holding 0x0003
// (i32 type, i32 animatable, u32 id), 0x0004 the value (f32 float, i32 int
// and bool, 3 × f32 point3 and colour) and 0x0005 the name (wide string).
// The controllers are the block's references, written by the scene writer.
#include "ParamBlock.h"

#include "anim/AnimateMode.h"
#include "anim/Control.h"
#include "anim/DefaultControllers.h"
#include "core/FloatToInt.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "plugins/ClassDirectory.h"
#include "scene/Interface.h"
#include "undo/Hold.h"

#include <cmath>

namespace {

// Stores typed values by index, each of which a controller may drive in place of its plain value.
// The setters check index and type and go through Store, which hands the value to the controller
// or else records undo, writes the plain value and tells the dependents. The getters start from
// the plain value and let a controller write over it. SetController is the path by which
// controllers come and go; the undo records find the block by handle and work through PutPlain and
// Changed. Load fills a separate list, which replaces the block's own once the whole read has
// succeeded.
constexpr USHORT kVersionChunk = 0x0001;
constexpr USHORT kParamChunk = 0x0002;
constexpr USHORT kHeadChunk = 0x0003;
constexpr USHORT kValueChunk = 0x0004;
constexpr USHORT kNameChunk = 0x0005;

// Ints and bools count as numbers beside floats: all three travel as a float through Store and
// take a float controller.
bool IsNumber(ParamType2 t) { return t == TYPE_FLOAT || t == TYPE_INT || t == TYPE_BOOL; }
bool IsPoint(ParamType2 t) { return t == TYPE_POINT3 || t == TYPE_RGBA; }
Control* AsControl(ReferenceTarget* t) { return t ? static_cast<Control*>(t->GetInterface(I_CONTROL)) : nullptr; }

// Keeps whole copies of the parameter, yet PutPlain takes only f, i and p from them; the copied
// controller pointer is never put back.
class ParamBlockValueRestore : public RestoreObj {
public:
  ParamBlockValueRestore(ParamBlock* block, int i, const ParamBlock::Param& before, const ParamBlock::Param& after)
      : block_(Animatable::GetHandleByAnim(block)), i_(i), before_(before), after_(after) {}
  void Restore(int /*isUndo*/) override { Put(before_); }
  void Redo() override { Put(after_); }
  MSTR Description() override { return MSTR(L"Parameter block value"); }

private:
  void Put(const ParamBlock::Param& v) {
    // The block is looked up anew on each undo or redo; when the handle yields no ParamBlock, the
    // record does nothing.
    if (auto* block = dynamic_cast<ParamBlock*>(Animatable::GetAnimByHandle(block_))) {
      block->PutPlain(i_, v);
      block->Changed(i_);
    }
  }
  AnimHandle block_;
  int i_;
  ParamBlock::Param before_;
  ParamBlock::Param after_;
};

// Tells the dependents after an undo (onUndo) or a redo of a controller
// change, whose own record puts the reference back: the value and the
// sub-animatables changed.
class ParamBlockNoticeRestore : public RestoreObj {
public:
  // Made in pairs around a reference change: the one with onUndo true acts on undo alone, the
  // other on redo alone.
  ParamBlockNoticeRestore(ParamBlock* block, int i, bool onUndo)
      : block_(Animatable::GetHandleByAnim(block)), i_(i), onUndo_(onUndo) {}
  void Restore(int /*isUndo*/) override {
    if (onUndo_) Tell();
  }
  void Redo() override {
    if (!onUndo_) Tell();
  }

private:
  void Tell() {
    if (auto* block = dynamic_cast<ParamBlock*>(Animatable::GetAnimByHandle(block_))) {
      block->Changed(i_);
      block->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    }
  }
  AnimHandle block_;
  int i_;
  bool onUndo_;
};

class ParamBlockClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 0; }
  // The cast comes before the pointer turns into void*, which fixes the base address that the
  // receiver gets.
  void* Create(BOOL /*loading*/) override { return static_cast<Animatable*>(new ParamBlock()); }
  const MCHAR* ClassName() override { return L"ParamBlock"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return PARAMETER_BLOCK_CLASS_ID; }
  Class_ID ClassID() override { return PARAM_BLOCK_CLASS_ID_HOST; }
  const MCHAR* Category() override { return L"Host"; }
};

// The initializer runs at start-up and registers the class; desc is static, so the pointer handed
// over stays good after the lambda returns.
[[maybe_unused]] const bool kRegistered = [] {
  static ParamBlockClassDesc desc;
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&desc, whyNot);
}();

} // namespace

// A null pdesc or a count of 0 gives a block without parameters. Values start at zero and no
// controller is set.
ParamBlock::ParamBlock(const ParamBlockDescID* pdesc, int count, DWORD version) : version_(version) {
  for (int k = 0; pdesc && k < count; ++k) {
    Param p;
    p.type = pdesc[k].type;
    p.name = pdesc[k].name ? pdesc[k].name : L"";
    p.animatable = pdesc[k].animatable;
    p.id = pdesc[k].id;
    params_.push_back(p);
  }
}

IParamBlock* CreateParameterBlock(const ParamBlockDescID* pdesc, int count, DWORD version) {
  return new ParamBlock(pdesc, count, version);
}

void ParamBlock::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"ParamBlock"); }

ParamType2 ParamBlock::GetParameterType(int i) { return Valid(i) ? At(i).type : TYPE_VOID; }

BOOL ParamBlock::SetValue(int i, TimeValue t, float v) {
  if (!Valid(i) || !IsNumber(At(i).type)) return FALSE;
  return Store(i, t, v, Point3(), false);
}

// Goes through the float overload, so type check, undo and notice are the same for both; Store
// turns the number back into an int.
BOOL ParamBlock::SetValue(int i, TimeValue t, int v) { return SetValue(i, t, static_cast<float>(v)); }

BOOL ParamBlock::SetValue(int i, TimeValue t, const Point3& v) {
  if (!Valid(i) || !IsPoint(At(i).type)) return FALSE;
  return Store(i, t, 0.0f, v, true);
}

BOOL ParamBlock::SetValue(int i, TimeValue t, const Color& v) { return SetValue(i, t, Point3(v)); }

// Callers must have checked the index and the type: nothing here does. isPoint tells which of pt
// and f is read.
BOOL ParamBlock::Store(int i, TimeValue t, float f, const Point3& pt, bool isPoint) {
  Param& p = params_[static_cast<std::size_t>(i)];
  // Normalised before the controller or the plain value sees it, so both get the same number: -0.3
  // given to a bool becomes 1.
  if (p.type == TYPE_BOOL) f = f != 0.0f ? 1.0f : 0.0f;
  else if (p.type == TYPE_INT) f = static_cast<float>(RoundToInt(f));
  Control* c = AsControl(p.ctrl);
  if (!c && p.animatable && Animating()) {
    // The value starts to be animated: a key controller holding the old
    // value takes over and keys the new one at t.
    c = isPoint ? NewDefaultPoint3Controller() : NewDefaultFloatController();
    {
      // The braces end this suspension before the new value is set at t, which must happen while
      // animating to become a key.
      AnimateSuspend plain;
      Point3 oldP = p.p;
      float oldF = p.f;
      c->SetValue(0, isPoint ? static_cast<void*>(&oldP) : static_cast<void*>(&oldF), 1, CTRL_ABSOLUTE);
    }
    // preserveValue is FALSE because c already holds the old value. The call fills p.ctrl; p stays
    // a good reference, since params_ is not resized.
    SetController(i, c, FALSE);
  }
  if (c) {
    Point3 vp = pt;
    float vf = f;
    // While a controller is present the plain value is left alone, and this path makes no value
    // record of its own.
    c->SetValue(t, isPoint ? static_cast<void*>(&vp) : static_cast<void*>(&vf), 1, CTRL_ABSOLUTE);
    return TRUE;
  }
  Param after = p;
  if (isPoint) after.p = pt;
  else {
    after.f = f;
    after.i = RoundToInt(f);
  }
  // An equal value makes no undo record and sends no notice.
  if (after.f == p.f && after.i == p.i && after.p == p.p) return TRUE;
  // Must precede PutPlain: p is the live parameter, and the record copies it as the state to go
  // back to.
  if (theHold.Holding()) theHold.Put(new ParamBlockValueRestore(this, i, p, after));
  PutPlain(i, after);
  Changed(i);
  return TRUE;
}

// valid is handed to the controller alone; a plain value does not depend on time and leaves it as
// the caller gave it.
BOOL ParamBlock::GetValue(int i, TimeValue t, float& v, Interval& valid) {
  if (!Valid(i) || !IsNumber(At(i).type)) return FALSE;
  float f = At(i).type == TYPE_FLOAT ? At(i).f : static_cast<float>(At(i).i);
  if (Control* c = AsControl(At(i).ctrl)) c->GetValue(t, &f, valid, CTRL_ABSOLUTE);
  // A bool reads as 0 or 1 whatever its controller gives.
  if (At(i).type == TYPE_BOOL) f = f != 0.0f ? 1.0f : 0.0f;
  v = f;
  return TRUE;
}

// Reads through the float overload, so a float parameter, or an int one under a controller,
// answers rounded.
BOOL ParamBlock::GetValue(int i, TimeValue t, int& v, Interval& valid) {
  float f = 0.0f;
  if (!GetValue(i, t, f, valid)) return FALSE;
  v = RoundToInt(f);
  return TRUE;
}

BOOL ParamBlock::GetValue(int i, TimeValue t, Point3& v, Interval& valid) {
  if (!Valid(i) || !IsPoint(At(i).type)) return FALSE;
  Point3 p = At(i).p;
  if (Control* c = AsControl(At(i).ctrl)) c->GetValue(t, &p, valid, CTRL_ABSOLUTE);
  v = p;
  return TRUE;
}

BOOL ParamBlock::GetValue(int i, TimeValue t, Color& v, Interval& valid) {
  Point3 p;
  if (!GetValue(i, t, p, valid)) return FALSE;
  v = Color(p);
  return TRUE;
}

// Sends no notice, so callers follow it with Changed. The index check matters to undo records,
// whose index may lie past the end once Load has replaced the list.
void ParamBlock::PutPlain(int i, const Param& value) {
  if (!Valid(i)) return;
  Param& p = params_[static_cast<std::size_t>(i)];
  p.f = value.f;
  p.i = value.i;
  p.p = value.p;
}

void ParamBlock::Changed(int i) {
  // Set before the notice, so that a dependent asking LastNotifyParamNum while it handles the
  // message gets this parameter.
  last_ = i;
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

Control* ParamBlock::GetController(int i) { return Valid(i) ? AsControl(At(i).ctrl) : nullptr; }

// A null c removes the controller. Parameters that are not animatable are refused, as are
// controllers of the wrong kind: points need a point3 controller, numbers a float one.
BOOL ParamBlock::SetController(int i, Control* c, BOOL preserveValue) {
  if (!Valid(i) || !At(i).animatable) return FALSE;
  const bool isPoint = IsPoint(At(i).type);
  if (c && c->SuperClassID() != (isPoint ? CTRL_POINT3_CLASS_ID : CTRL_FLOAT_CLASS_ID)) return FALSE;
  if (At(i).ctrl == c) return TRUE;
  const TimeValue now = GetCOREInterface()->GetTime();
  Interval valid = FOREVER;
  float f = 0.0f;
  Point3 pt;
  // Read before the swap, while the old controller can still answer.
  if (isPoint) GetValue(i, now, pt, valid);
  else GetValue(i, now, f, valid);
  if (c && preserveValue) {
    AnimateSuspend plain;
    c->SetValue(now, isPoint ? static_cast<void*>(&pt) : static_cast<void*>(&f), 1, CTRL_ABSOLUTE);
  }
  if (!c) {
    // The value the controller gave now stays as the plain value.
    Param after = At(i);
    if (isPoint) after.p = pt;
    else {
      after.f = f;
      after.i = RoundToInt(f);
    }
    if (theHold.Holding()) theHold.Put(new ParamBlockValueRestore(this, i, At(i), after));
    PutPlain(i, after);
  }
  // Undo runs records backwards: the later notice stays silent, the reference goes back, then this
  // one tells. Redo runs forwards, so the notice put after the swap speaks last. Either way
  // dependents hear once the slot is right.
  if (theHold.Holding()) theHold.Put(new ParamBlockNoticeRestore(this, i, true));
  ReplaceReference(i, c);
  if (theHold.Holding()) theHold.Put(new ParamBlockNoticeRestore(this, i, false));
  // Changed sets this too, but only after the controller notice below has gone out.
  last_ = i;
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CONTROLREF_CHANGE);
  Changed(i);
  return TRUE;
}

// Counts down over the animatable parameters. With flags yes, no, yes, animNum 1 drops to 0 at k =
// 0, skips k = 1 and returns 2.
int ParamBlock::AnimNumToParamNum(int animNum) {
  if (animNum < 0) return -1;
  for (int k = 0; k < NumParams(); ++k) {
    if (!At(k).animatable) continue;
    if (animNum-- == 0) return k;
  }
  return -1;
}

// The inverse of AnimNumToParamNum: with flags yes, no, yes, parameter 2 has one animatable
// parameter before it and answers 1.
int ParamBlock::ParamNumToAnimNum(int paramNum) {
  if (!Valid(paramNum) || !At(paramNum).animatable) return -1;
  int n = 0;
  for (int k = 0; k < paramNum; ++k)
    if (At(k).animatable) ++n;
  return n;
}

int ParamBlock::NumSubs() {
  int n = 0;
  for (const Param& p : params_)
    if (p.animatable) ++n;
  return n;
}

// Null means either a number out of range or a parameter without a controller.
Animatable* ParamBlock::SubAnim(int i) {
  const int k = AnimNumToParamNum(i);
  return k < 0 ? nullptr : At(k).ctrl;
}

MSTR ParamBlock::SubAnimName(int i, bool /*localized*/) {
  const int k = AnimNumToParamNum(i);
  if (k < 0) return MSTR();
  if (!At(k).name.empty()) return MSTR(At(k).name);
  // Numbered by parameter, not by sub-animatable, so the number can differ from i.
  return MSTR(FormatWide(L"Parameter %d", k));
}

BOOL ParamBlock::AssignController(Animatable* control, int subAnim) {
  const int k = AnimNumToParamNum(subAnim);
  Control* c = control ? static_cast<Control*>(control->GetInterface(I_CONTROL)) : nullptr;
  // A null control is allowed and removes the controller; an object that is no controller is
  // refused.
  if (k < 0 || (control && !c)) return FALSE;
  return SetController(k, c, FALSE);
}

RefTargetHandle ParamBlock::GetReference(int i) { return Valid(i) ? At(i).ctrl : nullptr; }

// Only stores the pointer. ReplaceReference does the dependency bookkeeping around it, so other
// code should go through SetController.
void ParamBlock::SetReference(int i, RefTargetHandle rtarg) {
  if (Valid(i)) params_[static_cast<std::size_t>(i)].ctrl = rtarg;
}

// Notes which parameter's controller changed, for LastNotifyParamNum. If one controller drives
// several parameters, the highest index is kept.
RefResult ParamBlock::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message, BOOL) {
  if (message == REFMSG_CHANGE && hTarget && hTarget != this) {
    for (int k = 0; k < NumParams(); ++k)
      if (At(k).ctrl == hTarget) last_ = k;
  }
  return REF_SUCCEED;
}

ReferenceTarget* ParamBlock::Clone(RemapDir& remap) {
  auto* copy = new ParamBlock();
  copy->version_ = version_;
  copy->params_ = params_;
  // The copied pointers are cleared first, because the copy is not yet a dependent of those
  // controllers; ReplaceReference then fills each slot properly.
  for (Param& p : copy->params_) p.ctrl = nullptr;
  for (int k = 0; k < NumParams(); ++k)
    if (At(k).ctrl) copy->ReplaceReference(k, remap.CloneRef(At(k).ctrl));
  BaseClone(this, copy, remap);
  return copy;
}

// Once a write fails, later writes are skipped, but each chunk begun is still ended, so the
// nesting stays balanced.
IOResult ParamBlock::Save(ISave* isave) {
  ULONG nb = 0;
  isave->BeginChunk(kVersionChunk);
  IOResult res = isave->Write(&version_, sizeof version_, &nb);
  isave->EndChunk();
  for (const Param& p : params_) {
    if (res != IO_OK) break;
    isave->BeginChunk(kParamChunk);
    isave->BeginChunk(kHeadChunk);
    const int type = p.type;
    const int animatable = p.animatable;
    res = isave->Write(&type, sizeof type, &nb);
    if (res == IO_OK) res = isave->Write(&animatable, sizeof animatable, &nb);
    if (res == IO_OK) res = isave->Write(&p.id, sizeof p.id, &nb);
    isave->EndChunk();
    // Comes after the head because Load needs the type to know how to read the value.
    isave->BeginChunk(kValueChunk);
    if (res == IO_OK) {
      if (IsPoint(p.type)) res = isave->Write(&p.p, sizeof p.p, &nb);
      else if (p.type == TYPE_FLOAT) res = isave->Write(&p.f, sizeof p.f, &nb);
      else res = isave->Write(&p.i, sizeof p.i, &nb);
    }
    isave->EndChunk();
    isave->BeginChunk(kNameChunk);
    if (res == IO_OK) res = isave->WriteWString(p.name.c_str());
    isave->EndChunk();
    isave->EndChunk();
  }
  return res;
}

// Chunks with other ids are opened and closed unread. Loaded parameters have no controller yet.
IOResult ParamBlock::Load(ILoad* iload) {
  IOResult res;
  ULONG nb = 0;
  std::vector<Param> loaded;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kVersionChunk) {
      res = iload->Read(&version_, sizeof version_, &nb);
    } else if (iload->CurChunkID() == kParamChunk) {
      Param p;
      while (res == IO_OK && (res = iload->OpenChunk()) == IO_OK) {
        if (iload->CurChunkID() == kHeadChunk) {
          int type = 0, animatable = 0;
          res = iload->Read(&type, sizeof type, &nb);
          if (res == IO_OK) res = iload->Read(&animatable, sizeof animatable, &nb);
          if (res == IO_OK) res = iload->Read(&p.id, sizeof p.id, &nb);
          // Without a known type the layout of the value chunk could not be told.
          if (res == IO_OK && !IsNumber(type) && !IsPoint(type)) res = IO_ERROR;
          p.type = type;
          p.animatable = animatable;
        } else if (iload->CurChunkID() == kValueChunk) {
          if (IsPoint(p.type)) res = iload->Read(&p.p, sizeof p.p, &nb);
          else if (p.type == TYPE_FLOAT) {
            res = iload->Read(&p.f, sizeof p.f, &nb);
            // f and i are both filled, as Store does, since its test for an unchanged value
            // compares both.
            p.i = RoundToInt(p.f);
          } else {
            res = iload->Read(&p.i, sizeof p.i, &nb);
            p.f = static_cast<float>(p.i);
          }
        } else if (iload->CurChunkID() == kNameChunk) {
          wchar_t* name = nullptr;
          res = iload->ReadWStringChunk(&name);
          if (res == IO_OK) p.name = name ? name : L"";
        }
        if (res == IO_OK) res = iload->CloseChunk();
      }
      // IO_END only means this parameter has no more chunks. Other codes stay in res and end the
      // load below, before params_ is touched.
      if (res == IO_END) res = IO_OK;
      loaded.push_back(p);
    }
    if (res != IO_OK) return res;
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  if (res != IO_END) return res;
  params_ = std::move(loaded);
  return IO_OK;
}
