#include "Notify.h"

#include <map>
#include <memory>
#include <vector>

namespace {

struct Registration {
  NOTIFYPROC proc;
  void* param;
  bool live = true; // cleared on removal, so a broadcast that took a snapshot skips it
};

using RegistrationList = std::vector<std::shared_ptr<Registration>>;

std::map<int, RegistrationList>& Table() {
  static std::map<int, RegistrationList> table;
  return table;
}

} // namespace

int RegisterNotification(NOTIFYPROC proc, void* param, int code) {
  if (!proc) return FALSE;
  RegistrationList& list = Table()[code];
  for (const auto& r : list)
    if (r->proc == proc && r->param == param) return FALSE;
  list.push_back(std::make_shared<Registration>(Registration{proc, param}));
  return TRUE;
}

int UnRegisterNotification(NOTIFYPROC proc, void* param, int code) {
  auto found = Table().find(code);
  if (found == Table().end()) return FALSE;
  RegistrationList& list = found->second;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if ((*it)->proc == proc && (*it)->param == param) {
      (*it)->live = false;
      list.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}

void BroadcastNotification(int code) { BroadcastNotification(code, nullptr); }

void BroadcastNotification(int code, void* callParam) {
  auto found = Table().find(code);
  if (found == Table().end()) return;
  // Handlers may register and unregister while we walk, so walk a snapshot
  // and honour removals through the live flag.
  const RegistrationList snapshot = found->second;
  NotifyInfo info{code, callParam};
  for (const auto& r : snapshot)
    if (r->live) r->proc(r->param, &info);
}
