/*
 * Carries single parameter values over a reload of their block. MakeParamRecord picks a class by
 * parameter type and captures the current value; the value classes' Apply later writes it back.
 * Apply first goes through FindParamByName, which repairs the stored ParamID from the internal
 * name, so a value still reaches its parameter after ids have moved. ParamID -1 marks a record
 * that could not be written, and the next Apply searches by name again. To read a saved record, an
 * empty one is made from its kind and Load fills it, leaving the class's own part to LoadValue.
 */
#include "handlers/objects/Pblock2Param.h"

#include "anim/Control.h"
#include "params/IParamBlock2.h"
#include "params/PBBitmap.h"
#include "records/RefAnim.h"
#include "util/AnimNames.h"
#include "util/ChunkIo.h"

namespace {

constexpr USHORT kNameChunk = 0;
constexpr USHORT kIdChunk = 1;
constexpr USHORT kValueChunk = 2;
constexpr int kReadOnlyFlag = 0x8000;
constexpr int kTabFlag = 0x800;

// The controller test of float and int records: an entry animated by a
// controller with sub-animatables (a list, an expression's inputs) is the
// file's animation, which a kept value must not flatten.
bool HasCompoundController(IParamBlock2* block, ParamID id, int tabIndex) {
  Control* control = block->GetController(id, tabIndex);
  return control && control->NumSubs() != 0;
}

} // namespace

// ---------------------------------------------------------------------------
// The base record.

IOResult Pblock2Param::Load(ILoad* iload) {
  IOResult res = iload->OpenChunk();
  if (res != IO_OK) return res;
  wchar_t* text = nullptr;
  res = iload->ReadWStringChunk(&text);
  if (res == IO_OK) name_ = WStr(text ? text : L"");
  // The chunk is closed even after a failed read, and the read error is answered before a close
  // error.
  IOResult closed = iload->CloseChunk();
  if (res != IO_OK) return res;
  if (closed != IO_OK) return closed;

  if ((res = iload->OpenChunk()) != IO_OK) return res;
  // The id was saved as an int, so it is read into one; paramId_ changes only when both numbers
  // were read.
  int id = -1;
  res = ReadValue(iload, id);
  if (res == IO_OK) res = ReadValue(iload, tabIndex_);
  if (res == IO_OK) paramId_ = static_cast<ParamID>(id);
  closed = iload->CloseChunk();
  if (res != IO_OK) return res;
  if (closed != IO_OK) return closed;

  if ((res = iload->OpenChunk()) != IO_OK) return res;
  res = LoadValue(iload);
  closed = iload->CloseChunk();
  return res != IO_OK ? res : closed;
}

IOResult Pblock2Param::Save(ISave* isave) {
  isave->BeginChunk(kNameChunk);
  IOResult res = isave->WriteWString(name_.data());
  // Ending the chunk before the result is tested keeps BeginChunk and EndChunk paired when a write
  // fails.
  isave->EndChunk();
  if (res != IO_OK) return res;
  isave->BeginChunk(kIdChunk);
  res = WriteValue(isave, static_cast<int>(paramId_));
  if (res == IO_OK) res = WriteValue(isave, tabIndex_);
  isave->EndChunk();
  if (res != IO_OK) return res;
  isave->BeginChunk(kValueChunk);
  res = SaveValue(isave);
  isave->EndChunk();
  return res;
}

IOResult Pblock2Param::LoadValue(ILoad*) { return IO_OK; }

IOResult Pblock2Param::SaveValue(ISave*) { return IO_OK; }

void Pblock2Param::Capture(IParamBlock2*) {}

void Pblock2Param::Apply(IParamBlock2*) {}

Pblock2Param* Pblock2Param::Clone() {
  auto* copy = new Pblock2Param;
  CopyBase(copy);
  return copy;
}

void Pblock2Param::CopyBase(Pblock2Param* other) {
  other->name_ = name_;
  other->paramId_ = paramId_;
  other->tabIndex_ = tabIndex_;
}

// ---------------------------------------------------------------------------
// The value classes.

template <class Traits>
void Pblock2ValueParam<Traits>::Capture(IParamBlock2* block) {
  if (block) value_ = Traits::Get(block, GetParamID(), GetTabIndex());
}

template <class Traits>
void Pblock2ValueParam<Traits>::Apply(IParamBlock2* block) {
  int type = -1;
  if (!block) return;
  // A missing entry, a read-only parameter and a type that does not fit all end here with the
  // record invalid.
  if (!FindParamByName(this, block, type) || !Traits::Accepts(type)) {
    SetParamID(-1);
    return;
  }
  // Read after the lookup, which may have replaced the stored id.
  const ParamID id = GetParamID();
  if constexpr (Traits::kCompare) {
    // An equal value returns before the controller test, so such a record stays valid even under a
    // compound controller.
    if (Traits::Equal(Traits::Get(block, id, GetTabIndex()), value_)) return;
  }
  if constexpr (Traits::kControllerTest) {
    if (HasCompoundController(block, id, GetTabIndex())) {
      SetParamID(-1);
      return;
    }
  }
  Traits::Set(block, id, GetTabIndex(), value_);
}

template <class Traits>
Pblock2Param* Pblock2ValueParam<Traits>::Clone() {
  auto* copy = new Pblock2ValueParam<Traits>;
  CopyBase(copy);
  copy->value_ = value_;
  return copy;
}

// The member templates are defined in this file, so each value class needs its instantiation here;
// a new one without it would not link.
template class Pblock2ValueParam<Point3Traits>;
template class Pblock2ValueParam<Point4Traits>;
template class Pblock2ValueParam<IntTraits>;
template class Pblock2ValueParam<FloatTraits>;
template class Pblock2ValueParam<Matrix3Traits>;
template class Pblock2ValueParam<StringTraits>;
template class Pblock2ValueParam<Point2Traits>;

// Defined here because unique_ptr needs the complete PBBitmap type to delete it, and the header
// only declares that type.
BitmapParam::~BitmapParam() = default;

IOResult BitmapParam::LoadValue(ILoad* iload) {
  // An empty value chunk is a record without a bitmap.
  if (iload->CurChunkLength() == 0) {
    bitmap_.reset();
    return IO_OK;
  }
  BitmapInfo info;
  const IOResult res = info.Load(iload);
  // A failed load leaves the bitmap held before in place.
  if (res == IO_OK) bitmap_ = std::make_unique<PBBitmap>(info);
  return res;
}

IOResult BitmapParam::SaveValue(ISave* isave) { return bitmap_ ? bitmap_->bi.Save(isave) : IO_OK; }

void BitmapParam::Capture(IParamBlock2* block) {
  if (!block) return;
  PBBitmap* current = block->GetBitmap(GetParamID(), 0, GetTabIndex());
  // The record keeps its own clone, so it does not depend on how long the block's bitmap lives.
  bitmap_.reset(current ? current->Clone() : nullptr);
}

void BitmapParam::Apply(IParamBlock2* block) {
  int type = -1;
  if (!block) return;
  if (!FindParamByName(this, block, type) || type != 16) {
    SetParamID(-1);
    return;
  }
  block->SetValue(GetParamID(), 0, bitmap_.get(), GetTabIndex());
}

Pblock2Param* BitmapParam::Clone() {
  auto* copy = new BitmapParam;
  CopyBase(copy);
  if (bitmap_) copy->bitmap_.reset(bitmap_->Clone());
  return copy;
}

IOResult TabParam::LoadValue(ILoad* iload) {
  IOResult res = ReadValue(iload, count_);
  if (res == IO_OK) res = ReadValue(iload, baseType_);
  return res;
}

IOResult TabParam::SaveValue(ISave* isave) {
  IOResult res = WriteValue(isave, count_);
  if (res == IO_OK) res = WriteValue(isave, baseType_);
  return res;
}

void TabParam::Capture(IParamBlock2* block) {
  if (!block) return;
  count_ = block->Count(GetParamID());
  baseType_ = block->GetParameterType(GetParamID()) & ~kTabFlag;
}

void TabParam::Apply(IParamBlock2* block) {
  int type = -1;
  if (!block) return;
  // A table whose element type has changed is not resized; the kept count belongs to the old type.
  if (!FindParamByName(this, block, type) || type != baseType_) {
    SetParamID(-1);
    return;
  }
  if (block->Count(GetParamID()) != count_) block->SetCount(GetParamID(), count_);
}

Pblock2Param* TabParam::Clone() {
  auto* copy = new TabParam;
  CopyBase(copy);
  copy->count_ = count_;
  copy->baseType_ = baseType_;
  return copy;
}

// ---------------------------------------------------------------------------
// Making and finding records.

Pblock2Param* MakeParamRecord(RefAnim* record, ParamID id, int tabIndex) {
  auto* block = record ? dynamic_cast<IParamBlock2*>(record->GetAnim()) : nullptr;
  if (!block) return nullptr;
  const MSTR name = GetParamName(block, id);
  Pblock2Param* made = nullptr;
  // Without the table flag a table entry gets the class of its element: 0x810 becomes 16 and makes
  // a BitmapParam. A TabParam is never made here.
  switch (block->GetParameterType(id) & ~kTabFlag) {
  case 0: case 5: case 6: case 7: case 11: made = new FloatParam(name, id, tabIndex); break;
  case 1: case 4: case 12: case 13: case 19: made = new IntParam(name, id, tabIndex); break;
  case 2: case 3: made = new Point3Param(name, id, tabIndex); break;
  case 8: case 9: made = new StringParam(name, id, tabIndex); break;
  case 16: made = new BitmapParam(name, id, tabIndex); break;
  case 20: made = new Matrix3Param(name, id, tabIndex); break;
  case 22: case 23: made = new Point4Param(name, id, tabIndex); break;
  case 30: made = new Point2Param(name, id, tabIndex); break;
  // Other types get a base record, which keeps name, id and index but no value.
  default: made = new Pblock2Param(name, id, tabIndex); break;
  }
  made->Capture(block);
  return made;
}

// The numbers match what Kind() answers and are stored in files, so changing one would load old
// records as another class.
Pblock2Param* MakeParamRecordByKind(int kind) {
  switch (kind) {
  case 1: return new Point3Param;
  case 2: return new Point4Param;
  case 3: return new IntParam;
  case 4: return new FloatParam;
  case 5: return new Matrix3Param;
  case 6: return new StringParam;
  case 7: return new BitmapParam;
  case 8: return new TabParam;
  case 9: return new Point2Param;
  default: return new Pblock2Param;
  }
}

BOOL FindParamByName(Pblock2Param* record, IParamBlock2* block, int& type, int* isTab) {
  type = -1;
  if (isTab) *isTab = 0;
  if (!record || !block) return FALSE;
  ParamID id = record->GetParamID();
  // The stored id counts only if the block still has it and its name matches, because a changed
  // block may use the same id for another parameter.
  if (id < 0 || block->IDtoIndex(id) < 0 || !(GetParamName(block, id) == record->GetName())) {
    id = -1;
    for (int i = 0; i < block->NumParams(); ++i) {
      const ParamID candidate = block->IndextoID(i);
      if (GetParamName(block, candidate) == record->GetName()) {
        id = candidate;
        break;
      }
    }
    // Stored even when the search failed, so the -1 marks the record invalid.
    record->SetParamID(id);
    if (id < 0) return FALSE;
  }
  const int fullType = block->GetParameterType(id);
  type = fullType;
  if (isTab) *isTab = (fullType & kTabFlag) != 0;
  if (block->GetParamDef(id).flags & kReadOnlyFlag) {
    record->SetParamID(-1);
    return FALSE;
  }
  if (fullType & kTabFlag) {
    type = fullType & ~kTabFlag;
    // Index 2 needs a count of at least 3, while a TabParam's -1 passes even for an empty table. A
    // missing entry answers FALSE but leaves the ParamID set; the caller's Apply clears it.
    return record->GetTabIndex() < block->Count(id);
  }
  // A record of entry 3 fails here if its parameter is no longer a table.
  return record->GetTabIndex() <= 0;
}
