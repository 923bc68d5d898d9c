#include "Notify.h"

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
  std::map<int, RegistrationList> byCode;
  int broadcasting = 0;
  // The lists with entries emptied while broadcasts ran.
  std::vector<RegistrationList*> emptied;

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
  BroadcastScope() { ++Table().broadcasting; }
  ~BroadcastScope() {
    if (--Table().broadcasting == 0 && !Table().emptied.empty()) Table().Compact();
  }
  BroadcastScope(const BroadcastScope&) = delete;
  BroadcastScope& operator=(const BroadcastScope&) = delete;
};

} // namespace

int RegisterNotification(NOTIFYPROC proc, void* param, int code) {
  if (!proc) return FALSE;
  RegistrationList& list = Table().byCode[code];
  for (const Registration& r : list)
    if (r.proc == proc && r.param == param) return FALSE;
  list.push_back({proc, param});
  return TRUE;
}

int UnRegisterNotification(NOTIFYPROC proc, void* param, int code) {
  Handlers& table = Table();
  auto found = table.byCode.find(code);
  if (found == table.byCode.end()) return FALSE;
  RegistrationList& list = found->second;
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
  auto found = table.byCode.find(code);
  if (found == table.byCode.end() || found->second.empty()) return;
  BroadcastScope scope;
  // Read by position: a handler that registers may move the list.
  const RegistrationList& list = found->second;
  const std::size_t count = list.size();
  NotifyInfo info{code, callParam};
  for (std::size_t i = 0; i < count; ++i) {
    const Registration r = list[i];
    if (r.proc) r.proc(r.param, &info);
  }
}
