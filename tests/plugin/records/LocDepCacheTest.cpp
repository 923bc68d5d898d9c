// The local-dependency answers kept by page of neighbouring handles: what a
// new stamp leaves of them, for pages asked about again and for pages a
// stamp passed over.
#include "records/LocDepCache.h"

#include <gtest/gtest.h>

namespace {

// Far enough apart to sit in pages of their own.
constexpr AnimHandle kNear = 7;
constexpr AnimHandle kFar = 1'000'003;

TEST(LocDepCache, AnswersHoldForTheirStampOnly) {
  LocDepCache answers;
  answers.Use(1);
  EXPECT_EQ(answers.Find(kNear), -1);
  EXPECT_EQ(answers.FindOrHoldNo(kNear), -1) << "held as no while its walk runs";
  EXPECT_EQ(answers.FindOrHoldNo(kNear), 0);
  answers.Set(kNear, true);
  answers.Set(kFar, false);
  EXPECT_EQ(answers.Find(kNear), 1);
  EXPECT_EQ(answers.Find(kFar), 0);
  EXPECT_EQ(answers.Find(kNear + 1), -1) << "a neighbour on the same page";
  EXPECT_EQ(answers.Find(kFar * 3), -1) << "beyond every page";

  answers.Use(1);
  EXPECT_EQ(answers.Find(kNear), 1) << "the same stamp keeps them";
  answers.Use(2);
  EXPECT_EQ(answers.Find(kNear), -1);
  EXPECT_EQ(answers.Find(kFar), -1);
  EXPECT_EQ(answers.FindOrHoldNo(kNear), -1) << "a page written under the stamp before is emptied";
}

TEST(LocDepCache, APagePassedOverByAStampComesBackEmpty) {
  LocDepCache answers;
  answers.Use(1);
  answers.Set(kNear, true);
  answers.Set(kFar, true);
  // Only the near page is asked about under stamp 2: the far one is dropped
  // when stamp 3 begins, the near one kept and emptied.
  answers.Use(2);
  answers.Set(kNear, false);
  answers.Use(3);
  EXPECT_EQ(answers.Find(kNear), -1);
  EXPECT_EQ(answers.Find(kFar), -1);
  answers.Set(kFar + 1, true);
  EXPECT_EQ(answers.Find(kFar), -1) << "made again, not read back";
  EXPECT_EQ(answers.Find(kFar + 1), 1);
  EXPECT_EQ(answers.FindOrHoldNo(kNear), -1);
}

} // namespace
