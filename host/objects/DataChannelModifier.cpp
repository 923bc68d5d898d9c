/*
 * Implements a modifier that holds a list of operators, and the operators themselves, and
 * registers both classes. The operators sit in a table parameter of the modifier's block 0:
 * AddOperator appends to it and OperatorNames reads it to name an entry. Deleting an operator sets
 * a flag on it and leaves its slot in the table alone; the undo record flips that same flag. Name
 * and flag are saved, loaded and cloned by the operator, not by the modifier.
 */
#include "DataChannelModifier.h"

#include "io/ILoad.h"
#include "io/ISave.h"
#include "params/PBAccessor.h"
#include "plugins/ClassDirectory.h"
#include "undo/Hold.h"

namespace {

constexpr USHORT kNameChunk = 0x0100;    // the operator's name, a wide string
constexpr USHORT kDeletedChunk = 0x0110; // present when the operator was deleted

class DataChannelModifierClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new DataChannelModifier(loading)); }
  const MCHAR* ClassName() override { return L"Data Channel"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return L"DataChannelModifier"; }
  SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
  Class_ID ClassID() override { return DATA_CHANNEL_MODIFIER_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

class DataChannelOperatorClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 0; }
  void* Create(BOOL /*loading*/) override { return static_cast<Animatable*>(new DataChannelOperator()); }
  const MCHAR* ClassName() override { return L"Data Channel Operator"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return L"DataChannelOperator"; }
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return DATA_CHANNEL_OPERATOR_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

// Names the operator list's entries after their operators.
class OperatorNames : public PBAccessor {
public:
  // Returns false, leaving name untouched, when the owner is another class, has no block, the
  // parameter is not the operator table or the slot holds no operator.
  bool GetEntryName(ReferenceMaker* owner, ParamID id, int tabIndex, MSTR& name) override {
    auto* mod = dynamic_cast<DataChannelModifier*>(owner);
    IParamBlock2* pb = mod ? mod->GetParamBlock(0) : nullptr;
    if (!pb || id != DataChannelModifier::kOperators) return false;
    auto* op = dynamic_cast<DataChannelOperator*>(pb->GetReferenceTarget(id, 0, tabIndex));
    if (!op) return false;
    // The flag hides the stored name without erasing it, so undoing a deletion brings the old name
    // back.
    name = op->IsDeleted() ? MSTR(L"Deleted") : op->GetOperatorName();
    return true;
  }
};

DataChannelModifierClassDesc dataChannelDesc;
DataChannelOperatorClassDesc operatorDesc;
OperatorNames operatorNames;
ParamBlockDesc2 dataChannelParams(0, L"DataChannelParameters", 0, &dataChannelDesc, P_AUTO_CONSTRUCT, 0,
                                  {
                                      ParamDef(DataChannelModifier::kOperators, L"operators", TYPE_REFTARG_TAB, 0)
                                          .Accessor(&operatorNames),
                                  });

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  const bool mod = GetClassDirectory().AddClass(&dataChannelDesc, whyNot);
  // AddClass stands before && mod so that the operator class is registered even when the modifier
  // class was refused.
  return GetClassDirectory().AddClass(&operatorDesc, whyNot) && mod;
}();

} // namespace

// The deletion mark of one operator, put back by handle.
class OperatorDeletedRestore : public RestoreObj {
public:
  explicit OperatorDeletedRestore(DataChannelOperator* op) : op_(Animatable::GetHandleByAnim(op)) {}
  void Restore(int /*isUndo*/) override { Set(false); }
  void Redo() override { Set(true); }
  MSTR Description() override { return MSTR(L"Delete operator"); }

private:
  // Writes the flag directly: MarkDeleted could only set it, and might record a new undo step. An
  // operator that no longer exists gives a null lookup and is skipped.
  void Set(bool deleted) {
    auto* op = dynamic_cast<DataChannelOperator*>(Animatable::GetAnimByHandle(op_));
    if (!op) return;
    op->deleted_ = deleted;
    op->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  }
  AnimHandle op_;
};

void DataChannelOperator::MarkDeleted() {
  // A second deletion must leave no record. Restore puts back false unconditionally, which is
  // right only because a record is made solely on the change from false to true.
  if (deleted_) return;
  if (theHold.Holding()) theHold.Put(new OperatorDeletedRestore(this));
  deleted_ = true;
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

void DataChannelOperator::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Data Channel Operator"); }

ReferenceTarget* DataChannelOperator::Clone(RemapDir& remap) {
  auto* copy = new DataChannelOperator(name_.data());
  // Set directly on the copy, so cloning a deleted operator neither records an undo step nor
  // notifies anyone.
  copy->deleted_ = deleted_;
  BaseClone(this, copy, remap);
  return copy;
}

IOResult DataChannelOperator::Save(ISave* isave) {
  isave->BeginChunk(kNameChunk);
  IOResult res = isave->WriteWString(name_.data());
  isave->EndChunk();
  if (res != IO_OK || !deleted_) return res;
  // The chunk is empty: its presence alone means deleted. An operator that is not deleted writes
  // just the name chunk.
  isave->BeginChunk(kDeletedChunk);
  isave->EndChunk();
  return IO_OK;
}

// Reads chunks in whatever order they come until IO_END, which counts as success. A chunk with
// another id is opened and closed without being read. With no deleted chunk the flag keeps its
// value, false in a new operator.
IOResult DataChannelOperator::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kNameChunk) {
      wchar_t* name = nullptr;
      if ((res = iload->ReadWStringChunk(&name)) != IO_OK) return res;
      // A null string from the reader becomes an empty name.
      name_ = name ? name : L"";
    } else if (iload->CurChunkID() == kDeletedChunk) {
      deleted_ = true;
    }
    if ((res = iload->CloseChunk()) != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

DataChannelModifier::DataChannelModifier(BOOL loading) {
  if (!loading) dataChannelDesc.MakeAutoParamBlocks(this);
}

void DataChannelModifier::AddOperator(DataChannelOperator* op) {
  IParamBlock2* pb = GetParamBlock(0);
  if (!pb || !op) return;
  const int n = pb->Count(kOperators);
  // The table must grow before the slot is written. With two operators n is 2, the count becomes 3
  // and op goes to index 2.
  pb->SetCount(kOperators, n + 1);
  pb->SetValue(kOperators, 0, static_cast<ReferenceTarget*>(op), n);
}

void DataChannelModifier::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Data Channel"); }

ReferenceTarget* DataChannelModifier::Clone(RemapDir& remap) {
  // Built without a block, as for loading; CloneBlockInto then supplies the one that holds the
  // operator list.
  auto* copy = new DataChannelModifier(TRUE);
  CopyModifierState(copy);
  CloneBlockInto(copy, remap);
  BaseClone(this, copy, remap);
  return copy;
}
