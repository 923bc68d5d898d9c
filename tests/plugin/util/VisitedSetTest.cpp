// The walks' set of objects met: kept in place first, hashed past that.
#include "util/VisitedSet.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every object is met once as new and then again as known, whether the set
// still searches its places, has just filled them, or has moved to hashing
// (objects from before the move included).
TEST(VisitedSet, AnswersEachObjectNewOnceAcrossTheMoveToHashing) {
  for (int count : {3, 4, 5, 40}) {
    SCOPED_TRACE(count);
    std::vector<int> objects(static_cast<std::size_t>(count));
    VisitedSet<int, 4> set;
    for (int& object : objects) {
      EXPECT_TRUE(set.Insert(&object));
      EXPECT_FALSE(set.Insert(&object));
    }
    for (int& object : objects) EXPECT_FALSE(set.Insert(&object));
  }
}

} // namespace
