// The common answers of every class descriptor of the plug-in: not public,
// class name from the string table, internal name a literal equal to it,
// category "Kelvarons", the module's instance handle. Each class derives its
// own <Class>ClassDesc from it and supplies Create.
#pragma once

#include "plugins/ClassDesc.h"

class KelvaronsClassDesc : public ClassDesc2 {
public:
  KelvaronsClassDesc(int classNameId, const MCHAR* internalName, SClass_ID superClassId, Class_ID classId)
      : classNameId_(classNameId), internalName_(internalName), superClassId_(superClassId), classId_(classId) {}

  int IsPublic() override { return 0; }
  // ClassName, NonLocalizedClassName and Category answer GetString's shared
  // buffer: the next string-table text overwrites them.
  const MCHAR* ClassName() override;
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return internalName_; }
  SClass_ID SuperClassID() override { return superClassId_; }
  Class_ID ClassID() override { return classId_; }
  const MCHAR* Category() override;
  HINSTANCE HInstance() override;

private:
  int classNameId_;
  const MCHAR* internalName_;
  SClass_ID superClassId_;
  Class_ID classId_;
};
