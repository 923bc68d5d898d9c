// RefAnimInterface: the "RefAnim" script mixin of every RefAnim record, handed
// out by RefAnim::GetInterface for its Interface_ID. Scripts read and edit a
// record's path through it. Edits bypass undo; only SetPathSize keeps the two
// lists the same length.
//
// Function ids: 0 GetPathSize, 1 SetPathSize (Size), 2 GetPathItem (Index),
// 3 SetPathItem (Index, PathItem), 4 GetPathByNumberItem (Index),
// 5 SetPathByNumberItem (Index, PathItem). Index is the host's index type
// (one-based in scripts). An unknown id answers FPS_NO_SUCH_FUNCTION; a
// negative index fails with the host's Tab index error and changes nothing; a
// call with too few arguments fails with the host's argument-range error.
#pragma once

#include "script/FPInterface.h"

class RefAnimInterface : public FPMixinInterface {
public:
  enum FunctionId : FunctionID {
    kGetPathSize = 0,
    kSetPathSize = 1,
    kGetPathItem = 2,
    kSetPathItem = 3,
    kGetPathByNumberItem = 4,
    kSetPathByNumberItem = 5,
  };

  FPInterfaceDesc* GetDesc() override;

  // Number of path names.
  virtual int GetPathSize() = 0;
  // Negative: nothing. Otherwise names beyond size go and both lists get
  // exactly size entries (new names empty, new numbers 0).
  virtual void SetPathSize(int size) = 0;
  // The name at index; empty at or past the end.
  virtual MSTR GetPathItem(int index) = 0;
  // Replaces the name at index; nothing at or past the end.
  virtual void SetPathItem(int index, const MCHAR* item) = 0;
  // The number at index; -1 at or past the end.
  virtual int GetPathByNumberItem(int index) = 0;
  // Replaces the number at index; nothing at or past the end.
  virtual void SetPathByNumberItem(int index, int item) = 0;

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;
};

// The mixin's descriptor, bound to the plain RefAnim class descriptor.
FPInterfaceDesc* GetRefAnimInterfaceDesc();
