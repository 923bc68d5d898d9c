// The entries of a parameter block 2, parameter by parameter. A single value
// has one entry for the block's life and a table any number; most blocks
// hold no table, so every single value lives in one array made once, and
// only a table has a list of its own. Most blocks have a few parameters,
// whose array then lies in the table itself: a block read or made takes no
// block of its own for its values, and the lists of the others (their array
// and their tables) are made only for a block that has them. An entry stays
// where it is while other parameters change, as long as its own table keeps
// its size. Only the entries in use are made in place: the others' room is
// neither cleared when a block is made nor read when it goes, and those in
// place are read when it goes only once one may hold wider values.
#pragma once

#include "PBEntry.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

class PBEntryTable {
public:
  PBEntryTable() {}
  ~PBEntryTable() { DestroyInPlace(); }
  // A copied block takes copies of the entries and of the lists.
  PBEntryTable& operator=(const PBEntryTable& other) {
    if (this == &other) return *this;
    std::unique_ptr<Lists> lists = other.lists_ ? std::make_unique<Lists>(*other.lists_) : nullptr;
    DestroyInPlace();
    count_ = 0;
    lists_ = std::move(lists);
    if (!other.Outside()) std::uninitialized_copy_n(other.inPlace_, other.count_, inPlace_);
    count_ = other.count_;
    wideInPlace_ = other.wideInPlace_;
    return *this;
  }
  // Empties the table and makes room for params parameters (a table's
  // list is made as it is added: few blocks have one).
  void Reset(std::size_t params) {
    // A block described once, as a read one is, has nothing to let go.
    if (lists_ || wideInPlace_ || params > kInPlace) return ResetApart(params);
    count_ = 0;
  }
  // Adds the next parameter: a single value holding these numbers (made
  // with them, so that each member is written once), or a table of count
  // entries that start as entry.
  PBEntry& AddSingle(float f, int i, const Point3& p) {
    if ((!lists_ || lists_->outside.capacity() == 0) && count_ < kInPlace)
      return *new (&inPlace_[count_++]) PBEntry(f, i, p);
    return AddOutside(f, i, p);
  }
  // Reset(count), then count single values added at once, the k-th made
  // as make(k) answers: a block of single values alone, as most are, is
  // filled without asking per parameter where its entry goes.
  template <class Make>
  void ResetToSingles(std::size_t count, Make make) {
    if (lists_ || wideInPlace_ || count > kInPlace) {
      ResetApart(count);
      for (std::size_t k = 0; k < count; ++k) {
        const PBEntry e = make(k);
        AddSingle(e.f, e.i, e.p);
      }
      return;
    }
    for (std::size_t k = 0; k < count; ++k) new (&inPlace_[k]) PBEntry(make(k));
    count_ = static_cast<std::uint32_t>(count);
  }
  void AddTable(std::size_t count, const PBEntry& entry) {
    MadeLists().tables.push_back({count_, std::vector<PBEntry>(count, entry)});
    AddSingle(0.0f, 0, Point3());
  }

  // To be told once an entry of this table may hold wider values: entries
  // in place are read when they go only after that.
  void NoteWide() { wideInPlace_ = true; }

  std::size_t size() const { return count_; }
  // A parameter's entries.
  std::span<PBEntry> operator[](std::size_t param) {
    if (std::vector<PBEntry>* table = FindTable(param)) return *table;
    return {Outside() ? &lists_->outside[param] : &inPlace_[param], 1};
  }
  std::span<const PBEntry> operator[](std::size_t param) const {
    return const_cast<PBEntryTable&>(*this)[param];
  }
  // The entries of a parameter that is a table (param must be one).
  std::vector<PBEntry>& Table(std::size_t param) { return *FindTable(param); }

private:
  // Blocks of up to this many parameters keep their single values here.
  static constexpr std::size_t kInPlace = 4;

  struct ParamTable {
    std::size_t param;
    std::vector<PBEntry> entries;
  };
  // The entries of a block of more parameters than inPlace_ holds, one per
  // parameter (a table's is unused), and the block's tables.
  struct Lists {
    std::vector<PBEntry> outside;
    std::vector<ParamTable> tables; // in parameter order
  };
  // AddSingle for a block whose entries live in lists_, or move there now:
  // apart, so that the usual add stays small enough to inline.
  [[gnu::noinline]] PBEntry& AddOutside(float f, int i, const Point3& p) {
    // More parameters than Reset made room for: the entries move outside.
    std::vector<PBEntry>& outside = MadeLists().outside;
    if (outside.empty()) {
      outside.assign(std::make_move_iterator(inPlace_), std::make_move_iterator(inPlace_ + count_));
      std::destroy_n(inPlace_, count_);
    }
    ++count_;
    return outside.emplace_back(f, i, p);
  }
  // Reset for a table that has something to let go or more parameters than
  // fit in place.
  [[gnu::noinline]] void ResetApart(std::size_t params) {
    DestroyInPlace();
    count_ = 0;
    wideInPlace_ = false;
    lists_.reset();
    if (params > kInPlace) MadeLists().outside.reserve(params);
  }
  Lists& MadeLists() {
    if (!lists_) lists_ = std::make_unique<Lists>();
    return *lists_;
  }
  // Whether the single values live in lists_ (then none is made in place).
  bool Outside() const { return lists_ && !lists_->outside.empty(); }
  void DestroyInPlace() {
    if (wideInPlace_ && !Outside()) std::destroy_n(inPlace_, count_);
  }
  std::vector<PBEntry>* FindTable(std::size_t param) {
    if (!lists_) return nullptr;
    for (ParamTable& t : lists_->tables)
      if (t.param == param) return &t.entries;
    return nullptr;
  }

  // These lie ahead of the entries, so that a block whose entries hold no
  // wider values reads none of their lines when it goes.
  // Null for a block of few parameters and no table, as most are.
  std::unique_ptr<Lists> lists_;
  std::uint32_t count_ = 0;
  // Whether an entry in place may hold wider values (else its destructor
  // has nothing to free).
  bool wideInPlace_ = false;
  // One entry per parameter (a table's is unused) unless lists_ holds them;
  // the first count_ are made, the rest is raw room.
  union {
    PBEntry inPlace_[kInPlace];
  };
};
