// Key counts of animatables that hold keys: the host's key controllers and
// the keyed parts of other plug-ins' rigs (their tracks and controllers),
// which answer through IKeyCount.
#pragma once

class Animatable;

// GetKeyCount of an animatable that holds no keys at all.
constexpr int NOT_KEYFRAMEABLE = -1;

// What an animatable that keeps keys of its own derives from.
class IKeyCount {
public:
  virtual ~IKeyCount() = default;
  virtual int NumKeys() = 0;
};

// The number of keys anim holds; NOT_KEYFRAMEABLE for one that holds none
// (and for null).
int GetKeyCount(Animatable* anim);
