#include "DependentWalk.h"

DependentWalk* DependentWalk::current_ = nullptr;
DependentWalk::Seen* DependentWalk::spare_ = nullptr;

// Never destroyed: a target that other statics own may be walked late.
std::vector<DependentWalk::Seen*>& DependentWalk::Idle() {
  static auto* idle = new std::vector<Seen*>();
  return *idle;
}

DependentWalk::Seen* DependentWalk::TakeIdle() {
  std::vector<Seen*>& idle = Idle();
  if (idle.empty()) return new Seen();
  Seen* seen = idle.back();
  idle.pop_back();
  return seen;
}

void DependentWalk::KeepIdle(Seen* seen) { Idle().push_back(seen); }
