// Value records: one overridden entry of a parameter block 2 parameter, as
// the parameter block record (RefAnimPblock2) keeps it. A record holds the
// parameter's internal name, its ParamID in the block last seen (-1 while
// invalid: the next Apply looks it up by name again) and the entry's tab
// index (0 for a parameter that is not a table, -1 in a TabParam), and the
// value the user gave the entry.
//
// One class per value kind captures the value from a block, writes it back
// into a reloaded block (as a rule only when it differs), copies itself and
// saves itself. Records are owned by the list that holds them (ParamList).
#pragma once

#include "core/Tab.h"
#include "core/WStr.h"
#include "handlers/objects/Pblock2ParamTraits.h"
#include "io/ILoad.h"
#include "io/ISave.h"

#include <memory>

class IParamBlock2;
class PBBitmap;
class RefAnim;

class Pblock2Param {
public:
  Pblock2Param() = default;
  Pblock2Param(const MSTR& name, ParamID id, int tabIndex) : name_(name), paramId_(id), tabIndex_(tabIndex) {}
  virtual ~Pblock2Param() = default;
  Pblock2Param(const Pblock2Param&) = delete;
  Pblock2Param& operator=(const Pblock2Param&) = delete;

  // The kind saved with the record: 0 for this base record (which keeps no
  // value and writes nothing back), 1-9 for the value classes.
  virtual int Kind() { return 0; }
  // Three chunks read in order whatever their ids: the internal name, the
  // ParamID and tab index, the value (LoadValue). The first error is
  // answered.
  virtual IOResult Load(ILoad* iload);
  // Chunk 0 the internal name, chunk 1 ParamID and tab index, chunk 2 the
  // value (SaveValue).
  virtual IOResult Save(ISave* isave);
  virtual IOResult LoadValue(ILoad* iload);
  virtual IOResult SaveValue(ISave* isave);
  // The entry's value at time 0 into the record, by the stored ParamID.
  virtual void Capture(IParamBlock2* block);
  // Writes the kept value into block, found by internal name; the record
  // turns invalid (ParamID -1) and writes nothing when the parameter is
  // gone, read-only, of a type the class does not take, or its entry is
  // missing.
  virtual void Apply(IParamBlock2* block);
  // A new record of the same class, name, ParamID, tab index and value.
  virtual Pblock2Param* Clone();
  // Copies internal name, ParamID and tab index into other.
  virtual void CopyBase(Pblock2Param* other);

  const MSTR& GetName() const { return name_; }
  ParamID GetParamID() const { return paramId_; }
  void SetParamID(ParamID id) { paramId_ = id; }
  int GetTabIndex() const { return tabIndex_; }

private:
  MSTR name_;
  ParamID paramId_ = -1;
  int tabIndex_ = 0;
};

// A list of value records; the list owns them.
using ParamList = Tab<Pblock2Param*>;

// Point3Param 1 (types 2, 3), Point4Param 2 (22, 23), IntParam 3 (1, 4, 12,
// 13, 19), FloatParam 4 (0, 5, 6, 7, 11), Matrix3Param 5 (20), StringParam 6
// (8, 9), Point2Param 9 (30): the kept value, written when it differs from
// the block's (a string always); float and int records turn invalid instead
// of writing when the entry's controller has sub-animatables.
template <class Traits>
class Pblock2ValueParam : public Pblock2Param {
public:
  using Value = typename Traits::Value;
  using Pblock2Param::Pblock2Param;

  int Kind() override { return Traits::kKind; }
  IOResult LoadValue(ILoad* iload) override { return Traits::Load(iload, value_); }
  IOResult SaveValue(ISave* isave) override { return Traits::Save(isave, value_); }
  void Capture(IParamBlock2* block) override;
  void Apply(IParamBlock2* block) override;
  Pblock2Param* Clone() override;

  const Value& GetValue() const { return value_; }

private:
  Value value_{};
};

using Point3Param = Pblock2ValueParam<Point3Traits>;
using Point4Param = Pblock2ValueParam<Point4Traits>;
using IntParam = Pblock2ValueParam<IntTraits>;
using FloatParam = Pblock2ValueParam<FloatTraits>;
using Matrix3Param = Pblock2ValueParam<Matrix3Traits>;
using StringParam = Pblock2ValueParam<StringTraits>;
using Point2Param = Pblock2ValueParam<Point2Traits>;

// Kind 7 (type 16): a copy of the entry's bitmap, or none when the entry
// holds none. Written on every Apply; a record without a bitmap empties the
// entry. Saved as the bitmap's BitmapInfo, or an empty value chunk for none.
class BitmapParam : public Pblock2Param {
public:
  using Pblock2Param::Pblock2Param;
  ~BitmapParam() override;

  int Kind() override { return 7; }
  IOResult LoadValue(ILoad* iload) override;
  IOResult SaveValue(ISave* isave) override;
  void Capture(IParamBlock2* block) override;
  void Apply(IParamBlock2* block) override;
  Pblock2Param* Clone() override;

  PBBitmap* GetBitmap() const { return bitmap_.get(); }

private:
  std::unique_ptr<PBBitmap> bitmap_;
};

// Kind 8: the entry count of a table parameter and its base type; tab index
// -1. Apply restores the count when the block's differs.
class TabParam : public Pblock2Param {
public:
  using Pblock2Param::Pblock2Param;

  int Kind() override { return 8; }
  IOResult LoadValue(ILoad* iload) override;
  IOResult SaveValue(ISave* isave) override;
  void Capture(IParamBlock2* block) override;
  void Apply(IParamBlock2* block) override;
  Pblock2Param* Clone() override;

  int GetCount() const { return count_; }

private:
  int count_ = 0;
  int baseType_ = 0;
};

// A new record for entry tabIndex of parameter id of the block the record
// tracks (its reference 0), of the class the parameter's type asks for,
// holding the entry's current value.
Pblock2Param* MakeParamRecord(RefAnim* record, ParamID id, int tabIndex);
// A new empty record of a saved kind; any kind outside 1-9 gives a base
// record.
Pblock2Param* MakeParamRecordByKind(int kind);
// Makes sure the record's ParamID names its parameter in block (looking it
// up by internal name when it does not) and answers whether the record's
// entry exists there. type: the parameter's type without the table flag, or
// -1 when not found; isTab: its table flag. A read-only parameter leaves the
// record invalid and answers FALSE.
BOOL FindParamByName(Pblock2Param* record, IParamBlock2* block, int& type, int* isTab = nullptr);
