// Before the host attaches the library there is no module handle: texts of
// the string table are not reachable, and nothing pretends they are.
#include "entry/PluginEntry.h"
#include "entry/Resources.h"

#include <gtest/gtest.h>

namespace {

TEST(Unattached, StringsAndDescriptorTextsAreNullUntilTheModuleHandleIsSet) {
  EXPECT_EQ(GetModuleInstance(), nullptr);
  EXPECT_EQ(GetString(IDS_LIB_DESCRIPTION), nullptr);
  EXPECT_EQ(LibDescription(), nullptr);
  ClassDesc* cd = LibClassDesc(0);
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(cd->ClassName(), nullptr);
  EXPECT_EQ(cd->HInstance(), nullptr);
}

} // namespace
