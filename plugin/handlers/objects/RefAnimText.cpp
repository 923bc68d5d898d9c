/*
 * Keeps a text shape's local edits alive across a reload. NotifyRefChanged compares the live shape
 * with the kept values, stores what differs and marks its bit. Override later finds the reloaded
 * shape by path and either merges the two sides through WriteBack or captures the shape anew. The
 * comparison needs a baseline, so SetAnim captures the values at each bind. Save, Load and Clone
 * carry the bits and the values together, since a bit says which side wins and the value is what
 * gets written.
 */
#include "handlers/objects/RefAnimText.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "objects/ITextObject.h"
#include "objects/ShapeObject.h"
#include "records/FlagBits.h"
#include "script/Listener.h"
#include "util/ChunkIo.h"
#include "util/OperationState.h"

#include <cstring>
#include <new>

namespace {

class RefAnimTextClassDesc : public KelvaronsClassDesc {
public:
  RefAnimTextClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_TEXT, L"RefAnimText", REFANIM_SUPER_CLASS_ID, RefAnimText::kClassID) {}
  // The cast to Animatable* fixes which base the void* points at, as the receiver can only cast it
  // back to that same type. A failed allocation comes out as null.
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimText()); }
};

constexpr Class_ID kTextShapeClassID(0x1993, 0);
constexpr PartID kSwitchPart = 2;
// The fallback font of a text the kept font cannot show.
constexpr const MCHAR* kFallbackFont = L"Arial";

ITextObject* TextOf(Animatable* anim) { return anim ? static_cast<ITextObject*>(anim->GetInterface(I_TEXTOBJECT)) : nullptr; }

ShapeObject* ShapeOf(Animatable* anim) { return dynamic_cast<ShapeObject*>(anim); }

// Compares two ints as truth values: 1 and -1 count as the same, 0 and 2 as different, so another
// non-zero value for "on" is no edit.
bool SameTruth(int a, int b) { return (a != 0) == (b != 0); }

struct BitLabel {
  BYTE bit;
  const MCHAR* label;
};
// GetInfo walks this table in order and each label brings its own separator: bits_ 0x05 prints
// "text, italic, ".
constexpr BitLabel kLabels[] = {
    {RefAnimText::kTextBit, L"text, "},           {RefAnimText::kFontBit, L"fontName, "},
    {RefAnimText::kItalicBit, L"italic, "},       {RefAnimText::kUnderlineBit, L"underline, "},
    {RefAnimText::kAlignmentBit, L"alignment, "}, {RefAnimText::kRealWorldMapSizeBit, L"RWMS, "},
};

} // namespace

// Renews the baseline of the Detect methods but leaves bits_ alone, so a capture never declares or
// clears an override.
void RefAnimText::Capture() {
  Animatable* shape = GetAnim();
  ITextObject* text = TextOf(shape);
  if (!text) return;
  text_ = text->GetString();
  font_ = text->GetFont();
  italic_ = text->GetItalic();
  underline_ = text->GetUnderline();
  // DetectTextChange narrows the live alignment to a byte in the same way, so both sides of its
  // comparison match.
  alignment_ = static_cast<BYTE>(text->GetAlignment());
  if (ShapeObject* s = ShapeOf(shape)) realWorldMapSize_ = s->GetUsePhysicalScaleUVs();
}

void RefAnimText::SetAnim(ReferenceTarget* anim) {
  // The base binds first because Capture reads the shape through GetAnim(). Binding null leaves
  // the kept values as they were.
  RefAnim::SetAnim(anim);
  if (GetAnim()) Capture();
}

// Both tests keep repeated edits from adding undo records: with bits_ at 0x01, bit 0x02 gives
// 0x03, and a second 0x02 does nothing.
void RefAnimText::MarkProperty(BYTE bit, BOOL undoable) {
  if (!TestFlag(Modified)) SetFlag(Modified, TRUE, TRUE);
  if (!(bits_ & bit)) SetFlagBits8(this, &bits_, bit, TRUE, undoable);
}

// The message does not say which value changed, so all five are compared and one message can set
// several bits. A new text and a switch to italic give 0x01 | 0x04 = 0x05. Each kept value is
// renewed before its bit is marked, so a repeated message finds no difference.
void RefAnimText::DetectTextChange(ITextObject& text) {
  const MSTR current = text.GetString();
  if (current != text_) {
    text_ = current;
    MarkProperty(kTextBit, FALSE);
  }
  const MSTR font = text.GetFont();
  if (font != font_) {
    font_ = font;
    MarkProperty(kFontBit, FALSE);
  }
  const int italic = text.GetItalic();
  if (!SameTruth(italic, italic_)) {
    italic_ = italic;
    MarkProperty(kItalicBit, TRUE);
  }
  const int underline = text.GetUnderline();
  if (!SameTruth(underline, underline_)) {
    underline_ = underline;
    MarkProperty(kUnderlineBit, TRUE);
  }
  const auto alignment = static_cast<BYTE>(text.GetAlignment());
  if (alignment != alignment_) {
    alignment_ = alignment;
    MarkProperty(kAlignmentBit, TRUE);
  }
}

void RefAnimText::DetectSwitchChange(Animatable* shape) {
  ShapeObject* s = ShapeOf(shape);
  if (!s) return;
  const int current = s->GetUsePhysicalScaleUVs();
  if (SameTruth(current, realWorldMapSize_)) return;
  realWorldMapSize_ = current;
  MarkProperty(kRealWorldMapSizeBit, TRUE);
}

RefResult RefAnimText::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                                        BOOL) {
  try {
    // The null test comes before the comparison with GetAnim(), as a null sender would otherwise
    // match an unbound record.
    if (GetOperationState() != Idle || TestFlag(Replaced) || !hTarget || hTarget != GetAnim() ||
        message != REFMSG_CHANGE)
      return REF_STOP;
    // An undo or redo puts old values back. They become the new baseline here, or the next message
    // would take them for a fresh edit.
    if (IsHoldRestoring()) {
      Capture();
      return REF_STOP;
    }
    if (partID == kTextPart) {
      if (ITextObject* text = TextOf(hTarget)) DetectTextChange(*text);
    } else if (partID == kSwitchPart) {
      DetectSwitchChange(hTarget);
    }
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

void RefAnimText::WriteBack(Animatable* shape, ITextObject& text) {
  // The style is read before ChangeFont, which sets font and style in one call. An italic fresh
  // shape stays italic through it, and a set italic bit with italic_ 0 turns it off further down.
  const DWORD style = (text.GetItalic() ? TEXTOBJ_ITALIC : 0u) | (text.GetUnderline() ? TEXTOBJ_UNDERLINE : 0u);
  if (!(bits_ & kFontBit)) font_ = text.GetFont();
  text.ChangeFont(font_, style);
  if (bits_ & kTextBit) {
    // When the kept font is refused for this text, the fallback font is set and the text tried
    // again. font_ itself is not changed, so the next reload starts with the kept font again.
    if (!text.ChangeText(text_)) {
      text.ChangeFont(MSTR(kFallbackFont), style);
      text.ChangeText(text_);
    }
  } else {
    text_ = text.GetString();
  }
  if (bits_ & kItalicBit) text.SetItalic(italic_);
  else italic_ = text.GetItalic();
  if (bits_ & kUnderlineBit) text.SetUnderline(underline_);
  else underline_ = text.GetUnderline();
  if (bits_ & kAlignmentBit) text.SetAlignment(alignment_);
  else alignment_ = static_cast<BYTE>(text.GetAlignment());
  if (ShapeObject* s = ShapeOf(shape)) {
    if (bits_ & kRealWorldMapSizeBit) s->SetUsePhysicalScaleUVs(realWorldMapSize_);
    else realWorldMapSize_ = s->GetUsePhysicalScaleUVs();
  }
}

void RefAnimText::Override(Animatable* root) {
  if (TestFlag(Replaced)) {
    RefAnim::Override(root);
    return;
  }
  Animatable* found = nullptr;
  Animatable* parent = nullptr;
  int subIndex = -1;
  int tabIndex = -1;
  PathNumbers used;
  // Nothing has been changed up to here, so a missing object or one of another class leaves the
  // record bound as before.
  if (!GetAnimByPath(root, found, parent, subIndex, tabIndex, used) || !found || found->ClassID() != kTextShapeClassID)
    return;
  ReferenceTarget* shape = AsRefTarget(found);
  if (!shape) return;
  ITextObject* text = TextOf(shape);
  // Both tests count: an undone text edit can leave its bit set with Modified cleared, and then
  // the fresh shape's values are taken.
  if (TestFlag(Modified) && bits_ != 0 && text) {
    WriteBack(shape, *text);
    // The qualified call skips Capture, which could replace the kept font with the fallback font
    // WriteBack had to use.
    RefAnim::SetAnim(shape);
  } else {
    SetAnim(shape);
  }
  SetPathByNumber(used, FALSE);
}

IOResult RefAnimText::Save(ISave* isave) {
  IOResult res = SaveBaseChunksWrapped(isave);
  if (res == IO_OK) res = WriteBytes(isave, kBitsChunk, &bits_, sizeof(bits_));
  if (res == IO_OK) res = WriteString(isave, kTextChunk, text_);
  if (res == IO_OK) res = WriteString(isave, kFontChunk, font_);
  if (res == IO_OK) {
    // Packed by hand to 9 bytes: italic at 0 to 3, underline at 4 to 7, alignment at 8. A struct
    // of these members would normally carry padding. Load unpacks the same offsets.
    BYTE style[9];
    std::memcpy(style, &italic_, 4);
    std::memcpy(style + 4, &underline_, 4);
    style[8] = alignment_;
    res = WriteBytes(isave, kStyleChunk, style, sizeof(style));
  }
  if (res == IO_OK) res = WriteBytes(isave, kRealWorldMapSizeChunk, &realWorldMapSize_, sizeof(realWorldMapSize_));
  return res;
}

IOResult RefAnimText::Load(ILoad* iload) {
  IOResult res;
  // Chunks may come in any order. An unknown one is closed unread, and a missing one leaves its
  // member at its present value. IO_END is the normal way out and becomes IO_OK below.
  while ((res = iload->OpenChunk()) == IO_OK) {
    ULONG nb = 0;
    switch (iload->CurChunkID()) {
    case kBaseChunksWrapper: res = RefAnim::Load(iload); break;
    case kBitsChunk: res = iload->Read(&bits_, sizeof(bits_), &nb); break;
    case kTextChunk: res = ReadString(iload, text_); break;
    case kFontChunk: res = ReadString(iload, font_); break;
    case kStyleChunk: {
      BYTE style[9] = {};
      res = iload->Read(style, sizeof(style), &nb);
      if (res == IO_OK) {
        std::memcpy(&italic_, style, 4);
        std::memcpy(&underline_, style + 4, 4);
        alignment_ = style[8];
      }
      break;
    }
    case kRealWorldMapSizeChunk: res = iload->Read(&realWorldMapSize_, sizeof(realWorldMapSize_), &nb); break;
    default: break;
    }
    if (res != IO_OK) return res;
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

ReferenceTarget* RefAnimText::Clone(RemapDir& remap) {
  auto* copy = new RefAnimText;
  BaseClone(this, copy, remap);
  copy->bits_ = bits_;
  copy->text_ = text_;
  copy->font_ = font_;
  copy->italic_ = italic_;
  copy->underline_ = underline_;
  copy->alignment_ = alignment_;
  copy->realWorldMapSize_ = realWorldMapSize_;
  return copy;
}

MSTR& RefAnimText::GetInfo(MSTR& text) {
  RefAnim::GetInfo(text);
  text.Append(L"\nOverridden Params: ");
  if (bits_ == 0) text.Append(L"none, ");
  for (const BitLabel& l : kLabels)
    if (bits_ & l.bit) text.Append(l.label);
  return text;
}

void RefAnimText::PrintInfo() {
  RefAnim::PrintInfo();
  the_listener->wputs(L"\n");
  the_listener->flush();
}

MSTR& RefAnimText::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_TEXT); }

ClassDesc2* GetRefAnimTextDesc() {
  static RefAnimTextClassDesc desc;
  return &desc;
}
