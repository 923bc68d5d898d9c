// RefSubAnim: one node of a record's sub-animatable tree, the record's memory
// of its object's structure (see RefBase: RebuildTreeAndRefAnims, Refresh).
// A node stands for one animatable met by a walk and holds one child per path
// child, in path order; a child is null for an empty path child. The names of
// the children are kept only where the comparison needs them: below a
// custom-attribute container and below a list controller.
//
// The nodes of one tree live in one table, RefSubAnimTree, which the record
// owns: a record's tree is rebuilt on every structure change and every load,
// and a block per node (with its children's and names' lists) made the tree
// the record's largest source of heap traffic. A node's children are
// consecutive entries of the table after it, and the few nodes that keep names
// have a list of them in the table beside the nodes; nodes are found by index
// while the table grows, so a walk may append below any node it has reserved
// room in.
#pragma once

#include "core/WStr.h"
#include "objects/ICustAttribContainer.h"
#include "records/AnimPath.h"
#include "util/HostHeapTable.h"

#include <cassert>
#include <utility>
#include <vector>

class Animatable;
class RefSubAnimTree;

class RefSubAnim {
public:
  // The animatable (a plain pointer, no reference); may be null.
  Animatable* GetAnim() const { return anim_; }
  bool KeepsNames() const { return keepsNames_ != 0; }

  int NumChildren() const { return static_cast<int>(numChildren_); }
  // Child i (null for an empty path child); an index outside the children
  // throws MaxSDK::OutOfRangeException.
  RefSubAnim* GetChild(int i) const;

private:
  friend class RefSubAnimTree;

  // No member initializers: the table makes every node value-initialized
  // (all zero), and a trivial node lets the table's fills and copies run
  // as plain byte fills and copies. A node holds no pointer to its table,
  // which every record's tree would pay for in every node: its children
  // follow it in the table, and are found from the node itself. A tree
  // holds a few dozen nodes a record and is the records' largest item in
  // memory, so a node is 16 bytes: its two flags share a word with its
  // count of children, which is never negative and so fits in 30 bits
  // whatever the animatable answers, and its names (few nodes keep them)
  // are the table's. The room a node reserves is its children: a slot
  // left unfilled is an empty path child.
  Animatable* anim_;
  // The first child's distance from this node, in nodes.
  int firstChild_;
  unsigned numChildren_ : 30;
  // False for an empty path child, which occupies its slot but is no node.
  unsigned present_ : 1;
  unsigned keepsNames_ : 1;
};

// The table of one tree. Emptying it keeps its room, so that rebuilding a
// record's tree reuses the blocks of the tree it replaces. Pointers to nodes
// are valid until the table next changes.
class RefSubAnimTree {
public:
  RefSubAnimTree() = default;
  RefSubAnimTree(const RefSubAnimTree&) = delete;
  RefSubAnimTree& operator=(const RefSubAnimTree&) = delete;

  // The root, or null while the tree is empty.
  RefSubAnim* Root() { return nodes_.empty() ? nullptr : &nodes_.front(); }
  // Empties the tree.
  void Clear();
  // Empties the tree and makes a root for anim; answers its index.
  int Reset(Animatable* anim);

  // Makes node's count children, all empty path children until set (and
  // room for as many names when node keeps names): a node gets its children
  // once. The count is written here, not counted up by the sets: most path
  // children are empty, and the walks then have nothing to do for them.
  // Inline, as the sets: the walks reserve and set for every level they
  // meet, and the calls cost more than the work.
  void ReserveChildren(int node, int count) { ReserveChildren(node, count, KeepsNames(node)); }
  // The same for a node whose flag the caller holds: a walk decides it as
  // it sets the node, and reading it back cost a load and a mask a level.
  void ReserveChildren(int node, int count, bool keepsNames) {
    if (count <= 0) return;
    const std::size_t first = nodes_.size();
    nodes_.resize(first + static_cast<std::size_t>(count));
    RefSubAnim& parent = Node(node);
    parent.firstChild_ = static_cast<int>(first) - node;
    parent.numChildren_ = static_cast<unsigned>(count);
    if (keepsNames) AddNameList(node, count);
  }
  // Makes child i of node (one of its reserved children, still empty) stand
  // for anim (which may be null) and answers its index.
  int SetChild(int node, int i, Animatable* anim);
  // The same for the animatable of level, whose class the walk read already.
  int SetChild(int node, int i, const PathParent& level) { return SetNode(node, i, level.anim, KeepsNames(level)); }
  // Whether the node SetChild makes for level keeps its children's names.
  static bool KeepsNames(const PathParent& level) {
    return (level.anim && level.classId == CUSTATTRIB_CONTAINER_CLASS_ID) || level.listController;
  }
  void AppendName(int node, const WStr& name);
  bool KeepsNames(int node) const { return nodes_[static_cast<std::size_t>(node)].keepsNames_ != 0; }
  // The number of names of node, one of this tree's nodes.
  int NumNames(const RefSubAnim& node) const;
  // Name i of node, one of this tree's nodes; an index outside its names
  // throws MaxSDK::OutOfRangeException.
  const WStr& GetName(const RefSubAnim& node, int i) const;

  // The names of one node that keeps them, in the order of its children.
  struct NameList {
    int node;
    std::vector<WStr> names;
  };

  // Blocks a build may borrow. Records rebuild their trees by the thousand
  // in a row (one for every merged node), and a table grown from nothing
  // through every doubling cost a few blocks per tree. BeginBuild empties
  // the table and builds in room's blocks, which earlier builds grew;
  // EndBuild copies the tree into blocks of its exact size (the table's own
  // from before, when they are large enough) and gives the borrowed blocks
  // back to room, emptied (without blocks for the copies, the table keeps
  // the borrowed ones). The nodes stay this table's throughout.
  // The nodes' blocks come from the host's heap: every record keeps one,
  // made at every load and reload and freed with the record. The nodes are
  // plain values: the table zeroes a level's children and copies the tree
  // as bytes.
  using NodeTable = HostHeapTable<RefSubAnim>;
  struct Room {
    NodeTable nodes;
    std::vector<NameList> names;
  };
  void BeginBuild(Room& room);
  void EndBuild(Room& room) noexcept;

private:
  friend class RefSubAnim;

  RefSubAnim& Node(int index) { return nodes_[static_cast<std::size_t>(index)]; }
  int SetNode(int node, int i, Animatable* anim, bool keepsNames) {
    RefSubAnim& child = ChildSlot(node, i);
    child.anim_ = anim;
    child.present_ = true;
    child.keepsNames_ = keepsNames;
    return static_cast<int>(&child - nodes_.data());
  }
  // An empty list for the names of node's count children.
  void AddNameList(int node, int count);
  // The slot of node's child i, which must be reserved and unfilled.
  RefSubAnim& ChildSlot(int node, int i) {
    RefSubAnim& parent = Node(node);
    assert(parent.firstChild_ > 0 && i >= 0 && i < static_cast<int>(parent.numChildren_));
    RefSubAnim& slot = Node(node + parent.firstChild_ + i);
    assert(!slot.present_ && !slot.anim_);
    return slot;
  }

  // The names of node, or null when it has none. The lists of a tree are
  // few (one for each node that keeps names), and the latest made is the
  // likeliest asked.
  const NameList* NamesOf(int node) const;
  NameList* NamesOf(int node) { return const_cast<NameList*>(std::as_const(*this).NamesOf(node)); }

  NodeTable nodes_;
  std::vector<NameList> names_;
};

// Whether anim is a custom-attribute container (the class the host uses for
// every object's custom attributes).
bool IsCustAttribContainer(Animatable* anim);
