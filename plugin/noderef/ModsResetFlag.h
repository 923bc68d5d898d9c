// ModsResetFlag: the mark an Advanced Reset of modifiers leaves on a derived
// object (or base object) it has handled, so that a level shared by several
// nodes is reset once per operation, whichever of its nodes comes first. The
// mark holds the operation stamp; it is an animatable property of the object,
// which owns and deletes it.
#pragma once

#include "refs/AnimProperty.h"

class Animatable;

class ModsResetFlag : public AnimProperty {
public:
  static constexpr DWORD kPropertyId = 0x8663DFF4;
  DWORD ID() override { return kPropertyId; }
  BOOL DontDelete() override { return FALSE; }

  int stamp = 0;
};

// Marks object with the current operation stamp.
void MarkModsReset(Animatable* object);
// Whether object carries the mark of the current operation stamp.
bool IsMarkedModsReset(Animatable* object);
