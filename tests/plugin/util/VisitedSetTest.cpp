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

// Contains answers by address, before and after the move to hashing, and
// leaves the set as it was: an object asked about is still new to Insert.
TEST(VisitedSet, ContainsAnswersByAddressWithoutAdding) {
  for (int count : {3, 40}) {
    SCOPED_TRACE(count);
    std::vector<int> objects(static_cast<std::size_t>(count));
    int outsider = 0;
    VisitedSet<int, 4> set;
    for (int& object : objects) set.Insert(&object);
    for (const int& object : objects) EXPECT_TRUE(set.Contains(static_cast<const void*>(&object)));
    EXPECT_FALSE(set.Contains(&outsider));
    EXPECT_TRUE(set.Insert(&outsider));
  }
}

} // namespace
