// The entries of a parameter block 2, parameter by parameter. A single value
// has one entry for the block's life and a table any number; most blocks
// hold no table, so every single value lives in one array made once, and
// only a table has a list of its own. Most blocks have a few parameters,
// whose array then lies in the table itself: a block read or made takes no
// block of its own for its values. An entry stays where it is while other
// parameters change, as long as its own table keeps its size.
#pragma once

#include "PBEntry.h"

#include <array>
#include <cstddef>
#include <span>
#include <vector>

class PBEntryTable {
public:
  // Empties the table and makes room for params parameters (a table's
  // list is made as it is added: few blocks have one).
  void Reset(std::size_t params) {
    if (count_ > 0) inPlace_.fill(PBEntry());
    count_ = 0;
    outside_ = {};
    if (params > kInPlace) outside_.reserve(params);
    tables_.clear();
  }
  // Adds the next parameter: a single value, made here for the caller to
  // fill in, or a table of count entries that start as entry.
  PBEntry& AddSingle() {
    ++count_;
    if (outside_.capacity() == 0 && count_ <= kInPlace) return inPlace_[count_ - 1];
    // More parameters than Reset made room for: the entries move outside.
    if (outside_.empty()) outside_.assign(inPlace_.begin(), inPlace_.begin() + static_cast<std::ptrdiff_t>(count_ - 1));
    return outside_.emplace_back();
  }
  void AddTable(std::size_t count, const PBEntry& entry) {
    tables_.push_back({count_, std::vector<PBEntry>(count, entry)});
    AddSingle();
  }

  std::size_t size() const { return count_; }
  // A parameter's entries.
  std::span<PBEntry> operator[](std::size_t param) {
    if (std::vector<PBEntry>* table = FindTable(param)) return *table;
    return {outside_.empty() ? &inPlace_[param] : &outside_[param], 1};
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
  std::vector<PBEntry>* FindTable(std::size_t param) {
    for (ParamTable& t : tables_)
      if (t.param == param) return &t.entries;
    return nullptr;
  }

  // One entry per parameter (a table's is unused): in inPlace_, or in
  // outside_ for a block of more parameters.
  std::array<PBEntry, kInPlace> inPlace_;
  std::vector<PBEntry> outside_;
  std::size_t count_ = 0;
  std::vector<ParamTable> tables_; // in parameter order
};
