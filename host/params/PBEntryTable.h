// The entries of a parameter block 2, parameter by parameter. A single value
// has one entry for the block's life and a table any number; most blocks
// hold no table, so every single value lives in one array made once, and
// only a table has a list of its own. An entry stays where it is while other
// parameters change, as long as its own table keeps its size.
#pragma once

#include "PBEntry.h"

#include <cstddef>
#include <span>
#include <vector>

class PBEntryTable {
public:
  // Empties the table and makes room for params parameters, of which
  // tables hold tables.
  void Reset(std::size_t params, std::size_t tables) {
    singles_.clear();
    tables_.clear();
    singles_.reserve(params);
    tables_.reserve(tables);
  }
  // Adds the next parameter: a single value, made here for the caller to
  // fill in, or a table of count entries that start as entry.
  PBEntry& AddSingle() { return singles_.emplace_back(); }
  void AddTable(std::size_t count, const PBEntry& entry) {
    tables_.push_back({singles_.size(), std::vector<PBEntry>(count, entry)});
    singles_.emplace_back();
  }

  std::size_t size() const { return singles_.size(); }
  // A parameter's entries.
  std::span<PBEntry> operator[](std::size_t param) {
    if (std::vector<PBEntry>* table = FindTable(param)) return *table;
    return {&singles_[param], 1};
  }
  std::span<const PBEntry> operator[](std::size_t param) const {
    return const_cast<PBEntryTable&>(*this)[param];
  }
  // The entries of a parameter that is a table (param must be one).
  std::vector<PBEntry>& Table(std::size_t param) { return *FindTable(param); }

private:
  struct ParamTable {
    std::size_t param;
    std::vector<PBEntry> entries;
  };
  std::vector<PBEntry>* FindTable(std::size_t param) {
    for (ParamTable& t : tables_)
      if (t.param == param) return &t.entries;
    return nullptr;
  }

  std::vector<PBEntry> singles_; // one per parameter; a table's is unused
  std::vector<ParamTable> tables_; // in parameter order
};
