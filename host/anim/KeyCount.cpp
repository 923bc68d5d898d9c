/*
 * Finds an animatable's key count by trying casts in turn, IKeyCount before the four key
 * controllers; null fails every cast and gives NOT_KEYFRAMEABLE.
 */
#include "KeyCount.h"

#include "KeyControl.h"

int GetKeyCount(Animatable* anim) {
  if (auto* counted = dynamic_cast<IKeyCount*>(anim)) return counted->NumKeys();
  if (auto* c = dynamic_cast<FloatKeyControl*>(anim)) return c->NumKeys();
  if (auto* c = dynamic_cast<Point3KeyControl*>(anim)) return c->NumKeys();
  if (auto* c = dynamic_cast<RotationKeyControl*>(anim)) return c->NumKeys();
  if (auto* c = dynamic_cast<ScaleKeyControl*>(anim)) return c->NumKeys();
  return NOT_KEYFRAMEABLE;
}
