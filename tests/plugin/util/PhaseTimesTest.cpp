// The phase-time lines operations print to the listener.
#include "util/PhaseTimes.h"

#include "script/Listener.h"

#include <gtest/gtest.h>

namespace {

TEST(PhaseTimes, EachOperationWritesItsLinesAndFlushes) {
  std::wstring flushed;
  // Two copies are compared: the text the listener keeps and the text its sink receives, so a
  // print that never reaches the sink shows up in flushed.
  the_listener->SetSink([&](const std::wstring& text) { flushed += text; });
  the_listener->ClearText();

  PrintLoadTimes(1.5, 0.25);
  PrintUnloadTimes(0.5, 0.125, 1.0);
  PrintPreSaveTimes(2.0, 3.0);
  PrintSaveTime(4.5);
  PrintPostSaveTime(0.75);
  PrintBipCollectTime(0.0625);

  // Numbers carry six decimals. The PreSave line has no closing newline, so the one that opens the
  // Save line ends it.
  const std::wstring expected = L"\nKV Merge Time: 1.500000\nKV Initialization Time: 0.250000\n"
                                L"\nKV Collect Time: 0.500000\nKV Delete Time: 0.125000\n"
                                L"KV Total Unloading Time: 1.000000"
                                L"\nKV Collect Time: 2.000000\nKV PreSave Time: 3.000000"
                                L"\nKV Save Time: 4.500000"
                                L"\nKV PostSave Time: 0.750000\n"
                                L"\nBipCollect Time: 0.062500\n";
  EXPECT_EQ(the_listener->Text(), expected);
  EXPECT_EQ(flushed, expected);
  // The sink holds flushed by reference and must go before that local does.
  the_listener->SetSink(nullptr);
}

} // namespace
