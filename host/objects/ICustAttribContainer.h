// ICustAttribContainer: the custom attributes of one animatable, in order.
// Any animatable may get one (Animatable::AllocCustAttribContainer); it is
// owned by that animatable, saved and loaded with it and deleted with it.
// The container references its attributes; adding, removing or replacing one
// is one undoable step while the hold is on, after which the owner (when it
// is a reference target) tells its dependents
// REFMSG_SUBANIM_STRUCTURE_CHANGED. Its sub-animatables are the attributes,
// named by their names.
#pragma once

#include "refs/ReferenceTarget.h"

class CustAttrib;

constexpr Class_ID CUSTATTRIB_CONTAINER_CLASS_ID{0x5DDB3626, 0x23B708DB};

class ICustAttribContainer : public ReferenceTarget {
public:
  SClass_ID SuperClassID() override { return REF_MAKER_CLASS_ID; }
  Class_ID ClassID() override { return CUSTATTRIB_CONTAINER_CLASS_ID; }

  virtual int GetNumCustAttribs() = 0;
  // Null for an index out of range.
  virtual CustAttrib* GetCustAttrib(int i) = 0;
  // Appends attribute (null, or one being deleted, adds nothing).
  virtual void AppendCustAttrib(CustAttrib* attribute) = 0;
  // Inserts attribute at position i (clamped to the end).
  virtual void InsertCustAttrib(int i, CustAttrib* attribute) = 0;
  // Puts attribute at position i in place of the one there.
  virtual void SetCustAttrib(int i, CustAttrib* attribute) = 0;
  // Removes attribute i (nothing for an index out of range); an attribute
  // nothing else holds is deleted, unless an undo record keeps it.
  virtual void RemoveCustAttrib(int i) = 0;
  // The animatable the container belongs to.
  virtual Animatable* GetOwner() = 0;
};
