// The entries a particle-system record keeps (RefAnimPFSource.h) and deep
// copies of its three action tables, for the record's undo records.
//
// A monitored entry names its action node by handle: the node may be
// deleted while the entry lives, and is then never read. Its links point
// into the record's added and toggled tables (or are null).
#pragma once

#include "core/WStr.h"
#include "refs/Animatable.h"

#include <memory>
#include <vector>

class INode;

struct ToggledAction {
  MSTR name;
  int index = 0;
  int active = 0;
};

struct AddedAction {
  int index = 0;
  int active = 0;
  INode* node = nullptr; // a reference of the record
};

struct MonitoredAction {
  AnimHandle node = 0;
  int active = 0;
  AddedAction* added = nullptr;
  ToggledAction* toggled = nullptr;
};

struct DeletedConnection {
  MSTR name;
  int index = 0;
};

using ToggledActions = std::vector<std::unique_ptr<ToggledAction>>;
using AddedActions = std::vector<std::unique_ptr<AddedAction>>;
using MonitoredActions = std::vector<std::unique_ptr<MonitoredAction>>;
using DeletedConnections = std::vector<std::unique_ptr<DeletedConnection>>;

// The three action tables of a record, copied together so that the copy's
// monitored links point at the copy's own entries at the same positions.
struct PFActionTables {
  ToggledActions toggled;
  AddedActions added;
  MonitoredActions monitored;

  PFActionTables() = default;
  PFActionTables(const ToggledActions& toggled, const AddedActions& added, const MonitoredActions& monitored);
  // Bytes held by the entries.
  int Size() const;
};

DeletedConnections CopyConnections(const DeletedConnections& from);
// The position of entry in entries, or -1.
template <class T>
int PositionOf(const std::vector<std::unique_ptr<T>>& entries, const T* entry) {
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].get() == entry) return static_cast<int>(i);
  return -1;
}
