// Object: the base of whatever a node shows in the scene (geometry, shapes,
// helpers). The host evaluates a node's object at a time with Eval and names
// new nodes with InitNodeName.
#pragma once

#include "BaseObject.h"
#include "ObjectState.h"

// The interface query (Animatable::GetInterface by number) that objects
// answer with themselves: the cheap test of whether a target is an object.
constexpr ULONG I_OBJECT = 0x1020;

class Object : public BaseObject {
public:
  using BaseObject::GetInterface;
  void* GetInterface(ULONG id) override { return id == I_OBJECT ? this : BaseObject::GetInterface(id); }

  // The object's state at t: for a plain object, the object itself.
  virtual ObjectState Eval(TimeValue t) = 0;
  // The name the host gives a new node that holds this object.
  virtual void InitNodeName(MSTR& s) = 0;
  // Whether the object shows up in renders (nonzero) or only in viewports.
  virtual int IsRenderable() = 0;

  // Texture coordinates: whether the object has (or will generate) them on
  // the default channel, and switching their generation on or off.
  virtual BOOL HasUVW() { return FALSE; }
  virtual void SetGenUVW(BOOL /*sw*/) {}
  // The same for one map channel; channel 1 is the default channel.
  virtual BOOL HasUVW(int mapChannel) { return mapChannel == 1 ? HasUVW() : FALSE; }
  virtual void SetGenUVW(int mapChannel, BOOL sw) {
    if (mapChannel == 1) SetGenUVW(sw);
  }

  // The object at the bottom of a pipeline of objects; a plain object is
  // its own base object.
  virtual Object* FindBaseObject() { return this; }
};
