// ModStackEntries: the entries of a derived object's modifier stack, top
// down. Most stacks hold one modifier, so the first entry lives in the
// derived object itself and only the entries below it in a list of their
// own: a stack of one, read from a file or made anew, takes no block for its
// entries. Internal to host/objects (DerivedObject).
#pragma once

#include <cstddef>
#include <vector>

class Modifier;
class ModContext;

// One entry of a stack: the modifier and its ModContext.
struct ModStackEntry {
  Modifier* mod = nullptr;
  ModContext* mc = nullptr;
};

class ModStackEntries {
public:
  std::size_t size() const { return count_; }
  // i must be below size().
  ModStackEntry& operator[](std::size_t i) { return i == 0 ? first_ : rest_[i - 1]; }
  const ModStackEntry& operator[](std::size_t i) const { return i == 0 ? first_ : rest_[i - 1]; }

  // Puts e at position at (at most size()); the entries from there on move
  // down one.
  void Insert(std::size_t at, const ModStackEntry& e) {
    if (at == 0) {
      if (count_ > 0) rest_.insert(rest_.begin(), first_);
      first_ = e;
    } else {
      rest_.insert(rest_.begin() + static_cast<std::ptrdiff_t>(at - 1), e);
    }
    ++count_;
  }
  void PushBack(const ModStackEntry& e) { Insert(count_, e); }
  // Takes out the entry at position at (below size()).
  void Erase(std::size_t at) {
    if (at == 0) {
      first_ = rest_.empty() ? ModStackEntry{} : rest_.front();
      if (!rest_.empty()) rest_.erase(rest_.begin());
    } else {
      rest_.erase(rest_.begin() + static_cast<std::ptrdiff_t>(at - 1));
    }
    --count_;
  }
  // Keeps the first n entries (n at most size()).
  void Truncate(std::size_t n) {
    if (n == 0) first_ = {};
    rest_.resize(n > 0 ? n - 1 : 0);
    count_ = n;
  }
  // The entries in a list, for the undo records.
  std::vector<ModStackEntry> Copy() const {
    std::vector<ModStackEntry> out;
    out.reserve(count_);
    for (const ModStackEntry& e : *this) out.push_back(e);
    return out;
  }

  class ConstIterator {
  public:
    ConstIterator(const ModStackEntries* entries, std::size_t at) : entries_(entries), at_(at) {}
    const ModStackEntry& operator*() const { return (*entries_)[at_]; }
    ConstIterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator!=(const ConstIterator& other) const { return at_ != other.at_; }

  private:
    const ModStackEntries* entries_;
    std::size_t at_;
  };
  ConstIterator begin() const { return {this, 0}; }
  ConstIterator end() const { return {this, count_}; }

private:
  ModStackEntry first_;
  std::vector<ModStackEntry> rest_;
  std::size_t count_ = 0;
};
