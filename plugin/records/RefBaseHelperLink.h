// What a scene-object record (RefBase and the records derived from it) asks of
// the reference helper that owns it. The record keeps its helper as a plain
// pointer; the helper answers these calls by deriving from RefBaseHelperLink.
// A helper that does not is treated as absent for these calls.
#pragma once

#include "core/HostTypes.h"
#include "core/WStr.h"

class RefBaseHelperLink {
public:
  virtual ~RefBaseHelperLink() = default;
  // The prefix the reference puts in front of merged names ("" for none).
  virtual MSTR GetNamePrefix() = 0;
  // Whether the reference was brought in by another reference's file.
  virtual BOOL IsNested() = 0;
  // The helper's PersistRef parameter: whether the merged content stays in
  // saved scenes.
  virtual BOOL GetPersistRef() = 0;
};
