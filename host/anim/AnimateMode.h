// The host's animate mode: while it is on, setting an animatable value at a
// time makes a key there instead of changing the value for all times.
// Scripts switch it with `animate on (...)`. Suspending nests and wins over
// the mode, so code that must set plain values (undo, file reading) can do
// so whatever the user chose.
#pragma once

// Whether values set now make keys: the mode is on and not suspended.
bool Animating();
void AnimateOn();
void AnimateOff();
// Whether the mode is on, suspended or not.
bool IsAnimateModeOn();
void SuspendAnimate();
void ResumeAnimate();

// Suspends the animate mode for a scope.
class AnimateSuspend {
public:
  AnimateSuspend() { SuspendAnimate(); }
  ~AnimateSuspend() { ResumeAnimate(); }
  AnimateSuspend(const AnimateSuspend&) = delete;
  AnimateSuspend& operator=(const AnimateSuspend&) = delete;
};
