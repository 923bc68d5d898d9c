// Class descriptors: how a plug-in tells the host about each class it
// provides, and how the host creates objects of it (when a scene file that
// holds them is loaded, or when a script asks). One descriptor object exists
// per class; the host never frees it.
#pragma once

#include "core/ClassId.h"
#include "core/HostTypes.h"

#include <vector>

class ClassDesc {
public:
  virtual ~ClassDesc() = default;

  // Whether the class is offered to users (create panels, script creation).
  virtual int IsPublic() = 0;
  // A new object of the class, or null when it cannot be made. loading is
  // TRUE when the host creates it to read it from a scene file next. The
  // answer is the object's Animatable pointer converted to void*: the host
  // converts it back to Animatable*.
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

class Animatable;
class Interface;
class ParamBlockDesc2;
class ReferenceMaker;
using IObjParam = Interface;

// The descriptor base of classes that describe their parameters to the host:
// it keeps the class's parameter-block descriptors (each enters the list as
// it is constructed) and makes the automatic blocks of new objects.
class ClassDesc2 : public ClassDesc {
public:
  void AddParamBlockDesc(ParamBlockDesc2* pbd);
  int NumParamBlockDescs() const { return static_cast<int>(pbDescs_.size()); }
  // Null outside 0..NumParamBlockDescs()-1.
  ParamBlockDesc2* GetParamBlockDesc(int i);
  // The descriptor of block id, or null.
  ParamBlockDesc2* GetParamBlockDescByID(short id);
  // Makes a block for owner from every P_AUTO_CONSTRUCT descriptor and sets it
  // as owner's reference ref_no (ReplaceReference, so undoable while holding).
  void MakeAutoParamBlocks(ReferenceMaker* owner);
  // Opens the rollout of every P_AUTO_UI descriptor for obj's block of that
  // descriptor, and closes them again (params/ParamMap2.cpp). ip is the
  // command panel's interface.
  void BeginEditParams(IObjParam* ip, ReferenceMaker* obj, ULONG flags, Animatable* prev);
  void EndEditParams(IObjParam* ip, ReferenceMaker* obj, ULONG flags, Animatable* next);

private:
  std::vector<ParamBlockDesc2*> pbDescs_;
};
