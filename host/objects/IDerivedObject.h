// IDerivedObject: an object that applies a stack of modifiers to the object
// it references. Object-space derived objects sit in a node's object slot (or
// under another derived object) over the base object; a world-space derived
// object sits on top of a node's whole pipeline and holds its world-space
// modifiers. Modifiers are indexed from the top of the stack: index 0 is the
// modifier applied last.
//
// Every change of the stack is one undoable step while the hold is on, and
// the derived object then tells its dependents (the node, and through it the
// node's dependents) REFMSG_MODIFIER_ADDED followed by
// REFMSG_SUBANIM_STRUCTURE_CHANGED, for additions, deletions and replacements
// alike. A modifier's own messages reach the node's dependents as the derived
// object's (passed on in a broadcast of the derived object's own). A
// modifier's rename (REFMSG_NODE_NAMECHANGE, not propagated) reaches the
// derived object's direct dependents only, again not propagated.
#pragma once

#include "Object.h"

class Modifier;
class ModContext;

// The interface query (Animatable::GetInterface by number) that derived
// objects answer with themselves.
constexpr ULONG I_DERIVEDOBJECT = 0x1090;

class IDerivedObject : public Object {
public:
  SClass_ID SuperClassID() override { return GEN_DERIVOB_CLASS_ID; }

  // Inserts mod so that it gets index before (0: the top; clamped to the
  // bottom). mc becomes the derived object's (see ModContext for the sharing
  // rule); null gives a new one with an identity transform and an empty box.
  // A modifier that is being deleted is not added.
  virtual void AddModifier(Modifier* mod, ModContext* mc = nullptr, int before = 0) = 0;
  // Removes modifier index (nothing for an index out of range); a modifier
  // nothing else holds is deleted, unless an undo record keeps it.
  virtual void DeleteModifier(int index = 0) = 0;
  virtual int NumModifiers() = 0;
  // Null for an index out of range.
  virtual Modifier* GetModifier(int index) = 0;
  // Puts mod at index in place of the modifier there, keeping the ModContext.
  virtual void SetModifier(int index, Modifier* mod) = 0;
  virtual ModContext* GetModContext(int index) = 0;
  // The object the stack applies to (possibly another derived object).
  virtual Object* GetObjRef() = 0;
  // Makes pob the object the stack applies to (undoable).
  virtual RefResult ReferenceObject(Object* pob) = 0;
  // Whether this is a node's world-space derived object.
  virtual bool IsWorldSpace() = 0;
};

// A new object-space derived object over pob (may be null).
IDerivedObject* CreateDerivedObject(Object* pob = nullptr);
// A new world-space derived object over pob (may be null).
IDerivedObject* CreateWSDerivedObject(Object* pob = nullptr);
