// INamedSelectionSetManager: the scene's named selection sets, a core
// interface found by its Interface_ID (GetCOREInterface(
// NAMEDSELSETMANAGER_INTERFACE)). Sets are kept in creation order, each with
// a name (unique, exact comparison) and its member nodes in order, each node
// once.
//
// A node that leaves the scene (deleted) is no member any more; when undo
// brings it back, it is again. Every change is broadcast, with the set's
// name (const MCHAR*) as call parameter: NOTIFY_NAMED_SEL_SET_CREATED (184)
// after a set was added, NOTIFY_NAMED_SEL_SET_DELETED (185) after one was
// removed, NOTIFY_NAMED_SEL_SET_RENAMED (188) after an existing set changed:
// a new name or new members.
//
// The sets are emptied (without broadcasts) when the scene is replaced:
// reset, new scene, scene open; a scene file keeps them, and an open gives
// the file's back (AddLoadedNamedSelSet). Changes are not undoable.
#pragma once

#include "core/Tab.h"
#include "core/WStr.h"
#include "refs/RefTypes.h"
#include "script/FPInterface.h"

#include <vector>

class INode;

constexpr Interface_ID NAMEDSELSETMANAGER_INTERFACE{0x042A42B3, 0x01CF1CC5};

class INamedSelectionSetManager : public FPStaticInterface {
public:
  // The process's manager (the same object GetCOREInterface answers).
  static INamedSelectionSetManager* GetInstance();

  int GetNumNamedSelSets() const { return static_cast<int>(sets_.size()); }
  // The name of set setNum; null outside 0..GetNumNamedSelSets()-1.
  const MCHAR* GetNamedSelSetName(int setNum) const;
  // The index of the set called name, or -1.
  int FindNamedSelSet(const MCHAR* name) const;
  // The members of set setNum in order (0 and null outside the ranges).
  int GetNamedSelSetItemCount(int setNum) const;
  INode* GetNamedSelSetItem(int setNum, int i) const;
  // Fills nodes with the members; FALSE (nodes emptied) for a bad setNum.
  BOOL GetNamedSelSetList(Tab<INode*>& nodes, int setNum) const;

  // A new last set of those nodes (null entries, repeats, the root and nodes
  // out of the scene left out); FALSE for an empty or taken name.
  BOOL AddNewNamedSelSet(const Tab<INode*>& nodes, const MCHAR* name);
  // Makes nodes the members of set setNum (filtered as above); FALSE for a
  // bad setNum. Broadcast also when the members stay the same.
  BOOL ReplaceNamedSelSet(const Tab<INode*>& nodes, int setNum);
  // FALSE for a bad setNum; the later sets move up one place.
  BOOL RemoveNamedSelSet(int setNum);
  // FALSE for a bad setNum, an empty name or one another set has.
  BOOL SetNamedSelSetName(int setNum, const MCHAR* name);
  // AddNewNamedSelSet for a set read from a scene file: nothing is broadcast
  // (reading a file tells no one of each thing it makes).
  BOOL AddLoadedNamedSelSet(const Tab<INode*>& nodes, const MCHAR* name);
  // Empties the manager without broadcasts (the scene went).
  void ResetNamedSelSets() { sets_.clear(); }

protected:
  // Publishes no functions of its own: scripts use `selectionSets`.
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

private:
  INamedSelectionSetManager();

  struct NamedSet {
    MSTR name;
    std::vector<AnimHandle> members; // nodes by handle: a deleted node's handle answers nothing
  };
  // The members that are nodes in the scene.
  static std::vector<INode*> LiveMembers(const NamedSet& set);
  static std::vector<AnimHandle> Members(const Tab<INode*>& nodes);
  bool ValidIndex(int setNum) const { return setNum >= 0 && setNum < GetNumNamedSelSets(); }

  std::vector<NamedSet> sets_;
};
