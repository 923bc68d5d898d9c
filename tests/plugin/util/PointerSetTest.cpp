// The load's node list and the pointer set behind it.
#include "helper/LoadNotifications.h"
#include "util/PointerSet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

namespace {

// Addresses a few apart, as small objects lie on the heap: they share their
// low bits and fall into runs of neighbouring slots.
std::vector<int*> Addresses(std::size_t count) {
  std::vector<int*> out;
  for (std::size_t i = 1; i <= count; ++i) out.push_back(reinterpret_cast<int*>(i * 16));
  return out;
}

int* FirstMismatch(const PointerSet<int>& set, const std::set<int*>& expected, const std::vector<int*>& pool) {
  for (int* p : pool)
    if (set.Contains(p) != (expected.count(p) > 0)) return p;
  return nullptr;
}

TEST(PointerSet, MatchesAnOrderedSetThroughInsertsAndErasures) {
  const std::vector<int*> pool = Addresses(600);
  PointerSet<int> set;
  std::set<int*> expected;
  std::mt19937 random(17);
  for (int step = 0; step < 5000; ++step) {
    int* item = pool[random() % pool.size()];
    // Erasures open holes inside runs; the members behind them must stay
    // reachable.
    if (random() % 3 == 0) {
      set.Erase(item);
      expected.erase(item);
    } else {
      set.Insert(item);
      expected.insert(item);
    }
    if (step % 7 == 0) {
      ASSERT_EQ(FirstMismatch(set, expected, pool), nullptr) << "step " << step;
    }
  }
  EXPECT_FALSE(set.Contains(nullptr));
  set.Reset(4);
  EXPECT_EQ(FirstMismatch(set, {}, pool), nullptr);
}

TEST(LoadNodeList, KeepsItsMembersWithTheTable) {
  auto* a = reinterpret_cast<INode*>(std::uintptr_t{64});
  auto* b = reinterpret_cast<INode*>(std::uintptr_t{128});
  auto* c = reinterpret_cast<INode*>(std::uintptr_t{192});
  Tab<INode*> merged;
  for (INode* node : {a, b, a}) merged.Append(1, &node);

  LoadNodeList list;
  list.Assign(merged);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_TRUE(list.Contains(a));
  list.Append(b); // listed: not added again
  list.Append(c);
  list.Append(nullptr);
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list[3], c);

  list.Remove(a); // every occurrence
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0], b);
  EXPECT_EQ(list[1], c);
  EXPECT_FALSE(list.Contains(a));
  list.Append(a);
  EXPECT_EQ(list.Count(), 3);

  list.Assign(Tab<INode*>());
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.Contains(b));
}

} // namespace
