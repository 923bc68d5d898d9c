// Strings handed out by pointer and kept until their keeper goes. They are
// packed into blocks that never move, so that a file's many short texts
// (node names, say) cost a heap block per some hundred of them, not one or
// two each.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

template <class Char>
class KeptStrings {
public:
  // Room for a string of length characters, its null already set; it stays
  // where it is as long as this.
  Char* Make(std::size_t length) {
    const std::size_t need = length + 1;
    Char* s;
    if (need > kBlock / 2) {
      // A long one has a block of its own; the open block stays open.
      blocks_.push_back(std::unique_ptr<Char[]>(new Char[need]));
      s = blocks_.back().get();
    } else {
      if (left_ < need) {
        blocks_.push_back(std::unique_ptr<Char[]>(new Char[kBlock]));
        next_ = blocks_.back().get();
        left_ = kBlock;
      }
      s = next_;
      next_ += need;
      left_ -= need;
    }
    s[length] = Char(0);
    return s;
  }

private:
  static constexpr std::size_t kBlock = 1024;
  std::vector<std::unique_ptr<Char[]>> blocks_;
  Char* next_ = nullptr; // the open block's first free character
  std::size_t left_ = 0;
};
