// The host's wide string against the library's doing the same: texts grow
// and shrink across the seven characters a string holds in place, are copied
// and moved between strings in either form (a static text's among them), and
// are assigned and appended from inside the string that receives them.
#include "core/WStr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <utility>

namespace {

// Literals, so that a write into one faults.
constexpr const wchar_t* kStatic[] = {L"", L"Scale", L"Rotation", L"X Rotation", L"Parameters of a block"};

void ExpectSame(const WStr& s, const std::wstring& expected) {
  ASSERT_EQ(s.Length(), static_cast<int>(expected.size()));
  ASSERT_EQ(std::wstring(s.data(), expected.size()), expected);
  ASSERT_EQ(s.data()[expected.size()], L'\0');
}

TEST(WStrTest, AnswersAsTheLibraryStringThroughAnySequenceOfEdits) {
  constexpr int kStrings = 4;
  WStr strings[kStrings];
  std::wstring expected[kStrings];
  std::mt19937 random(7);
  const auto text = [&](std::size_t length) {
    std::wstring t;
    for (std::size_t i = 0; i < length; ++i) t += static_cast<wchar_t>(L'a' + random() % 26);
    return t;
  };
  for (int step = 0; step < 20000; ++step) {
    const int a = static_cast<int>(random() % kStrings);
    const int b = static_cast<int>(random() % kStrings);
    WStr& s = strings[a];
    std::wstring& e = expected[a];
    switch (random() % 13) {
    case 0: {
      const std::wstring t = text(random() % 12);
      s = t.c_str();
      e = t;
      break;
    }
    case 1: {
      const std::wstring t = text(random() % 5);
      s += t.c_str();
      e += t;
      break;
    }
    case 2:
      s += L'x';
      e += L'x';
      break;
    case 3:
      // Copies between strings, and of a string onto itself.
      s = strings[b];
      e = expected[b];
      break;
    case 4:
      // Appends a string to itself when a == b: the text may move to a
      // block while it is being read.
      s += strings[b];
      e += expected[b];
      break;
    case 5: {
      // Assigns a tail of the string's own text to it.
      // (A text assigned by pointer ends at its first null, which Resize
      // may have put in.)
      const int from = e.empty() ? 0 : static_cast<int>(random() % e.size());
      s = s.data() + from;
      e = std::wstring(e.c_str() + from);
      break;
    }
    case 6: {
      const int n = static_cast<int>(random() % 14);
      s.Resize(n);
      e.resize(static_cast<std::size_t>(n));
      break;
    }
    case 7:
      if (a != b) {
        strings[b] = std::move(s);
        expected[b] = std::move(e);
        e.clear();
      }
      break;
    case 8: {
      WStr copy(strings[b]);
      WStr moved(std::move(copy));
      ExpectSame(copy, L"");
      s = moved;
      e = expected[b];
      break;
    }
    case 9: {
      const wchar_t* t = kStatic[random() % std::size(kStatic)];
      s = WStr::Static(t);
      e = t;
      break;
    }
    case 10:
      if (!e.empty()) {
        const std::size_t at = random() % e.size();
        s[static_cast<int>(at)] = L'#';
        e[at] = L'#';
      }
      break;
    case 11: {
      // Written whole in place, a static text's place too.
      const std::wstring t = text(random() % 12);
      std::copy(t.begin(), t.end(), s.Overwrite(t.size()));
      e = t;
      break;
    }
    case 12: {
      // A literal with its length: pointed at, or copied into the block the
      // string holds.
      const WStr::StaticText texts[] = {WStr::Literal(L""), WStr::Literal(L"Bend"),
                                        WStr::Literal(L"Position_Rotation_Scale")};
      const WStr::StaticText t = texts[random() % std::size(texts)];
      s = t;
      e.assign(t.chars, t.size);
      break;
    }
    }
    for (int i = 0; i < kStrings; ++i) {
      SCOPED_TRACE("step " + std::to_string(step) + ", string " + std::to_string(i));
      ExpectSame(strings[i], expected[i]);
    }
  }
  EXPECT_EQ(std::wstring(kStatic[3]), L"X Rotation");
}

TEST(WStrTest, PointsAtALiteralUnlessItHoldsABlockTheLiteralFits) {
  static constexpr wchar_t kName[] = L"Position_Rotation_Scale";
  WStr s;
  s = WStr::Literal(kName);
  EXPECT_EQ(s.data(), kName);
  WStr owner(std::wstring(40, L'a'));
  const wchar_t* block = owner.data();
  owner = WStr::Literal(kName);
  EXPECT_EQ(owner.data(), block);
  ExpectSame(owner, kName);
  // Changed or emptied, the string leaves the literal as it was.
  s[0] = L'p';
  ExpectSame(s, L"position_Rotation_Scale");
  WStr emptied;
  emptied = WStr::Literal(kName);
  emptied = L"";
  ExpectSame(emptied, L"");
  EXPECT_EQ(std::wstring(kName), L"Position_Rotation_Scale");
}

TEST(WStrTest, KeepsEmbeddedNullsAndComparesWholeTexts) {
  // Seven characters fit in place, eight do not.
  const std::wstring withNull(L"ab\0defg", 7);
  for (const std::wstring& t : {withNull, withNull + L"h"}) {
    SCOPED_TRACE(t.size());
    const WStr s(t);
    ExpectSame(s, t);
    EXPECT_EQ(s.str(), t);
    EXPECT_FALSE(s == WStr(L"ab"));
    EXPECT_TRUE(WStr(L"ab") < s);
    EXPECT_FALSE(s < WStr(L"ab"));
  }
  EXPECT_TRUE(WStr() == static_cast<const wchar_t*>(nullptr));
}

} // namespace
