/*
 * Deep-copies a particle record's entries and measures their size. Monitored entries are copied
 * last, because their links must be redirected from the source tables to copies that already
 * exist.
 */
#include "handlers/objects/PFSourceEntries.h"

PFActionTables::PFActionTables(const ToggledActions& fromToggled, const AddedActions& fromAdded,
                               const MonitoredActions& fromMonitored) {
  for (const auto& t : fromToggled) toggled.push_back(std::make_unique<ToggledAction>(*t));
  for (const auto& a : fromAdded) added.push_back(std::make_unique<AddedAction>(*a));
  for (const auto& m : fromMonitored) {
    auto copy = std::make_unique<MonitoredAction>(*m);
    // A link to the third added entry gives position 2 and so the copy's own added[2]. A null
    // link, or one to an entry outside the table, gives -1 and becomes null.
    const int a = PositionOf(fromAdded, m->added);
    const int t = PositionOf(fromToggled, m->toggled);
    copy->added = a >= 0 ? added[static_cast<std::size_t>(a)].get() : nullptr;
    copy->toggled = t >= 0 ? toggled[static_cast<std::size_t>(t)].get() : nullptr;
    monitored.push_back(std::move(copy));
  }
}

int PFActionTables::Size() const {
  std::size_t bytes = 0;
  for (const auto& t : toggled) bytes += sizeof(ToggledAction) + static_cast<std::size_t>(t->name.Length()) * sizeof(wchar_t);
  bytes += added.size() * sizeof(AddedAction) + monitored.size() * sizeof(MonitoredAction);
  return static_cast<int>(bytes);
}

DeletedConnections CopyConnections(const DeletedConnections& from) {
  DeletedConnections copy;
  for (const auto& d : from) copy.push_back(std::make_unique<DeletedConnection>(*d));
  return copy;
}
