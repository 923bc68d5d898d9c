// Class descriptors: how a plug-in tells the host about each class it
// provides, and how the host creates objects of it (when a scene file that
// holds them is loaded, or when a script asks). One descriptor object exists
// per class; the host never frees it.
#pragma once

#include "core/ClassId.h"
#include "core/HostTypes.h"

class ClassDesc {
public:
  virtual ~ClassDesc() = default;

  // Whether the class is offered to users (create panels, script creation).
  virtual int IsPublic() = 0;
  // A new object of the class, or null when it cannot be made. loading is
  // TRUE when the host creates it to read it from a scene file next.
  virtual void* Create(BOOL loading = FALSE) = 0;
  virtual const MCHAR* ClassName() = 0;
  virtual const MCHAR* NonLocalizedClassName() = 0;
  virtual SClass_ID SuperClassID() = 0;
  virtual Class_ID ClassID() = 0;
  virtual const MCHAR* Category() = 0;
  // The class's scripting name; null when it has none.
  virtual const MCHAR* InternalName() { return nullptr; }
  // The module the class lives in.
  virtual HINSTANCE HInstance() { return nullptr; }
};

// The descriptor base of classes that describe their parameters to the host.
class ClassDesc2 : public ClassDesc {};
