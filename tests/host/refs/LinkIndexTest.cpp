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

// Appends come in runs that nothing asks about (a scene being read), each
// followed by one question or change that must see them: a removal, an entry
// put in at a position, a position or a membership, mostly of an entry of
// the run, as the list passes its index's threshold both ways.
TEST(LinkIndexTest, AnswersForTheEntriesAppendedSinceItWasLastAsked) {
  std::vector<Item> items(200);
  LinkList<Item> list;
  std::vector<Item*> expected;
  std::vector<Item*> out;
  for (Item& item : items) out.push_back(&item);
  std::mt19937 random(7);
  bool growing = true;
  const auto takeOut = [&](std::size_t at) {
    Item* item = out[at];
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(at));
    return item;
  };
  for (int step = 0; step < 4000; ++step) {
    if (growing && expected.size() >= 150) growing = false;
    if (!growing && expected.size() <= 10) growing = true;
    for (unsigned run = growing ? random() % 12 : 0; run > 0 && !out.empty(); --run) {
      Item* item = takeOut(random() % out.size());
      LinkIndex<Item>::Append(list, item);
      expected.push_back(item);
    }
    if (expected.empty()) continue;
    const unsigned where = random() % 3;
    const std::size_t at = where == 0   ? 0
                           : where == 1 ? expected.size() - 1 - random() % std::min<std::size_t>(expected.size(), 8)
                                        : random() % expected.size();
    Item* item = expected[at];
    switch (growing ? random() % 4 : random() % 8) {
    case 1:
      if (!out.empty()) {
        Item* in = takeOut(random() % out.size());
        LinkIndex<Item>::Insert(list, in, static_cast<int>(at));
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), in);
      }
      break;
    case 2:
      ASSERT_EQ(LinkIndex<Item>::Position(list, item), static_cast<int>(at)) << "step " << step;
      break;
    case 3:
      ASSERT_TRUE(LinkIndex<Item>::Contains(list, item)) << "step " << step;
      ASSERT_TRUE(out.empty() || !LinkIndex<Item>::Contains(list, out[random() % out.size()])) << "step " << step;
      break;
    default:
      expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
      ASSERT_TRUE(LinkIndex<Item>::Remove(list, item)) << "step " << step;
      out.push_back(item);
      break;
    }
    ASSERT_EQ(LinkIndex<Item>::Entries(list), expected) << "step " << step;
    const std::size_t first = LinkIndex<Item>::First(list);
    ASSERT_TRUE(expected.empty() || (first < list.size() && list[first] == expected.front())) << "step " << step;
  }
  LinkIndex<Item>::Clear(list);
}

} // namespace
