// ITextObject: what a text shape answers to GetInterface(I_TEXTOBJECT): its
// text, font and style, read and changed by callers that do not know the
// shape's class. Every change is undoable and tells the shape's dependents
// REFMSG_CHANGE with part id kTextPart.
#pragma once

#include "core/HostTypes.h"
#include "core/WStr.h"
#include "refs/RefTypes.h"

constexpr ULONG I_TEXTOBJECT = 0x1140;
constexpr PartID kTextPart = 3;

// Style flags of ChangeFont.
constexpr DWORD TEXTOBJ_ITALIC = 0x2;
constexpr DWORD TEXTOBJ_UNDERLINE = 0x4;

// Alignment values.
enum TextAlignment : int { kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2, kAlignJustified = 3 };

class ITextObject {
public:
  virtual ~ITextObject() = default;
  // FALSE, leaving the text as it was, when the shape's font cannot show
  // every character of text.
  virtual BOOL ChangeText(MSTR text) = 0;
  // The font by name; italic and underline from the style flags.
  virtual BOOL ChangeFont(MSTR name, DWORD styleFlags) = 0;
  virtual MSTR GetFont() = 0;
  virtual MSTR GetString() = 0;
  virtual BOOL GetItalic() = 0;
  virtual BOOL GetUnderline() = 0;
  virtual BOOL SetItalic(BOOL on) = 0;
  virtual BOOL SetUnderline(BOOL on) = 0;
  virtual int GetAlignment() = 0;
  // FALSE for a value outside TextAlignment.
  virtual BOOL SetAlignment(int alignment) = 0;
};
