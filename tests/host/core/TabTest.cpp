// The host's table against a std::vector doing the same. The entries are
// wide strings, which own heap blocks, so an entry moved, copied or
// destroyed one time too many or too few shows under the sanitizers; the
// table starts without a block and grows, shrinks, empties and is copied and
// moved along the way, and an entry of the table itself is appended while
// the table grows.
#include "core/Tab.h"
#include "core/WStr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::wstring> Entries(const Tab<WStr>& table) {
  std::vector<std::wstring> entries;
  for (const WStr& entry : table) entries.emplace_back(entry.data());
  return entries;
}

TEST(TabTest, AnswersAsAVectorThroughAnySequenceOfEdits) {
  Tab<WStr> table;
  std::vector<std::wstring> expected;
  std::mt19937 random(17);
  for (int step = 0; step < 20000; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const int count = table.Count();
    const std::wstring text = L"entry number " + std::to_wstring(step) + L" long enough to own a block";
    switch (random() % 10) {
    case 0:
    case 1: {
      table.Append(WStr(text.c_str()));
      expected.push_back(text);
      break;
    }
    case 2: {
      if (count == 0) break;
      // An entry of the table itself, read while the table may grow.
      const int from = static_cast<int>(random() % count);
      table.Append(table[from]);
      expected.push_back(expected[from]);
      break;
    }
    case 3: {
      const int at = static_cast<int>(random() % (count + 1));
      const int num = static_cast<int>(random() % 4);
      std::vector<WStr> items;
      for (int i = 0; i < num; ++i) items.emplace_back((text + std::to_wstring(i)).c_str());
      table.Insert(at, num, items.data());
      for (int i = 0; i < num; ++i) expected.insert(expected.begin() + at + i, text + std::to_wstring(i));
      break;
    }
    case 4: {
      if (count == 0) break;
      const int start = static_cast<int>(random() % count);
      const int num = static_cast<int>(random() % 5);
      table.Delete(start, num);
      expected.erase(expected.begin() + start, expected.begin() + std::min(count, start + num));
      break;
    }
    case 5: {
      const int n = static_cast<int>(random() % (count + 6));
      table.SetCount(n);
      expected.resize(static_cast<std::size_t>(n));
      break;
    }
    case 6: {
      if (count == 0) break;
      const WStr gone = table[static_cast<int>(random() % count)];
      table.RemoveAll(gone);
      std::erase(expected, std::wstring(gone.data()));
      break;
    }
    case 7: {
      Tab<WStr> copy(table);
      ASSERT_TRUE(copy == table);
      table = Tab<WStr>();
      ASSERT_EQ(table.Count(), 0);
      table = std::move(copy);
      break;
    }
    case 8: {
      if (random() % 8 == 0) {
        table.ZeroCount();
        expected.clear();
      }
      table.Shrink();
      break;
    }
    default:
      table.Resize(count + static_cast<int>(random() % 8));
      break;
    }
    ASSERT_EQ(Entries(table), expected);
    if (!expected.empty()) {
      const std::wstring& last = expected.back();
      const auto first = std::find(expected.begin(), expected.end(), last);
      ASSERT_EQ(table.Find(WStr(last.c_str())), static_cast<int>(first - expected.begin()));
    }
  }
}

TEST(TabTest, ABadIndexThrowsAndChangesNothing) {
  Tab<int> table{1, 2, 3};
  EXPECT_THROW(table[3], MaxSDK::OutOfRangeException);
  EXPECT_THROW(table[-1], MaxSDK::OutOfRangeException);
  EXPECT_THROW(table.Insert(4, 1, table.Addr(0)), MaxSDK::OutOfRangeException);
  EXPECT_THROW(table.Delete(3, 1), MaxSDK::OutOfRangeException);
  EXPECT_TRUE((table == Tab<int>{1, 2, 3}));
  Tab<int> empty;
  EXPECT_THROW(empty[0], MaxSDK::OutOfRangeException);
  EXPECT_EQ(empty.Find(0), -1);
  EXPECT_EQ(empty.begin(), empty.end());
}

} // namespace
