// Objects that stand in for others: the placeholder geometry or shape for a
// merged object that must go while something still needs an object in its
// place, and the host's default controller of a controller family.
#pragma once

#include "core/ClassId.h"

class Animatable;
class Object;

// A new EmptyShape for a shape (SuperClassID 0x40); a new EmptyBaseObject for
// anything else, a null object included.
Object* CreatePlaceholderForObject(Object* object);

// A new controller of the host's default class for the controller family
// superClassId (float, matrix3, position, rotation, scale, ...). For a
// family without a default, a new object of the stood-in class itself
// (superClassId, classId). Null when the host cannot make the class.
Animatable* CreateDefaultController(SClass_ID superClassId, const Class_ID& classId);
