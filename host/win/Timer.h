// A stopwatch for phase timings the plug-in prints to the listener.
#pragma once

#include <chrono>

namespace MaxSDK::PerformanceTools {

class Timer {
public:
  void StartTimer() { start_ = std::chrono::steady_clock::now(); }
  // Seconds since StartTimer.
  double EndTimer() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace MaxSDK::PerformanceTools
