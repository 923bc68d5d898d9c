// ObjectState: what evaluating an object at a time gives the node that holds
// it, the object that results (the object itself for a plain object).
#pragma once

class Object;

class ObjectState {
public:
  ObjectState() = default;
  explicit ObjectState(Object* o) : obj(o) {}

  Object* obj = nullptr;
};
