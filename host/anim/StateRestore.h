// StateRestore: puts a controller's own state back on undo and forward on
// redo through the store it is given, which keeps a state and tells the
// dependents. The controller is named by its handle: once it is gone the
// record does nothing.
#pragma once

#include "refs/Animatable.h"
#include "undo/RestoreObj.h"

#include <functional>
#include <utility>

template <class Owner, class State>
class StateRestore : public RestoreObj {
public:
  using Store = std::function<void(Owner&, const State&)>;

  StateRestore(Owner* owner, State before, State after, Store store, const MCHAR* description)
      : owner_(Animatable::GetHandleByAnim(owner)), before_(std::move(before)), after_(std::move(after)),
        store_(std::move(store)), description_(description) {}
  void Restore(int /*isUndo*/) override { Apply(before_); }
  void Redo() override { Apply(after_); }
  MSTR Description() override { return MSTR(description_); }

private:
  void Apply(const State& state) {
    if (auto* owner = dynamic_cast<Owner*>(Animatable::GetAnimByHandle(owner_))) store_(*owner, state);
  }

  AnimHandle owner_;
  State before_;
  State after_;
  Store store_;
  const MCHAR* description_;
};
