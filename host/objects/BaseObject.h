// BaseObject: what everything placed in a node's object slot shares
// (objects, and later modifiers): the creation mouse handler and the
// command-panel editing hooks. The stand-in has no viewport or command panel;
// these are called by scripts and tests that drive an object's editing.
#pragma once

#include "refs/ReferenceTarget.h"

class Interface;
// The edit-parameter hooks receive the core interface.
using IObjParam = Interface;
// The viewport's creation mouse handler; the stand-in creates objects only
// through code, so no handler type is defined here.
class CreateMouseCallBack;

class BaseObject : public ReferenceTarget {
public:
  // The handler that builds the object with the mouse, or null for an
  // object that cannot be created interactively.
  virtual CreateMouseCallBack* GetCreateMouseCallBack() = 0;
  // The object's parameters are shown for editing (prev: the object whose
  // parameters were shown before) and hidden again (next: the one after).
  virtual void BeginEditParams(IObjParam* /*ip*/, ULONG /*flags*/, Animatable* /*prev*/) {}
  virtual void EndEditParams(IObjParam* /*ip*/, ULONG /*flags*/, Animatable* /*next*/) {}
};
