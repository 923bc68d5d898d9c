// The records' tables of plain values: added values are zero also where the
// block held values before, growing keeps the values, and a copy takes a
// block of its own only when the one there is too small.
#include "util/HostHeapTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Pair {
  int a;
  int b;
};

using Table = HostHeapTable<Pair>;

std::vector<int> Values(const Table& table) {
  std::vector<int> values;
  for (std::size_t i = 0; i < table.size(); ++i) values.push_back(table[i].a * 100 + table[i].b);
  return values;
}

TEST(HostHeapTable, AddedValuesAreZeroAndGrowingKeepsTheValues) {
  Table table;
  table.emplace_back();
  table[0] = {1, 2};
  table.resize(3);
  table[2] = {5, 6};
  for (int i = 0; i < 40; ++i) table.emplace_back();
  ASSERT_EQ(table.size(), 43u);
  EXPECT_EQ(table[0].a * 100 + table[0].b, 102);
  EXPECT_EQ(table[1].a + table[1].b, 0);
  EXPECT_EQ(table[2].a * 100 + table[2].b, 506);
  EXPECT_EQ(table.back().a + table.back().b, 0);
  // An emptied table keeps its block, and values added again are zero.
  const Pair* block = table.data();
  table.clear();
  table.resize(3);
  EXPECT_EQ(table.data(), block);
  EXPECT_EQ(Values(table), (std::vector<int>{0, 0, 0}));
}

TEST(HostHeapTable, AssignCopiesIntoItsOwnBlockWhenItFits) {
  Table source;
  source.resize(4);
  for (int i = 0; i < 4; ++i) source[static_cast<std::size_t>(i)] = {i, i + 1};
  Table copy;
  copy.assign(source.data(), source.data() + 4);
  EXPECT_EQ(copy.capacity(), 4u);
  EXPECT_EQ(Values(copy), (std::vector<int>{1, 102, 203, 304}));
  const Pair* block = copy.data();
  copy.assign(source.data() + 1, source.data() + 3);
  EXPECT_EQ(copy.data(), block);
  EXPECT_EQ(Values(copy), (std::vector<int>{102, 203}));
  copy.assign(source.data(), source.data());
  EXPECT_TRUE(copy.empty());
  Table other;
  other.swap(copy);
  EXPECT_EQ(other.data(), block);
  EXPECT_EQ(copy.data(), nullptr);
}

} // namespace
