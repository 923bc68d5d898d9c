#include "ReachWalk.h"

ReachWalk::ReachWalk() : down_(Met(metDown_), TakeStamp()), up_(Met(metUp_), TakeStamp()) {}

ReachWalk::~ReachWalk() {
  up_.Clear();
  down_.Clear();
}

void ReachWalk::Side::Clear() {
  // A walk started inside this one may have marked some of them since.
  for (std::size_t i = first; i < met.size(); ++i)
    if (met[i]->reachStamp_ == stamp) met[i]->reachStamp_ = 0;
  met.resize(first);
}
