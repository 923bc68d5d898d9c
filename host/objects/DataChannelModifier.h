// DataChannelModifier: the stand-in of the host's data channel modifier
// (0xE11, 0), as far as the plug-in reads it: its operator list, parameter 2
// ("operators", a table of reference targets) of its parameter block 0. The
// operators are DataChannelOperator objects; the list's entries are named
// after them (IParamBlock2::GetLocalName), and an operator deleted from the
// list keeps its entry, named "Deleted", so that the others keep their
// places. It processes nothing.
#pragma once

#include "Modifier.h"
#include "ParamBlockOwner.h"

constexpr Class_ID DATA_CHANNEL_MODIFIER_CLASS_ID{0xE11, 0};
constexpr Class_ID DATA_CHANNEL_OPERATOR_CLASS_ID{0x48537510, 0x00000001};

// One operator of a data channel modifier: a name and whether it was
// deleted from its list. Saved with the scene; the deletion is undoable.
class DataChannelOperator : public ReferenceTarget {
public:
  explicit DataChannelOperator(const MCHAR* name = L"") : name_(name) {}

  const MSTR& GetOperatorName() const { return name_; }
  bool IsDeleted() const { return deleted_; }
  // Marks the operator deleted (undoable); tells the dependents
  // REFMSG_CHANGE.
  void MarkDeleted();

  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return DATA_CHANNEL_OPERATOR_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

private:
  friend class OperatorDeletedRestore;
  MSTR name_;
  bool deleted_ = false;
};

class DataChannelModifier : public ParamBlockOwner<OSModifier> {
public:
  enum ParamIDs : ParamID { kOperators = 2 };

  // loading: no block (the scene reader restores it).
  explicit DataChannelModifier(BOOL loading = FALSE);

  // Appends op to the operator list (undoable, through the block).
  void AddOperator(DataChannelOperator* op);

  Class_ID ClassID() override { return DATA_CHANNEL_MODIFIER_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
};
