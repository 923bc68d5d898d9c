// The developer test commands that time many thousands of host operations.
// Only the form of their figure lines is checked: the figures themselves
// depend on the machine (and on the sanitizers).
#include "plugin/helper/CoreInterfaceFixture.h"

#include "win/WinUser.h"

#include <regex>

class ActionTimingsTest : public CoreInterfaceFixture {
protected:
  static bool IsFigureLine(const std::wstring& text, const std::wstring& pattern) {
    return std::regex_match(text, std::wregex(pattern));
  }
  static int CountNamed(const wchar_t* name) {
    int n = 0;
    GetCOREInterface()->EnumerateNodes([&](INode* node) {
      n += std::wstring(node->GetName()) == name;
      return true;
    });
    return n;
  }
};

// 22 to 26: ten thousand nodes made and deleted in one call or one by one,
// with the undo hold suspended or not; none is left.
TEST_F(ActionTimingsTest, TheNodeTimingsLeaveNoNodeBehind) {
  Run(L"h = Kelvarons.AddKelvaron \"" + PathOf(L"none.max") + L"\" load:false");
  for (int index : {22, 23, 24, 25, 26}) {
    the_listener->ClearText();
    EXPECT_EQ(Run(L"h.Action " + std::to_wstring(index)), L"0");
    EXPECT_TRUE(IsFigureLine(the_listener->Text(), L"\nTimeA: [0-9]+\\.[0-9]{6}\n")) << index << Listener();
    EXPECT_EQ(CountNamed(L"Chango"), 0) << index;
  }
}

// 29: the record micro-benchmark; the records go again.
TEST_F(ActionTimingsTest, TheRecordTimingPrintsItsLine) {
  Run(L"h = Kelvarons.AddKelvaron \"" + PathOf(L"none.max") + L"\" load:false");
  EXPECT_EQ(Run(L"h.Action 29"), L"0");
  EXPECT_TRUE(IsFigureLine(the_listener->Text(), L"\nTimeA: [0-9]+\\.[0-9]{6}\n")) << Listener();
}

// 5: Particle View reset by script and closed, a hundred thousand times each;
// an open Particle View is closed at the end.
TEST_F(ActionTimingsTest, TheParticleViewTimingPrintsBothFigures) {
  CreateWindowExW(0, nullptr, L"Particle View", WS_VISIBLE, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  Run(L"Kelvarons.Action 5");
  EXPECT_TRUE(IsFigureLine(the_listener->Text(), L"\nTimeA: [0-9]+\\.[0-9]{6} - TimeB: [0-9]+\\.[0-9]{6}\n")) << Listener();
  EXPECT_EQ(FindWindowW(nullptr, L"Particle View"), nullptr);
}
