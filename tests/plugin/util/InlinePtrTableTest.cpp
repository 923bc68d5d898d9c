// The records' small tables of pointers: entries in their room and on the
// heap, through every change and through moves between the two.
#include "util/InlinePtrTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Table = InlinePtrTable<int, 2>;

int values[16];

std::vector<int*> Entries(const Table& table) { return std::vector<int*>(table.begin(), table.end()); }

Table Filled(int count) {
  Table table;
  for (int i = 0; i < count; ++i) table.Append(&values[i]);
  return table;
}

TEST(InlinePtrTable, ChangesKeepTheEntriesInOrderInTheRoomAndOnTheHeap) {
  Table table;
  std::vector<int*> model;
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(table.Append(&values[i]), i);
    model.push_back(&values[i]);
    ASSERT_EQ(Entries(table), model) << "after append " << i;
  }
  int* two[] = {&values[10], &values[11]};
  table.Insert(1, 2, two);
  model.insert(model.begin() + 1, two, two + 2);
  EXPECT_EQ(Entries(table), model);
  table.Delete(0, 3);
  model.erase(model.begin(), model.begin() + 3);
  EXPECT_EQ(Entries(table), model);
  table.Delete(4, 10);
  model.resize(4);
  EXPECT_EQ(Entries(table), model);
  table.SetCount(6);
  model.resize(6, nullptr);
  EXPECT_EQ(Entries(table), model);
  table.ZeroCount();
  EXPECT_EQ(table.Count(), 0);
  table.Insert(0, 1, two);
  EXPECT_EQ(Entries(table), (std::vector<int*>{&values[10]}));
  EXPECT_EQ(table.ToTab().Count(), 1);
}

TEST(InlinePtrTable, BadIndexesThrowAsTheHostTableDoes) {
  Table table = Filled(1);
  EXPECT_THROW(table[1], MaxSDK::OutOfRangeException);
  EXPECT_THROW(table[-1], MaxSDK::OutOfRangeException);
  EXPECT_THROW(table.Delete(1, 1), MaxSDK::OutOfRangeException);
  int* one[] = {&values[0]};
  EXPECT_THROW(table.Insert(2, 1, one), MaxSDK::OutOfRangeException);
  EXPECT_EQ(Entries(table), (std::vector<int*>{&values[0]}));
}

// Each count on either side of the room, moved into a fresh table and over
// tables of each count.
TEST(InlinePtrTable, MovesHandTheEntriesOverAndLeaveTheSourceEmpty) {
  for (int from : {0, 1, 2, 3, 7}) {
    for (int over : {-1, 0, 2, 5}) {
      SCOPED_TRACE(testing::Message() << from << " entries moved over " << over);
      Table source = Filled(from);
      const std::vector<int*> expected = Entries(source);
      Table target;
      if (over < 0) {
        Table moved(std::move(source));
        target = std::move(moved);
      } else {
        target = Filled(over);
        target = std::move(source);
      }
      EXPECT_EQ(Entries(target), expected);
      EXPECT_EQ(source.Count(), 0);
      // Both stay usable: the target grows on, the source fills its room.
      target.Append(&values[15]);
      source.Append(&values[14]);
      EXPECT_EQ(target[from], &values[15]);
      EXPECT_EQ(Entries(source), (std::vector<int*>{&values[14]}));
    }
  }
}

} // namespace
