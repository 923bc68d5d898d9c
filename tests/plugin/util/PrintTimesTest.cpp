// The PrintTimes setting is read from the INI file once per session and then
// served from its cache. Its own executable: the cache lives for the process.
#include "UtilFixture.h"

#include "util/Settings.h"

#include "win/IniFile.h"

namespace {

class PrintTimes : public UtilFixture {};

TEST_F(PrintTimes, FirstReadWritesZeroThenTheCacheServesUntilSetPrintTimes) {
  const std::wstring ini = iniPath_.wstring();

  EXPECT_EQ(GetPrintTimes(), 0);
  EXPECT_EQ(ScriptTexts(), (std::vector<std::wstring>{
                               LR"(GetINISetting (getMAXIniFile()) "Kelvarons" "PrintTimes";)",
                               LR"(SetINISetting (getMAXIniFile()) "Kelvarons" "PrintTimes" "0";)",
                           }));
  EXPECT_EQ(IniFile::GetValue(ini, L"Kelvarons", L"PrintTimes"), L"0");

  // A hand edit is only seen in the next session; the cache runs no script.
  ASSERT_TRUE(IniFile::SetValue(ini, L"Kelvarons", L"PrintTimes", L"1"));
  ClearScriptRuns();
  EXPECT_EQ(GetPrintTimes(), 0);
  EXPECT_TRUE(GetScriptRuns().empty());

  // Setting it takes effect at once and passes any integer through.
  SetPrintTimes(2);
  EXPECT_EQ(GetPrintTimes(), 2);
  EXPECT_EQ(IniFile::GetValue(ini, L"Kelvarons", L"PrintTimes"), L"2");
  EXPECT_EQ(ScriptTexts(), (std::vector<std::wstring>{
                               LR"(SetINISetting (getMAXIniFile()) "Kelvarons" "PrintTimes" "2";)",
                           }));
}

} // namespace
