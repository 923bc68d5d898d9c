// The text record: each property edited locally is written onto the reloaded
// shape while the others follow the file; the text and font bits outlive
// an undo of their edit while the style bits do not; a text the fresh font
// cannot show falls back to "Arial"; the record's chunks load back.
#include "plugin/handlers/ObjectKindFixture.h"
#include "plugin/support/RecordChunks.h"

#include "handlers/objects/RefAnimText.h"
#include "objects/TextShape.h"

#include <functional>
#include <string>

namespace {

using RefAnimTextTest = ObjectKindFixture;

std::string Utf8(const MSTR& s) { return WStr(s.data()).ToUTF8(); }

// What the test reads of a shape, one line.
std::string Describe(TextShape& shape) {
  return Utf8(shape.GetString()) + "|" + Utf8(shape.GetFont()) + "|" + std::to_string(shape.GetItalic()) + "|" +
         std::to_string(shape.GetUnderline()) + "|" + std::to_string(shape.GetAlignment()) + "|" +
         std::to_string(shape.GetUsePhysicalScaleUVs());
}

// The file's shape as first loaded: "Text" in Arial, underlined.
TextShape* FirstSource() {
  auto* shape = new TextShape;
  shape->SetUnderline(TRUE);
  return shape;
}

// The file's shape as the source changed it later: text, font and
// alignment.
TextShape* ChangedSource() {
  auto* shape = FirstSource();
  shape->ChangeFont(MSTR(L"Courier"), TEXTOBJ_UNDERLINE);
  shape->ChangeText(MSTR(L"Closed"));
  shape->SetAlignment(kAlignRight);
  return shape;
}

TEST_F(RefAnimTextTest, EachLocalPropertyIsWrittenOntoTheReloadedShapeAndTheOthersFollowTheFile) {
  const struct {
    const char* what;
    std::function<void(TextShape&)> edit;
    std::string reloaded;
    const char* label;
  } rows[] = {
      {"text", [](TextShape& s) { s.ChangeText(MSTR(L"Welcome")); }, "Welcome|Courier|0|1|2|0", "text, "},
      {"font", [](TextShape& s) { s.ChangeFont(MSTR(L"Times"), TEXTOBJ_UNDERLINE); }, "Closed|Times|0|1|2|0",
       "fontName, "},
      {"italic", [](TextShape& s) { s.SetItalic(TRUE); }, "Closed|Courier|1|1|2|0", "italic, "},
      {"underline", [](TextShape& s) { s.SetUnderline(FALSE); }, "Closed|Courier|0|0|2|0", "underline, "},
      {"alignment", [](TextShape& s) { s.SetAlignment(kAlignCenter); }, "Closed|Courier|0|1|1|0", "alignment, "},
      {"real-world map size", [](TextShape& s) { s.SetUsePhysicalScaleUVs(TRUE); }, "Closed|Courier|0|1|2|1",
       "RWMS, "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TextShape* loaded = FirstSource();
    auto* record = Bind<RefAnimText>(loaded);
    Undoable([&] { row.edit(*loaded); });
    EXPECT_TRUE(record->TestFlag(RefAnim::Modified));

    TextShape* fresh = ChangedSource();
    ObjectRoot root(fresh);
    Reload(record, root);
    EXPECT_EQ(record->GetAnim(), fresh);
    EXPECT_EQ(Describe(*fresh), row.reloaded);
    MSTR info;
    const std::string text = Utf8(record->GetInfo(info));
    EXPECT_EQ(text.substr(text.find("Overridden Params: ")), std::string("Overridden Params: ") + row.label);
  }
}

TEST_F(RefAnimTextTest, AnUneditedRecordTakesTheReloadedValues) {
  auto* record = Bind<RefAnimText>(new TextShape);
  TextShape* fresh = ChangedSource();
  ObjectRoot root(fresh);
  Reload(record, root);
  EXPECT_EQ(Describe(*fresh), "Closed|Courier|0|1|2|0");
  EXPECT_EQ(Utf8(record->GetKeptText()), "Closed");
  EXPECT_EQ(record->GetTextBits(), 0);
}

TEST_F(RefAnimTextTest, UndoTakesBackTheStyleBitsButNotTheTextAndFontBits) {
  const struct {
    const char* what;
    std::function<void(TextShape&)> edit;
    BYTE bitAfterUndo;
  } rows[] = {
      {"text", [](TextShape& s) { s.ChangeText(MSTR(L"Welcome")); }, RefAnimText::kTextBit},
      {"font", [](TextShape& s) { s.ChangeFont(MSTR(L"Times"), 0); }, RefAnimText::kFontBit},
      {"italic", [](TextShape& s) { s.SetItalic(TRUE); }, 0},
      {"alignment", [](TextShape& s) { s.SetAlignment(kAlignJustified); }, 0},
      {"real-world map size", [](TextShape& s) { s.SetUsePhysicalScaleUVs(TRUE); }, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    auto* shape = new TextShape;
    auto* record = Bind<RefAnimText>(shape);
    Undoable([&] { row.edit(*shape); });
    theHold.Undo();
    EXPECT_FALSE(record->TestFlag(RefAnim::Modified));
    EXPECT_EQ(record->GetTextBits(), row.bitAfterUndo);
    // The undone value is kept again, so the same edit counts once more.
    Undoable([&] { row.edit(*shape); });
    EXPECT_TRUE(record->TestFlag(RefAnim::Modified));
  }
}

TEST_F(RefAnimTextTest, ATextTheReloadedFontCannotShowFallsBackToArial) {
  auto* loaded = new TextShape;
  auto* record = Bind<RefAnimText>(loaded);
  Undoable([&] { loaded->ChangeText(MSTR(L"Caf\u00e9 \u20ac5")); });

  // The source picked a font without the euro sign.
  auto* fresh = new TextShape;
  fresh->ChangeFont(MSTR(L"Courier"), TEXTOBJ_UNDERLINE);
  ASSERT_FALSE(TextShape::FontShows(MSTR(L"Courier"), MSTR(L"Caf\u00e9 \u20ac5")));
  ObjectRoot root(fresh);
  Reload(record, root);
  EXPECT_EQ(fresh->GetString(), MSTR(L"Caf\u00e9 \u20ac5"));
  EXPECT_EQ(fresh->GetFont(), MSTR(L"Arial"));
  EXPECT_TRUE(fresh->GetUnderline()) << "the style stays";
}

TEST_F(RefAnimTextTest, ChunksLoadBackAndAShortStyleChunkFailsTheLoad) {
  auto* shape = new TextShape;
  auto* record = Bind<RefAnimText>(shape);
  Undoable([&] {
    shape->ChangeText(MSTR(L"Welcome"));
    shape->SetAlignment(kAlignCenter);
  });
  const std::vector<BYTE> bytes = SavedChunks(*record);
  RefAnimText copy;
  ASSERT_EQ(LoadChunks(copy, bytes), IO_OK);
  EXPECT_EQ(copy.GetTextBits(), RefAnimText::kTextBit | RefAnimText::kAlignmentBit);
  EXPECT_EQ(copy.GetKeptText(), MSTR(L"Welcome"));
  EXPECT_EQ(copy.GetKeptFont(), MSTR(L"Arial"));
  EXPECT_TRUE(copy.TestFlag(RefAnim::Modified));
  EXPECT_EQ(SavedChunks(copy), bytes);

  // A style chunk of 8 bytes instead of 9: the read fails and so does the
  // load.
  ChunkWriter writer;
  writer.BeginChunk(RefAnimText::kStyleChunk);
  const BYTE shortStyle[8] = {};
  writer.Write(shortStyle, sizeof(shortStyle));
  writer.EndChunk();
  RefAnimText damaged;
  EXPECT_NE(LoadChunks(damaged, writer.Bytes()), IO_OK);
}

} // namespace
