// TextShape: the host's text shape (Class_ID (0x1993, 0)), a shape that
// draws a line of text in a font. Its text, font, italic, underline and
// alignment are its own state, read and changed through ITextObject
// (GetInterface(I_TEXTOBJECT)); its rendering parameters and real-world map
// size switch are the shape base's. The stand-in draws no curves.
//
// Which characters a font can show is a stand-in rule: "Arial" shows every
// character, any other font only those up to U+00FF. Scripts make it with
// `text` and reach `.text`, `.font`, `.italic`, `.underline` and
// `.alignment` on it and on its node.
#pragma once

#include "ITextObject.h"
#include "CurvelessShape.h"

constexpr Class_ID TEXT_SHAPE_CLASS_ID{0x00001993, 0x00000000};

class TextShape : public CurvelessShape, public ITextObject {
public:
  // The shape's own state, one undo record per change.
  struct State {
    MSTR text = MSTR(L"Text");
    MSTR font = MSTR(L"Arial");
    BOOL italic = FALSE;
    BOOL underline = FALSE;
    int alignment = kAlignLeft;
  };

  // Scene-file chunks of the state.
  static constexpr USHORT kTextChunk = 0x0600;
  static constexpr USHORT kFontChunk = 0x0601;
  static constexpr USHORT kStyleChunk = 0x0602;

  TextShape() = default;

  Class_ID ClassID() override { return TEXT_SHAPE_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  void* GetInterface(ULONG id) override;
  using CurvelessShape::GetInterface;
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Text"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  // Changes of the rendering parameters reach the dependents by propagation.
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  ReferenceTarget* Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  // ITextObject.
  BOOL ChangeText(MSTR text) override;
  BOOL ChangeFont(MSTR name, DWORD styleFlags) override;
  MSTR GetFont() override { return state_.font; }
  MSTR GetString() override { return state_.text; }
  BOOL GetItalic() override { return state_.italic; }
  BOOL GetUnderline() override { return state_.underline; }
  BOOL SetItalic(BOOL on) override;
  BOOL SetUnderline(BOOL on) override;
  int GetAlignment() override { return state_.alignment; }
  BOOL SetAlignment(int alignment) override;

  // Whether font can show every character of text (the stand-in rule above).
  static bool FontShows(const MSTR& font, const MSTR& text);


private:
  // Puts next in place (undoable while the hold records) and tells the
  // dependents; nothing when it equals the state.
  void Change(const State& next);
  void Put(const State& state);

  State state_;
};
