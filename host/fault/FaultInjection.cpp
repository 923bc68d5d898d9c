/*
 * Counts calls at one armed site and makes the k-th of them fail. Arm resets the shared state and
 * raises the flag that the inline Hit and Fails test before they come here; Count lowers it again
 * when the fault fires.
 */
#include "FaultInjection.h"

#include "core/MaxException.h"
#include "core/WStr.h"

#include <new>

namespace FaultInjection {

namespace {

struct Armed {
  Site site = Site::Merge;
  int k = 0;
  Kind kind = Kind::HostException;
  int calls = 0;
  bool fired = false;
};

Armed& State() {
  static Armed state;
  return state;
}

const wchar_t* SiteName(Site site) {
  switch (site) {
  case Site::Merge:
    return L"merge";
  case Site::SceneWriter:
    return L"scene writer";
  case Site::RecordLoad:
    return L"record load";
  case Site::FileRead:
    return L"file read";
  }
  return L"?";
}

} // namespace

namespace detail {

bool armed = false;

void Count(Site site) {
  Armed& state = State();
  if (site != state.site) return;
  // With k = 3, calls 1 and 2 return here and call 3 goes on.
  if (++state.calls < state.k) return;
  // Lowered before the throw, so calls made during unwinding are not counted.
  armed = false;
  state.fired = true;
  if (state.kind == Kind::CallFails) return;
  if (state.kind == Kind::OutOfMemory) throw std::bad_alloc();
  throw MAXException(WStr(FormatWide(L"Injected fault: %ls call %d", SiteName(site), state.calls)), 0);
}

bool CountFails(Site site) {
  const bool failing = State().kind == Kind::CallFails;
  const bool before = State().fired;
  Count(site);
  // Count returns normally for CallFails, so the change of fired tells that this call was the one.
  return failing && !before && State().fired;
}

} // namespace detail

void Arm(Site site, int k, Kind kind) {
  State() = Armed{site, k < 1 ? 1 : k, kind, 0, false};
  detail::armed = true;
}

// The state stays, so Fired and Calls still answer for the last Arm.
void Disarm() { detail::armed = false; }

bool Fired() { return State().fired; }

int Calls() { return State().calls; }

} // namespace FaultInjection
