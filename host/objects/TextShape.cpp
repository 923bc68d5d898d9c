/*
 * Implements the text shape's state, its undo and its scene-file form. The public setters build a
 * full copy of the state with one part altered and hand it to Change, which drops changes without
 * effect, records the rest for undo and passes them to Put. Put is the one step that both stores a
 * state and tells the dependents; cloning and loading write the state directly instead.
 */
#include "TextShape.h"

#include "anim/StateRestore.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "plugins/ClassDirectory.h"
#include "undo/Hold.h"

#include <cwctype>

namespace {

class TextShapeClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  void* Create(BOOL /*loading*/) override { return static_cast<Animatable*>(new TextShape); }
  const MCHAR* ClassName() override { return L"Text"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return SHAPE_CLASS_ID; }
  Class_ID ClassID() override { return TEXT_SHAPE_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

TextShapeClassDesc textDesc;

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&textDesc, whyNot);
}();

// Compares the characters, not the string objects or their addresses.
bool SameText(const MSTR& a, const MSTR& b) { return std::wstring(a.data()) == std::wstring(b.data()); }

// Ignores case but needs the whole name to match: "ARIAL" passes, while "Arial Black" fails on
// length, 11 against 5.
bool IsArial(const MSTR& font) {
  const std::wstring name = font.data();
  static const std::wstring kArial = L"arial";
  if (name.size() != kArial.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (static_cast<wchar_t>(std::towlower(static_cast<wint_t>(name[i]))) != kArial[i]) return false;
  return true;
}

IOResult WriteString(ISave* isave, USHORT id, const MSTR& text) {
  isave->BeginChunk(id);
  const IOResult res = isave->WriteWString(text.data());
  // The chunk is closed even when the write failed, so that begin and end stay paired.
  isave->EndChunk();
  return res;
}

} // namespace

void TextShape::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Text"); }

void* TextShape::GetInterface(ULONG id) {
  // ITextObject is a second base class, so its address can differ from the shape's. The cast
  // adjusts it before it becomes void*, and the caller must cast back to ITextObject*.
  if (id == I_TEXTOBJECT) return static_cast<ITextObject*>(this);
  return ShapeObject::GetInterface(id);
}

// In "Courier", "Café" passes because é is U+00E9, but a Greek omega, U+03A9, fails. Empty text
// passes in every font.
bool TextShape::FontShows(const MSTR& font, const MSTR& text) {
  if (IsArial(font)) return true;
  for (const wchar_t c : std::wstring(text.data()))
    if (static_cast<unsigned>(c) > 0xFFu) return false;
  return true;
}

void TextShape::Put(const State& state) {
  state_ = state;
  NotifyDependents(FOREVER, kTextPart, REFMSG_CHANGE);
}

void TextShape::Change(const State& next) {
  if (SameText(next.text, state_.text) && SameText(next.font, state_.font) && next.italic == state_.italic &&
      next.underline == state_.underline && next.alignment == state_.alignment)
    return;
  // The record keeps the states before and after, so it must be made before Put overwrites state_.
  // Its callback uses Put, not Change, so undo and redo notify dependents without recording
  // themselves.
  if (theHold.Holding())
    theHold.Put(new StateRestore<TextShape, State>(
        this, state_, next, [](TextShape& shape, const State& s) { shape.Put(s); }, L"TextShapeRestore"));
  Put(next);
}

BOOL TextShape::ChangeText(MSTR text) {
  // Checked against the current font before anything changes, so a refusal leaves no undo record.
  // TRUE also covers text equal to the present one.
  if (!FontShows(state_.font, text)) return FALSE;
  State next = state_;
  next.text = text;
  Change(next);
  return TRUE;
}

BOOL TextShape::ChangeFont(MSTR name, DWORD styleFlags) {
  State next = state_;
  next.font = name;
  // The flags replace both styles: passing only TEXTOBJ_ITALIC turns underline off. A caller that
  // wants to keep the styles passes the current ones, and font and styles share one undo record.
  next.italic = (styleFlags & TEXTOBJ_ITALIC) ? TRUE : FALSE;
  next.underline = (styleFlags & TEXTOBJ_UNDERLINE) ? TRUE : FALSE;
  Change(next);
  return TRUE;
}

BOOL TextShape::SetItalic(BOOL on) {
  State next = state_;
  // Reduced to TRUE or FALSE because Change compares with ==; otherwise 5 over a stored TRUE would
  // count as a change.
  next.italic = on ? TRUE : FALSE;
  Change(next);
  return TRUE;
}

BOOL TextShape::SetUnderline(BOOL on) {
  State next = state_;
  next.underline = on ? TRUE : FALSE;
  Change(next);
  return TRUE;
}

BOOL TextShape::SetAlignment(int alignment) {
  if (alignment < kAlignLeft || alignment > kAlignJustified) return FALSE;
  State next = state_;
  next.alignment = alignment;
  Change(next);
  return TRUE;
}

ReferenceTarget* TextShape::Clone(RemapDir& remap) {
  auto* copy = new TextShape;
  CopyShapeState(copy);
  copy->state_ = state_;
  // The rendering parameters are a reference, so the copy gets what the remap returns for them,
  // not the source's pointer.
  if (ReferenceTarget* render = ShapeObject::GetReference(0)) copy->ReplaceReference(0, remap.CloneRef(render));
  BaseClone(this, copy, remap);
  return copy;
}

IOResult TextShape::Save(ISave* isave) {
  IOResult res = ShapeObject::Save(isave);
  if (res == IO_OK) res = WriteString(isave, kTextChunk, state_.text);
  if (res == IO_OK) res = WriteString(isave, kFontChunk, state_.font);
  if (res != IO_OK) return res;
  // Load reads these three ints back by position, so their order and size are part of the file
  // format.
  const int style[3] = {state_.italic, state_.underline, state_.alignment};
  ULONG nb = 0;
  isave->BeginChunk(kStyleChunk);
  res = isave->Write(style, sizeof(style), &nb);
  isave->EndChunk();
  return res;
}

// Chunks may come in any order, and one that is absent leaves its field as it was. IO_END is the
// normal way out and is reported as IO_OK; other failures stop the load.
IOResult TextShape::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    wchar_t* text = nullptr;
    switch (iload->CurChunkID()) {
    case RealWorldMapSizeSwitch::kChunk: res = RealWorldMapSize().Read(iload); break;
    case kTextChunk:
      res = iload->ReadWStringChunk(&text);
      if (res == IO_OK) state_.text = MSTR(text);
      break;
    case kFontChunk:
      res = iload->ReadWStringChunk(&text);
      if (res == IO_OK) state_.font = MSTR(text);
      break;
    case kStyleChunk: {
      int style[3] = {};
      ULONG nb = 0;
      res = iload->Read(style, sizeof(style), &nb);
      // An alignment out of range discards the whole chunk, both style flags included.
      if (res == IO_OK && style[2] >= kAlignLeft && style[2] <= kAlignJustified) {
        state_.italic = style[0] ? TRUE : FALSE;
        state_.underline = style[1] ? TRUE : FALSE;
        state_.alignment = style[2];
      }
      break;
    }
    // An unknown chunk is not read, only closed below, so the loop moves on to the next.
    default: break;
    }
    if (res != IO_OK) return res;
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}
