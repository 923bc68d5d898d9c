// RefAnimText: the record kind that follows a text shape of a referenced
// node: its text, font, italic, underline, alignment and real-world map size
// switch. Each local edit (REFMSG_CHANGE part id 3, or 2 for the switch,
// while Idle) sets the property's bit and Modified; a reload writes the
// values of the set bits onto the fresh shape and takes the others from it.
//
// The shape is read and written through the host's text object interface
// (GetInterface(0x1140)) and ShapeObject's switch. The text and font bits go
// without undo records (undoing such an edit leaves its bit set; Modified is
// undone); the other bits are undoable.
//
// IsModified answers FALSE: the shape is a real dependency only while the
// record is Replaced or LocDep.
//
// Persistence: 0x29 the base chunks, 0x2A the bits (1 byte), 0x2B the text,
// 0x2C the font (wide strings), 0x2D italic, underline (32-bit ints) and
// alignment (1 byte), 0x2E the switch (32-bit int).
#pragma once

#include "records/RefAnim.h"

class ITextObject;

class RefAnimText : public RefAnim {
public:
  // The override bits, in the order of the info text.
  enum TextBits : BYTE {
    kTextBit = 0x01,
    kFontBit = 0x02,
    kItalicBit = 0x04,
    kUnderlineBit = 0x08,
    kAlignmentBit = 0x10,
    kRealWorldMapSizeBit = 0x20,
  };

  static constexpr USHORT kBitsChunk = 0x2A;
  static constexpr USHORT kTextChunk = 0x2B;
  static constexpr USHORT kFontChunk = 0x2C;
  static constexpr USHORT kStyleChunk = 0x2D;
  static constexpr USHORT kRealWorldMapSizeChunk = 0x2E;

  Class_ID ClassID() override { return kClassID; }
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  ReferenceTarget* Clone(RemapDir& remap) override;

  // Binds and captures all six values.
  void SetAnim(ReferenceTarget* anim) override;
  void Override(Animatable* root) override;
  BOOL IsModified() override { return FALSE; }
  void PrintInfo() override;
  MSTR& GetInfo(MSTR& text) override;
  MSTR& GetTypeName(MSTR& text) override;

  BYTE GetTextBits() const { return bits_; }
  const MSTR& GetKeptText() const { return text_; }
  const MSTR& GetKeptFont() const { return font_; }

  static constexpr Class_ID kClassID = RefAnimClassID(0x3001C);

private:
  // Reads the six values from the tracked shape; nothing without the text
  // object interface.
  void Capture();
  // Detects the edits of one message of part id 3 (the text object's
  // values) or 2 (the switch).
  void DetectTextChange(ITextObject& text);
  void DetectSwitchChange(Animatable* shape);
  // Sets Modified (undoable) and bit (with an undo record when undoable)
  // when they are not set yet.
  void MarkProperty(BYTE bit, BOOL undoable);
  // Writes the kept values of the set bits into the fresh shape and takes
  // the others from it.
  void WriteBack(Animatable* shape, ITextObject& text);

  BYTE bits_ = 0;
  MSTR text_;
  MSTR font_;
  int italic_ = 0;
  int underline_ = 0;
  BYTE alignment_ = 0;
  int realWorldMapSize_ = 0;
};

ClassDesc2* GetRefAnimTextDesc();
