// Undo record of a name prefix pass. The pass itself runs with the hold
// suspended; this record runs it again the other way on undo, and forward on
// redo, so the reference's names follow the prefix the undone or redone
// parameter change or node rename leaves.
#pragma once

#include "core/WStr.h"
#include "helper/NamePrefixChanges.h"
#include "refs/Animatable.h"
#include "undo/RestoreObj.h"

class KelvaronsHelper;

// The prefix the names follow: the helper node's name, in use or not.
struct NamePrefixState {
  MSTR name;
  bool inUse = false;
};

class NamePrefixRestore : public RestoreObj {
public:
  NamePrefixRestore(KelvaronsHelper* helper, NamePrefixState before, NamePrefixState after,
                    AbsoluteLayerParent absoluteParent);
  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override { return 64; }
  MSTR Description() override { return MSTR(L"NamePrefixRestore"); }

private:
  void Apply(const NamePrefixState& from, const NamePrefixState& to);

  AnimHandle helper_;
  NamePrefixState before_;
  NamePrefixState after_;
  AbsoluteLayerParent absoluteParent_;
};
