#include "Animatable.h"

#include <map>

namespace {

// Live animatables by handle. Handles grow with creation, so the map's order
// is creation order. Never destroyed: objects may still be freed while the
// process exits (the undo buffer releases what it kept), after function
// statics are gone.
struct AnimRegistry {
  std::map<AnimHandle, Animatable*> live;
  AnimHandle next = 1;
};

AnimRegistry& Registry() {
  static auto* registry = new AnimRegistry;
  return *registry;
}

} // namespace

Animatable::Animatable() {
  AnimRegistry& reg = Registry();
  handle_ = reg.next++;
  reg.live.emplace(handle_, this);
}

Animatable::~Animatable() {
  Registry().live.erase(handle_);
  for (int i = 0; i < aprops_.Count(); ++i)
    if (!aprops_[i]->DontDelete()) delete aprops_[i];
}

void Animatable::DeleteThis() {
  if (TestAFlag(A_IS_DELETED)) return;
  SetAFlag(A_IS_DELETED);
  delete this;
}

void Animatable::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR(); }

void* Animatable::GetInterface(ULONG /*id*/) { return nullptr; }

BaseInterface* Animatable::GetInterface(Interface_ID /*id*/) { return nullptr; }

MSTR Animatable::SubAnimName(int /*i*/, bool /*localized*/) { return MSTR(); }

AnimProperty* Animatable::GetAProp(DWORD id) {
  for (int i = 0; i < aprops_.Count(); ++i)
    if (aprops_[i]->ID() == id) return aprops_[i];
  return nullptr;
}

void Animatable::AddAProp(AnimProperty* prop) {
  if (prop) aprops_.Append(prop);
}

bool Animatable::DeleteAProp(DWORD id) {
  for (int i = 0; i < aprops_.Count(); ++i) {
    if (aprops_[i]->ID() != id) continue;
    AnimProperty* prop = aprops_[i];
    aprops_.Delete(i, 1);
    if (!prop->DontDelete()) delete prop;
    return true;
  }
  return false;
}

bool Animatable::RemoveAProp(AnimProperty* prop) {
  const int before = aprops_.Count();
  aprops_.RemoveAll(prop);
  return prop && aprops_.Count() != before;
}

AnimHandle Animatable::GetHandleByAnim(Animatable* anim) { return anim ? anim->handle_ : 0; }

Animatable* Animatable::GetAnimByHandle(AnimHandle handle) {
  const auto& live = Registry().live;
  auto it = live.find(handle);
  return it == live.end() ? nullptr : it->second;
}

void Animatable::EnumerateAll(const std::function<bool(Animatable*)>& visit) {
  // Looks the next handle up afresh each step: visit may create or delete
  // animatables.
  AnimHandle after = 0;
  for (;;) {
    const auto& live = Registry().live;
    auto it = live.upper_bound(after);
    if (it == live.end()) return;
    after = it->first;
    if (!visit(it->second)) return;
  }
}

void Animatable::EnumerateAllAnimatables(EnumAnimList& enumProcObject) {
  EnumerateAll([&](Animatable* anim) { return enumProcObject.proc(anim); });
}
