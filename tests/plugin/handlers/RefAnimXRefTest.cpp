// The external-reference record: a re-path is found by Collect, not by the
// change message, and keeps the local object through a reload, after which
// the waiting item is updated once; an edit reached through an interface
// the object lacks is no difference; a Modified record keeps what it read.
#include "plugin/handlers/ObjectKindFixture.h"

#include "handlers/objects/RefAnimXRef.h"
#include "objects/XRefObject.h"

#include <functional>

namespace {

using RefAnimXRefTest = ObjectKindFixture;

XRefObject* Item(const wchar_t* file, const wchar_t* item) { return new XRefObject(MSTR(file), MSTR(item)); }

TEST_F(RefAnimXRefTest, ARePathIsFoundAtCollectAndKeepsTheLocalObjectThroughAReload) {
  XRefObject* loaded = Item(L"/scenes/trees.max", L"Oak");
  auto* record = Bind<RefAnimXRef>(loaded);
  EXPECT_EQ(record->GetFields().fileName, MSTR(L"/scenes/trees.max"));
  EXPECT_FALSE(loaded->WaitsForUpdate());

  Undoable([&] { loaded->SetSource(MSTR(L"/scenes/pines.max"), MSTR(L"Oak")); });
  EXPECT_FALSE(record->TestFlag(RefAnim::Modified)) << "messages are not read";
  EXPECT_TRUE(loaded->WaitsForUpdate());

  // The source changed another value; the local object stays whole.
  XRefObject* fresh = Item(L"/scenes/trees.max", L"Oak");
  fresh->SetDisplayProxy(1);
  ObjectRoot root(fresh);
  Reload(record, root);
  EXPECT_TRUE(record->TestFlag(RefAnim::Modified));
  EXPECT_EQ(root.GetReference(0), loaded);
  EXPECT_EQ(record->GetAnim(), loaded);
  EXPECT_EQ(record->GetFields().fileName, MSTR(L"/scenes/trees.max")) << "the snapshot stays frozen";

  // The end of the load: the waiting item is updated, once.
  record->PostOverride();
  record->PostOverride();
  EXPECT_FALSE(loaded->WaitsForUpdate());
  EXPECT_EQ(loaded->UpdateCount(), 1);
}

TEST_F(RefAnimXRefTest, OnlyTheInterfacesTheObjectHasAreCompared) {
  const struct {
    const char* what;
    bool withUseLocal;
    std::function<void(XRefObject&)> edit;
    bool modified;
  } rows[] = {
      {"item name", true, [](XRefObject& x) { x.SetSource(MSTR(L"/scenes/trees.max"), MSTR(L"Elm")); }, true},
      {"proxy file", true, [](XRefObject& x) { x.SetProxyFile(MSTR(L"/scenes/low.max")); }, true},
      {"render proxy", true, [](XRefObject& x) { x.SetRenderProxy(1); }, true},
      {"use local", true, [](XRefObject& x) { x.SetUseLocal(1); }, true},
      {"use local without its interface", false, [](XRefObject& x) { x.SetUseLocal(1); }, false},
      {"nothing", true, [](XRefObject&) {}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    XRefObject* loaded = Item(L"/scenes/trees.max", L"Oak");
    if (!row.withUseLocal) loaded->DropUseLocalInterface();
    auto* record = Bind<RefAnimXRef>(loaded);
    Undoable([&] { row.edit(*loaded); });
    Collect(record);
    EXPECT_EQ(record->TestFlag(RefAnim::Modified) != 0, row.modified);
  }
}

} // namespace
