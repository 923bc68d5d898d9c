// What a freshly loaded plug-in starts from. Kept in its own executable so no
// other test can have moved a value first.
#include "util/OperationState.h"
#include "util/SessionFlags.h"

#include <gtest/gtest.h>

namespace {

TEST(SessionStart, EveryValueStartsFromItsInitialValue) {
  EXPECT_EQ(GetOperationState(), Idle);
  EXPECT_EQ(GetOperationStamp(), 10);
  EXPECT_FALSE(IsRendering());
  EXPECT_FALSE(IsModifierOperationActive());
  EXPECT_FALSE(IsRemovingReferences());
  EXPECT_TRUE(IsSelectionSetSyncEnabled());
  EXPECT_FALSE(IsSaveRefsAsMerged());
  EXPECT_TRUE(GetSavingFileName().isNull());

  // The first batch of the session runs with stamp 11.
  NextOperationStamp();
  EXPECT_EQ(GetOperationStamp(), 11);
}

} // namespace
