// Unique names by numbering, name prefixes, paths and temporary folders, and
// tables of owned strings.
#include "util/NameNumbering.h"
#include "util/PathUtils.h"
#include "util/StringTabUtils.h"

#include "scene/DummyObject.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "win/HostDirectories.h"
#include "win/HostPaths.h"

#include <gtest/gtest.h>

#include <cwctype>

namespace {

// The new number has at least three digits, so "Box9" becomes "Box010". Longer runs keep their
// width, as in "Box0099" to "Box0100", and grow when the carry needs it, as in "Box999" to
// "Box1000". Digits that are not at the end don't count: "Box 001 x" gets a fresh "001".
TEST(IncrementNameNumber, CountsTheTrailingDigitsUpAsText) {
  struct Row {
    const wchar_t* name;
    const wchar_t* next;
  };
  const Row rows[] = {
      {L"Box", L"Box001"},
      {L"", L"001"},
      {L"Box9", L"Box010"},
      {L"Box009", L"Box010"},
      {L"Box0999", L"Box1000"},
      {L"Box999", L"Box1000"},
      {L"Box0099", L"Box0100"},
      {L"Layer 12", L"Layer 013"},
      {L"12", L"013"},
      {L"Box 001 x", L"Box 001 x001"},
      // Runs too long for any machine number (dates and times in names).
      {L"Shot_20231231235959", L"Shot_20231231235960"},
      {L"Take99999999999999999999", L"Take100000000000000000000"},
      {L"v00000000000000000000009", L"v00000000000000000000010"},
  };
  for (const Row& r : rows) {
    WStr name(r.name);
    IncrementNameNumber(name);
    EXPECT_EQ(name, WStr(r.next)) << WStr(r.name).ToUTF8();
  }
}

// The result is true when the prefix is missing, and the name must then be unchanged. An empty
// prefix counts as present and removes nothing, letter case matters, and "Ref_Ref_Box" loses just
// the first "Ref_".
TEST(StripNamePrefix, TakesThePrefixAndUnderscoreOffOrSaysTheNameLacksIt) {
  struct Row {
    const wchar_t* prefix;
    const wchar_t* name;
    bool lacks;
    const wchar_t* after;
  };
  const Row rows[] = {
      {L"Ref", L"Ref_Box", false, L"Box"},  {L"Ref", L"RefBox", true, L"RefBox"}, {L"Ref", L"Ref", true, L"Ref"},
      {L"", L"Ref_Box", false, L"Ref_Box"}, {L"Ref", L"ref_Box", true, L"ref_Box"}, {L"Ref", L"Ref_", false, L""},
      {L"Ref", L"Ref_Ref_Box", false, L"Ref_Box"},
  };
  for (const Row& r : rows) {
    WStr name(r.name);
    EXPECT_EQ(StripNamePrefix(WStr(r.prefix), name), r.lacks) << WStr(r.name).ToUTF8();
    EXPECT_EQ(name, WStr(r.after)) << WStr(r.name).ToUTF8();
  }
}

// Keeps a table of helper nodes beside the scene, because MakeUniqueHelperName checks names
// against the table it is given and not against the whole scene.
class UniqueHelperName : public ::testing::Test {
protected:
  void SetUp() override { GetCOREInterface()->ResetScene(); }
  void TearDown() override { GetCOREInterface()->ResetScene(); }
  void Helper(const wchar_t* name) {
    INode* node = GetCOREInterface()->CreateObjectNode(new DummyObject);
    node->SetName(name);
    // This form of Append takes a count and the address of the first element, hence the address of
    // the local pointer.
    helpers_.Append(1, &node);
  }

  INodeTab helpers_;
};

TEST_F(UniqueHelperName, NumbersPastEveryHelperThatCarriesTheName) {
  EXPECT_EQ(MakeUniqueHelperName(L"scene", helpers_), WStr(L"scene")) << "no helpers at all";
  Helper(L"scene");
  Helper(L"scene002");
  Helper(L"scene001");
  // A node that is not among the helpers does not take a name.
  GetCOREInterface()->CreateObjectNode(new DummyObject)->SetName(L"scene003");
  // "scene", "scene001" and "scene002" are taken, whatever their order in the table, so the first
  // free name is "scene003".
  EXPECT_EQ(MakeUniqueHelperName(L"scene", helpers_), WStr(L"scene003"));
  EXPECT_EQ(MakeUniqueHelperName(L"shot99", helpers_), WStr(L"shot99")) << "a free name ending in digits stays";
  // A taken name that ends in a number counts on from that number: 002 leads to 003, not back to
  // the free "scene001".
  EXPECT_EQ(MakeUniqueHelperName(L"scene002", helpers_), WStr(L"scene003"));
}

// The base name ends at the first dot after the folder, so "scene.v2.max" gives "scene" and
// ".hidden" gives an empty name. Both slashes separate folders, and a path without any comes back
// whole as its own folder.
TEST(Paths, BaseNamesAndFolders) {
  struct Row {
    const wchar_t* path;
    const wchar_t* base;
    const wchar_t* folder;
  };
  const Row rows[] = {
      {L"C:\\a\\scene.v2.max", L"scene", L"C:\\a"},
      {L"C:/x/y.max", L"y", L"C:/x"},
      {L"scene.max", L"scene", L"scene.max"},
      {L"/work/refs/shot_010", L"shot_010", L"/work/refs"}, // no "." after a folder: the whole file name
      {L"C:\\refs\\Shot", L"Shot", L"C:\\refs"},
      {L"scene", L"", L"scene"}, // a bare word is no file name
      {L"C:\\a/b\\c.max", L"c", L"C:\\a/b"},
      {L"/folder/.hidden", L"", L"/folder"},
      {L"", L"", L""},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(GetFileBaseName(WStr(r.path)), WStr(r.base)) << WStr(r.path).ToUTF8();
    EXPECT_EQ(GetFolderOfPath(WStr(r.path)), WStr(r.folder)) << WStr(r.path).ToUTF8();
  }
}

TEST(Paths, TemporaryFoldersCompareExactly) {
  const WStr work = GetWorkFolder();
  EXPECT_EQ(work, WStr(std::wstring(GetHostDirectory(APP_TEMP_DIR)) + L"/"));
  const WStr temp = GetSystemTempFolder();
  // Must hold before the next line, since back() on an empty string is undefined.
  ASSERT_FALSE(temp.isNull());
  // The paths below append names straight to this text and rely on the closing slash.
  EXPECT_EQ(temp.str().back(), L'/');

  EXPECT_TRUE(IsPathInTempFolders(WStr(temp.str() + L"net/scene.max")));
  EXPECT_TRUE(IsTempPath(WStr(work.str() + L"KelvaronsBipData.bip")));
  std::wstring upper = temp.str() + L"scene.max";
  for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
  // If upper-casing leaves the folder's text as it was, the path still lies in the folder and
  // there is nothing to check.
  if (upper.compare(0, temp.Length(), temp.str()) != 0) {
    EXPECT_FALSE(IsPathInTempFolders(WStr(upper))) << "letter case counts";
  }
  EXPECT_FALSE(IsPathInTempFolders(WStr(L"relative/scene.max")));

  EXPECT_TRUE(StartsWith(WStr(L"abc"), WStr(L"")));
  EXPECT_TRUE(StartsWith(WStr(L"abc"), WStr(L"ab")));
  EXPECT_FALSE(StartsWith(WStr(L"ab"), WStr(L"abc")));
  EXPECT_FALSE(StartsWith(WStr(L"Abc"), WStr(L"ab")));
}

TEST(StringTabs, CopyFindRemoveAndClear) {
  StringTab tab;
  for (const wchar_t* s : {L"a", L"b", L"a", L"c"}) tab.Append(new WStr(s));
  // A null entry is allowed in these tables, and copying, searching, removing and clearing all
  // have to cope with it.
  tab.Append(nullptr);

  StringTab copy = CopyStringTab(tab);
  ASSERT_EQ(copy.Count(), 5);
  EXPECT_NE(copy[0], tab[0]) << "copies, not shared strings";
  EXPECT_EQ(*copy[3], WStr(L"c"));
  EXPECT_EQ(copy[4], nullptr);

  EXPECT_EQ(FindStringInTab(tab, L"a"), 2) << "the last equal entry";
  EXPECT_EQ(FindStringInTab(tab, L"z"), -1);
  EXPECT_EQ(FindStringInTab(StringTab{}, L"a"), -1);

  // Removes both equal entries, not just the one the search reports: five entries less two leave
  // three, with the rest moved down in order and the null entry last.
  RemoveStringFromTab(tab, L"a");
  ASSERT_EQ(tab.Count(), 3);
  EXPECT_EQ(*tab[0], WStr(L"b"));
  EXPECT_EQ(*tab[1], WStr(L"c"));

  // Both tables need clearing, because the copy holds strings of its own.
  ClearStringTab(tab);
  ClearStringTab(copy);
  EXPECT_EQ(tab.Count(), 0);
  EXPECT_EQ(copy.Count(), 0);
}

} // namespace
