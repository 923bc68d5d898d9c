/*
 * Keeps the mode flag and the suspension count apart, so resuming brings back whatever the mode
 * is.
 */
#include "AnimateMode.h"

namespace {
bool modeOn = false;
int suspended = 0;
} // namespace

bool Animating() { return modeOn && suspended == 0; }
void AnimateOn() { modeOn = true; }
void AnimateOff() { modeOn = false; }
bool IsAnimateModeOn() { return modeOn; }
void SuspendAnimate() { ++suspended; }
void ResumeAnimate() {
  if (suspended > 0) --suspended;
}
