// The undo record of a table of owned strings, through the host's real hold.
#include "records/StringTabRestore.h"
#include "undo/Hold.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A table that owns its strings, like the helper's names of nodes to delete.
class OwnedTable {
public:
  OwnedTable(std::initializer_list<const wchar_t*> names) {
    for (const wchar_t* n : names) tab.Append(new WStr(n));
  }
  // Frees whatever strings the table holds at the end, including those an undo or redo put back,
  // so the table must own them by then.
  ~OwnedTable() {
    for (WStr* s : tab) delete s;
  }
  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> out;
    for (const WStr* s : tab) out.push_back(s->str());
    return out;
  }
  StringTab tab;
};

class StringTabRestoreTest : public ::testing::Test {
protected:
  // The undo records keep the address of a table local to a test body, so the buffer is emptied
  // before a later test could undo into a table that is gone.
  void SetUp() override { theHold.ClearUndoBuffer(); }
  void TearDown() override { theHold.ClearUndoBuffer(); }
};

using Names = std::vector<std::wstring>;

TEST_F(StringTabRestoreTest, UndoDropsAnAppendedNameAndRedoBringsItBack) {
  OwnedTable t{L"Box001", L"Sphere001"};

  theHold.Begin();
  // The record must go in before the table changes, because it copies the strings as they are when
  // it is made.
  theHold.Put(new StringTabRestore(&t.tab));
  t.tab.Append(new WStr(L"Teapot001"));
  theHold.Accept(L"Delete node");

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(t.Names(), (Names{L"Box001", L"Sphere001"}));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(t.Names(), (Names{L"Box001", L"Sphere001", L"Teapot001"}));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(t.Names(), (Names{L"Box001", L"Sphere001"}));
}

TEST_F(StringTabRestoreTest, UndoPutsRemovedNamesBackInTheirOrder) {
  OwnedTable t{L"A", L"B", L"A", L"C"};

  theHold.Begin();
  theHold.Put(new StringTabRestore(&t.tab));
  // Counting down keeps the indexes still to be visited valid when Delete closes a gap: here the
  // entries at 2 and then 0 go, leaving B and C.
  for (int i = t.tab.Count() - 1; i >= 0; --i) {
    if (*t.tab[i] == L"A") {
      delete t.tab[i];
      t.tab.Delete(i, 1);
    }
  }
  theHold.Accept(L"Remove name");
  EXPECT_EQ(t.Names(), (Names{L"B", L"C"}));

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(t.Names(), (Names{L"A", L"B", L"A", L"C"}));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(t.Names(), (Names{L"B", L"C"}));
}

TEST_F(StringTabRestoreTest, SnapshotIsADeepCopy) {
  OwnedTable t{L"Box001"};
  theHold.Begin();
  theHold.Put(new StringTabRestore(&t.tab));
  // Editing a live string in place must not reach the snapshot.
  *t.tab[0] = L"Renamed";
  // Cancel puts the snapshot back, so Box001 returns although the live string was overwritten.
  theHold.Cancel();
  EXPECT_EQ(t.Names(), (Names{L"Box001"}));
}

TEST(StringTabRestore, SizeIsForty) {
  StringTab empty;
  EXPECT_EQ(StringTabRestore(&empty).Size(), 40);
}

} // namespace
