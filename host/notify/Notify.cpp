#include "Notify.h"

#include <array>
#include <map>
#include <vector>

namespace {

struct Registration {
  NOTIFYPROC proc;
  void* param;
};

// The handlers of each code, in registration order. Nearly every scene
// change is broadcast, so a broadcast walks the list in place rather than a
// copy: a removal while any broadcast runs only empties the entry (proc
// null), and the emptied entries are taken out once the outermost broadcast
// is over. A registration appends, past the end a running broadcast took.
using RegistrationList = std::vector<Registration>;

struct Handlers {
  // The host's codes are small numbers, and a scene change broadcasts
  // several of them per node: their lists are found by code in a table
  // rather than through the map, which owns every list (codes outside the
  // table are found there). A list never moves once made, so a broadcast
  // reads on through a registration made by one of its handlers.
  static constexpr std::size_t kDirect = 512;
  std::map<int, RegistrationList> byCode;
  std::array<RegistrationList*, kDirect> direct{};
  int broadcasting = 0;
  // The lists with entries emptied while broadcasts ran.
  std::vector<RegistrationList*> emptied;

  RegistrationList* Find(int code) {
    if (static_cast<unsigned>(code) < kDirect) return direct[static_cast<unsigned>(code)];
    auto found = byCode.find(code);
    return found == byCode.end() ? nullptr : &found->second;
  }

  RegistrationList& Make(int code) {
    RegistrationList& list = byCode[code];
    if (static_cast<unsigned>(code) < kDirect) direct[static_cast<unsigned>(code)] = &list;
    return list;
  }

  void Compact() {
    for (RegistrationList* list : emptied)
      std::erase_if(*list, [](const Registration& r) { return r.proc == nullptr; });
    emptied.clear();
  }
};

Handlers& Table() {
  static Handlers table;
  return table;
}

// Counts a running broadcast; the last one to end compacts.
class BroadcastScope {
public:
  explicit BroadcastScope(Handlers& table) : table_(table) { ++table_.broadcasting; }
  ~BroadcastScope() {
    if (--table_.broadcasting == 0 && !table_.emptied.empty()) table_.Compact();
  }
  BroadcastScope(const BroadcastScope&) = delete;
  BroadcastScope& operator=(const BroadcastScope&) = delete;

private:
  Handlers& table_;
};

} // namespace

int RegisterNotification(NOTIFYPROC proc, void* param, int code) {
  if (!proc) return FALSE;
  RegistrationList& list = Table().Make(code);
  for (const Registration& r : list)
    if (r.proc == proc && r.param == param) return FALSE;
  list.push_back({proc, param});
  return TRUE;
}

int UnRegisterNotification(NOTIFYPROC proc, void* param, int code) {
  Handlers& table = Table();
  RegistrationList* found = table.Find(code);
  if (!found) return FALSE;
  RegistrationList& list = *found;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->proc != proc || it->param != param) continue;
    if (table.broadcasting > 0) {
      it->proc = nullptr;
      table.emptied.push_back(&list);
    } else {
      list.erase(it);
    }
    return TRUE;
  }
  return FALSE;
}

void BroadcastNotification(int code) { BroadcastNotification(code, nullptr); }

void BroadcastNotification(int code, void* callParam) {
  Handlers& table = Table();
  const RegistrationList* found = table.Find(code);
  if (!found || found->empty()) return;
  BroadcastScope scope(table);
  // Read by position: a handler that registers may move the list's entries.
  const RegistrationList& list = *found;
  const std::size_t count = list.size();
  NotifyInfo info{code, callParam};
  for (std::size_t i = 0; i < count; ++i) {
    const Registration r = list[i];
    if (r.proc) r.proc(r.param, &info);
  }
}
