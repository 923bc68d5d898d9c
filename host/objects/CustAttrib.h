// CustAttrib: the base of custom attributes (SuperClassID 0x1160), sets of
// extra parameters that any animatable can carry in its custom-attribute
// container. An attribute keeps its values in a parameter block of its own
// (its reference 0 in the host's attribute classes).
#pragma once

#include "refs/ReferenceTarget.h"

class ICustAttribContainer;

class CustAttrib : public ReferenceTarget {
public:
  SClass_ID SuperClassID() override { return CUST_ATTRIB_CLASS_ID; }
  // The attribute's name, as the container's sub-animatable name.
  virtual const MCHAR* GetName(bool localized = true);
  // Whether the attribute may be copied to the container to.
  virtual bool CheckCopyAttribTo(ICustAttribContainer* /*to*/) { return true; }
};
