// NodeNames: the scene's nodes by name, so that finding a node by name or
// making a name unique costs no walk of the scene. It holds the nodes below
// the scene root (not the root, not a node deleted and kept for undo, not one
// being read from a file, not one under an external-reference tree): a node
// comes and goes with its place in the tree (INode::InsertUnder,
// INode::TakeOutOfTree) and is filed again when renamed (INode::PutName).
// The index is kept from the first question by name until the scene is
// empty: merges and deletions in a session that never asks for a node by
// name (the reload of a reference does not) pay nothing for it.
//
// For each stem it also keeps the numbers that nodes named "<stem><number>"
// use (the number written as a unique name writes it), in runs of
// consecutive numbers: the first free number after a stem is the end of its
// first run, so naming the n-th copy of a name costs no search of the n - 1
// numbers before it. They are gathered in one pass over the names when a
// first number is asked for, and kept from then on until the scene is empty:
// files merged and unloaded where no unique name is asked for do not keep
// them for nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class INode;

class NodeNames {
public:
  // Files node (held by none) under its name, and its subtree below it.
  void AddTree(INode* node);
  // Takes node (held) and its subtree out.
  void RemoveTree(INode* node);
  // Files node (held by none) under its name; Remove takes it out (held).
  void Add(INode* node);
  void Remove(INode* node);

  // Whether the index is kept; Keep files every node below root when it is
  // not kept yet.
  bool Kept() const { return kept_; }
  void Keep(INode* root);

  // The node named name that a walk of the scene meets first (depth first,
  // parents before children, children in order); null when none.
  INode* First(std::wstring_view name) const;
  // The same, case ignored (each character compared lower-cased).
  INode* FirstIgnoringCase(std::wstring_view name) const;
  bool Holds(std::wstring_view name) const { return SlotOf(name) != kAbsent; }
  // The lowest number from 1 on that no node named "<stem><number>" uses.
  unsigned FirstFree(std::wstring_view stem);

private:
  static constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);

  // One name and the nodes that hold it: the name is first's; the others,
  // rare, in a list of their own. A node's INode::nameSlot_ is its place:
  // 0 for first, i for (*more)[i - 1].
  struct Slot {
    std::size_t hash = 0;
    INode* first = nullptr;
    std::unique_ptr<std::vector<INode*>> more;
  };
  // Start to end (both used) of each run of numbers used after a stem.
  using Runs = std::map<unsigned, unsigned>;
  struct StemHash {
    using is_transparent = void;
    std::size_t operator()(std::wstring_view s) const { return std::hash<std::wstring_view>{}(s); }
  };

  // Names are short: a step per character, mixed once at the end, costs
  // less than a general hash of their bytes, and every node filed takes one.
  // It hashes the lower-cased name, so that names differing only in case
  // share their home slot and one probe run finds them all.
  static std::size_t Hash(std::wstring_view name);
  std::size_t SlotOf(std::wstring_view name) const { return SlotOf(name, Hash(name)); }
  std::size_t SlotOf(std::wstring_view name, std::size_t hash) const;
  std::size_t Next(std::size_t at) const { return (at + 1) & (slots_.size() - 1); }
  void EraseAt(std::size_t hole);
  void Grow();
  // While the numbers are kept, each name that ends in a number enters its
  // stem's runs with its first node and leaves them with its last.
  void Use(std::wstring_view name);
  void Free(std::wstring_view name);

  // Open addressing, linear probing; a power of two in size, at most half
  // full: a node filed allocates nothing once the table has grown.
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
  bool kept_ = false;
  bool numbersKept_ = false;
  std::unordered_map<std::wstring, Runs, StemHash, std::equal_to<>> runs_;
};
