// The class descriptor of a stand-in class whose objects are made by their
// default constructor: the names, super class and identity it is given, not
// public, category "Host". The stand-ins of other plug-ins' classes that need
// nothing more of their descriptor register one each.
#pragma once

#include "ClassDesc.h"

template <class Made>
class StandInClassDesc : public ClassDesc2 {
public:
  StandInClassDesc(const MCHAR* name, const MCHAR* internalName, SClass_ID superClass, Class_ID id)
      : name_(name), internal_(internalName), superClass_(superClass), id_(id) {}
  int IsPublic() override { return 0; }
  void* Create(BOOL /*loading*/) override { return static_cast<Animatable*>(new Made()); }
  const MCHAR* ClassName() override { return name_; }
  const MCHAR* NonLocalizedClassName() override { return name_; }
  const MCHAR* InternalName() override { return internal_; }
  SClass_ID SuperClassID() override { return superClass_; }
  Class_ID ClassID() override { return id_; }
  const MCHAR* Category() override { return L"Host"; }

private:
  const MCHAR* name_;
  const MCHAR* internal_;
  SClass_ID superClass_;
  Class_ID id_;
};
