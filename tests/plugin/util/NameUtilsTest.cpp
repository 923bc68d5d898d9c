// Text utilities on names.
#include "util/NameUtils.h"

#include <gtest/gtest.h>

// The cut is at the first colon: "a:b:c" gives "a". Without a colon the name stays whole.
TEST(NameUtilsTest, NameBeforeColon) {
  EXPECT_EQ(GetNameBeforeColon(L"a:b:c").str(), L"a");
  EXPECT_EQ(GetNameBeforeColon(L"Diffuse Color").str(), L"Diffuse Color");
  EXPECT_EQ(GetNameBeforeColon(L":x").str(), L"");
  EXPECT_EQ(GetNameBeforeColon(L"").str(), L"");
}
