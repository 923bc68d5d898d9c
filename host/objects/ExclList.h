// ExclList: a list of scene nodes with three flags, the include/exclude list
// of a light (which nodes it lights or leaves out) and, in the same form, the
// node lists that render elements keep.
//
// The nodes are references of the list's owner, in slots the owner sets
// aside for the list: the owner depends on every node it names, a deleted
// node leaves a null entry in the list (the host empties the slot), and the
// nodes go into scene files with the owner. A list names each node once.
//
// Every change is undoable as a whole while the hold is on (ExclListRestore)
// and tells the owner's dependents REFMSG_CHANGE.
//
// Hazard: the owner's slot layout follows the list's length, so the owner
// must change the list only through these calls, never its slots directly.
#pragma once

#include "core/Tab.h"
#include "refs/ReferenceTarget.h"

#include <vector>

class INode;
class ExclList;

// The flags of a list.
constexpr ULONG EXCL_INCLUDE = 0x1;        // the light lights only the nodes named (else all but them)
constexpr ULONG EXCL_AFFECT_ILLUM = 0x2;   // the list governs illumination
constexpr ULONG EXCL_AFFECT_SHADOWS = 0x4; // the list governs shadow casting

// What an object that keeps lists in its slots answers, so that undo can find
// a list again from its owner.
class ExclListOwner {
public:
  virtual ~ExclListOwner() = default;
  // The owner's list number which, or null when it has none.
  virtual ExclList* GetOwnedExclList(int which) = 0;
  // The first reference slot of list number which.
  virtual int GetExclListFirstRef(int which) = 0;
};

class ExclList {
public:
  // The list number which of owner (which must derive from ExclListOwner).
  // A new list is empty with the flags EXCL_AFFECT_ILLUM | EXCL_AFFECT_SHADOWS.
  ExclList(ReferenceTarget* owner, int which);
  ExclList(const ExclList&) = delete;
  // Takes the flags and nodes of other (null entries stay null), as one change.
  ExclList& operator=(const ExclList& other);

  int Count() const { return nodes_.Count(); }
  // Entry i (null for a node deleted since); throws MaxSDK::OutOfRangeException
  // for an index outside 0..Count()-1.
  INode* operator[](int i) const { return nodes_[i]; }
  // The index of node, or -1.
  int FindNode(INode* node) const;
  // Appends node and answers its index. A node already in the list stays
  // where it is (its index is answered); a null node or one that is not in
  // the scene is refused with -1.
  int AddNode(INode* node);
  // Removes entry i (a null entry too); FALSE for an index out of range.
  BOOL RemoveNode(int i);
  // Removes node; FALSE when the list does not name it.
  BOOL RemoveNode(INode* node);
  // Makes nodes the list's nodes, in their order: null entries, repeats and
  // nodes out of the scene are left out.
  void SetNodes(const Tab<INode*>& nodes);
  Tab<INode*> GetNodes() const { return nodes_; }

  ULONG GetFlags() const { return flags_; }
  BOOL TestFlag(ULONG flag) const { return (flags_ & flag) != 0 ? TRUE : FALSE; }
  void SetFlag(ULONG flag, BOOL on = TRUE);

  // For the owner's reference slots: entry i as a target, and the raw store
  // of entry i (the reference system's SetReference; an index past the list
  // is ignored, a target that is not a node stores null).
  RefTargetHandle GetRef(int i) const;
  void SetRef(int i, RefTargetHandle target);

  // The list's values in the owner's chunk id: u32 flags, u32 count. Load
  // sizes the list with null entries that the scene reader's references fill;
  // a short or oversized chunk answers IO_ERROR and leaves the list empty.
  IOResult Save(ISave* isave, USHORT chunkId) const;
  IOResult Load(ILoad* iload);

  // For undo: puts a whole state back, without a record of its own.
  struct State {
    ULONG flags = 0;
    std::vector<AnimHandle> nodes;
  };
  State Capture() const;
  void Put(const State& state);

private:
  // Makes the list hold nodes with flags: one undo record, then the slots.
  void Change(const Tab<INode*>& nodes, ULONG flags);
  // Points the owner's slots at nodes without undo records of their own.
  void Assign(const Tab<INode*>& nodes, ULONG flags);

  ReferenceTarget* owner_;
  int which_;
  ULONG flags_ = EXCL_AFFECT_ILLUM | EXCL_AFFECT_SHADOWS;
  Tab<INode*> nodes_;
};
