// The flat table against a node-based map doing the same: keys from a small
// range come and go in long runs, so entries share home slots, runs wrap
// around the end of the array and erasing moves entries back over the holes.
#include "core/FlatTable.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

TEST(FlatTableTest, AnswersAsAMapThroughAnySequenceOfSetsInsertsErasesAndTakes) {
  // Few keys keep the table small and crowded; many let it grow and wrap.
  for (unsigned keys : {8u, 40u, 700u}) {
    SCOPED_TRACE(std::to_string(keys) + " keys");
    FlatTable<unsigned, int> table;
    std::map<unsigned, int> expected;
    std::mt19937 random(keys);
    for (int step = 0; step < 20000; ++step) {
      const unsigned key = 1 + random() % keys;
      if (random() % 3 == 0) {
        const auto it = expected.find(key);
        if (step % 2 == 0) {
          ASSERT_EQ(table.Erase(key), it != expected.end()) << "step " << step;
        } else {
          // Take hands over what the key had, and only when it had it.
          int taken = -1;
          ASSERT_EQ(table.Take(key, taken), it != expected.end()) << "step " << step;
          ASSERT_EQ(taken, it != expected.end() ? it->second : -1) << "step " << step;
        }
        if (it != expected.end()) expected.erase(it);
      } else if (step % 3 == 0) {
        // Insert keeps what a key has and stores only for a new one.
        ASSERT_EQ(table.Insert(key, step), expected.emplace(key, step).second) << "step " << step;
      } else {
        table.Set(key, step);
        expected[key] = step;
      }
      if (step % 97 == 0 || keys < 50) {
        for (unsigned k = 1; k <= keys; ++k) {
          const int* found = table.Find(k);
          const auto it = expected.find(k);
          ASSERT_EQ(found != nullptr, it != expected.end()) << "key " << k << " at step " << step;
          if (found) {
            ASSERT_EQ(*found, it->second) << "key " << k << " at step " << step;
          }
        }
      }
      ASSERT_EQ(table.Size(), expected.size());
    }
    table.Clear();
    EXPECT_TRUE(table.Empty());
    EXPECT_EQ(table.Find(1), nullptr);
  }
}

} // namespace
