// PBAccessor: a class's hook on the values of its parameters. A definition
// that names an accessor has Get called after every read of the value and Set
// after every write (the block already holds the new value, so the owner
// reads it there); neither is called while undo or redo puts a value back or
// while a scene file is loaded.
#pragma once

#include "ParamType.h"
#include "PB2Value.h"
#include "core/Interval.h"
#include "core/WStr.h"

class ReferenceMaker;
class ReferenceTarget;

class PBAccessor {
public:
  virtual ~PBAccessor() = default;
  // May change v, the value the reader gets.
  virtual void Get(PB2Value& /*v*/, ReferenceMaker* /*owner*/, ParamID /*id*/, int /*tabIndex*/, TimeValue /*t*/,
                   Interval& /*valid*/) {}
  // v is the value just stored.
  virtual void Set(PB2Value& /*v*/, ReferenceMaker* /*owner*/, ParamID /*id*/, int /*tabIndex*/, TimeValue /*t*/) {}
  // The name users see for an entry of the parameter
  // (IParamBlock2::GetLocalName); false leaves the block's own.
  virtual bool GetEntryName(ReferenceMaker* /*owner*/, ParamID /*id*/, int /*tabIndex*/, MSTR& /*name*/) {
    return false;
  }

  // The target that entry tabIndex of the parameter holds is being deleted;
  // the entry still holds it. The owner may remove the entry here (the
  // block empties it otherwise). Called while the host tells the target's
  // dependents of the deletion, also while undo or redo runs.
  virtual void DeleteReference(ReferenceMaker* /*owner*/, ParamID /*id*/, int /*tabIndex*/,
                               ReferenceTarget* /*target*/) {}
};
