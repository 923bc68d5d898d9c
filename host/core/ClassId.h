// Class and interface identifiers: the pairs of 32-bit words that scene files
// store for every object and that interface queries are made with.
#pragma once

#include "HostTypes.h"

#include <functional>

class Class_ID {
public:
  constexpr Class_ID() = default;
  constexpr Class_ID(ULONG a, ULONG b) : a_(a), b_(b) {}

  constexpr ULONG PartA() const { return a_; }
  constexpr ULONG PartB() const { return b_; }
  constexpr void SetPartA(ULONG a) { a_ = a; }
  constexpr void SetPartB(ULONG b) { b_ = b; }

  constexpr bool operator==(const Class_ID&) const = default;
  // The first words decide and the second ones only break a tie, so (1, 9) sorts before (2, 0).
  constexpr bool operator<(const Class_ID& o) const { return a_ != o.a_ ? a_ < o.a_ : b_ < o.b_; }

private:
  ULONG a_ = 0xffffffff;
  ULONG b_ = 0xffffffff;
};

// A type of its own with no conversion to or from Class_ID, so the compiler rejects one used for
// the other. It has no setters: its words change only by assigning a whole id.
class Interface_ID {
public:
  constexpr Interface_ID() = default;
  constexpr Interface_ID(ULONG a, ULONG b) : a_(a), b_(b) {}

  constexpr ULONG PartA() const { return a_; }
  constexpr ULONG PartB() const { return b_; }

  constexpr bool operator==(const Interface_ID&) const = default;
  constexpr bool operator<(const Interface_ID& o) const { return a_ != o.a_ ? a_ < o.a_ : b_ < o.b_; }

private:
  ULONG a_ = 0xffffffff;
  ULONG b_ = 0xffffffff;
};

template <>
struct std::hash<Class_ID> {
  std::size_t operator()(const Class_ID& id) const noexcept {
    // With a 64-bit size_t the two words fill separate halves, so different ids never share a
    // hash: (1, 2) gives 0x100000002.
    return (static_cast<std::size_t>(id.PartA()) << 32) ^ id.PartB();
  }
};
