// A long link list and its index against a plain vector doing the same:
// entries leave mostly from the front, as a merge's nodes are deleted in the
// order they came, and also anywhere; new ones are appended, and entries are
// put back at a position as undo does. The list's entries, membership and
// positions must read as the vector's after every step, however its holes
// were dropped.
#include "refs/LinkIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct Item {};

TEST(LinkIndexTest, AnswersAsAVectorThroughDropsFromTheFrontAnywhereAppendsAndPutBacks) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::vector<Item> items(600);
    LinkList<Item> list;
    std::vector<Item*> expected;
    std::vector<Item*> out;
    for (Item& item : items) out.push_back(&item);
    std::mt19937 random(seed);
    bool growing = true;
    unsigned drains = 0;
    const auto takeOut = [&](std::size_t at) {
      Item* item = expected[at];
      expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
      ASSERT_TRUE(LinkIndex<Item>::Remove(list, item));
      ASSERT_FALSE(LinkIndex<Item>::Remove(list, item)) << "removed twice";
      out.push_back(item);
    };
    for (int step = 0; step < 20000; ++step) {
      const unsigned pick = random() % 10;
      // Runs of growth and of drain: holes pile up at the front, entries are
      // put back while earlier holes are dropped, and every third drain
      // empties the list, so that it passes its index's threshold again.
      if (growing && expected.size() >= 300) growing = false;
      if (!growing && expected.size() <= (drains % 3 == 2 ? 0u : 100u)) {
        growing = true;
        ++drains;
      }
      const bool grow = growing ? pick < 8 : pick < 1;
      if (grow && !out.empty()) {
        const std::size_t which = random() % out.size();
        Item* item = out[which];
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(which));
        if (pick % 2 == 0) {
          LinkIndex<Item>::Append(list, item);
          expected.push_back(item);
        } else {
          const std::size_t at = random() % (expected.size() + 1);
          LinkIndex<Item>::Insert(list, item, static_cast<int>(at));
          expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), item);
        }
      } else if (!expected.empty()) {
        // Mostly the first entry, the usual order of a deletion.
        takeOut(pick < 8 ? 0 : random() % expected.size());
      }
      ASSERT_EQ(LinkIndex<Item>::Entries(list), expected) << "step " << step;
      const std::size_t first = LinkIndex<Item>::First(list);
      ASSERT_TRUE(expected.empty() || (first < list.size() && list[first] == expected.front())) << "step " << step;
      for (int probe = 0; probe < 4; ++probe) {
        Item* item = &items[random() % items.size()];
        const auto at = std::find(expected.begin(), expected.end(), item);
        ASSERT_EQ(LinkIndex<Item>::Contains(list, item), at != expected.end()) << "step " << step;
        ASSERT_EQ(LinkIndex<Item>::Position(list, item), at == expected.end() ? -1 : static_cast<int>(at - expected.begin()))
            << "step " << step;
      }
    }
    LinkIndex<Item>::Clear(list);
  }
}

} // namespace
