#include "ReachWalk.h"

ReachWalk::ReachWalk() : met_(Met()), first_(met_.size()), next_(first_) {
  if (++lastStamp_ == 0) ++lastStamp_;
  stamp_ = lastStamp_;
}

ReachWalk::~ReachWalk() {
  // A walk started inside this one may have marked some of them since.
  for (std::size_t i = first_; i < met_.size(); ++i)
    if (met_[i]->reachStamp_ == stamp_) met_[i]->reachStamp_ = 0;
  met_.resize(first_);
}
