// The writer's table of saved objects: an object entered at the place a
// miss told must be found afterwards, also when the table had to grow in
// between the miss and the entry, and a second entry must not shadow the
// first.
#include "io/SavedObjectIds.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

TEST(SavedObjectIdsTest, ObjectsEnteredWhereTheirMissPointedAreFoundThroughEveryGrowth) {
  // Objects as the heap lays them out, 16 bytes apart, past several
  // doublings of the table, with and without room made ahead.
  for (const std::size_t reserved : {std::size_t{0}, std::size_t{10}, std::size_t{5000}}) {
    SavedObjectIds ids;
    ids.Reserve(reserved);
    std::vector<long double> objects(3000);
    for (std::size_t i = 0; i < objects.size(); ++i) {
      std::size_t place = 0;
      ASSERT_EQ(ids.FindForEntry(&objects[i], place), -1) << i;
      ids.EnterFound(place, &objects[i], static_cast<int>(i));
      std::size_t again = 0;
      ASSERT_EQ(ids.FindForEntry(&objects[i], again), static_cast<int>(i)) << i;
      EXPECT_FALSE(ids.Insert(&objects[i], -5)) << i;
    }
    for (std::size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(ids.Find(&objects[i]), static_cast<int>(i)) << i;
    EXPECT_EQ(ids.Find(nullptr), -1);
  }
}

} // namespace
