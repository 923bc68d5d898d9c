#include "DependentWalk.h"

#include "ReferenceMaker.h"

DependentWalk* DependentWalk::current_ = nullptr;

DependentWalk::DependentWalk() : outer_(current_) { current_ = this; }

DependentWalk::~DependentWalk() { current_ = outer_; }

bool DependentWalk::FirstVisit(ReferenceMaker* maker) {
  if (!current_) return true;
  return current_->seen_.insert(Animatable::GetHandleByAnim(maker)).second;
}
