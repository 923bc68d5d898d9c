#include "Animatable.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

// Live animatables by handle, for the lookups every undo record and message
// makes, and their handles in creation order for the host-wide enumerations.
// Handles grow with creation, so the order list is sorted; the handles of
// freed animatables stay in it until they outnumber the live ones, when it is
// squeezed (a walk in progress finds its place again by value). Never
// destroyed: objects may still be freed while the process exits (the undo
// buffer releases what it kept), after function statics are gone.
struct AnimRegistry {
  std::unordered_map<AnimHandle, Animatable*> live;
  std::vector<AnimHandle> order;
  AnimHandle next = 1;

  void Forget(AnimHandle handle) {
    live.erase(handle);
    if (order.size() > 2 * live.size() + kSlack)
      std::erase_if(order, [this](AnimHandle h) { return !live.contains(h); });
  }

  // Keeps a small registry from squeezing on every release.
  static constexpr std::size_t kSlack = 64;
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
  reg.order.push_back(handle_);
}

Animatable::~Animatable() {
  Registry().Forget(handle_);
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
    const AnimRegistry& reg = Registry();
    auto at = std::upper_bound(reg.order.begin(), reg.order.end(), after);
    Animatable* anim = nullptr;
    for (; at != reg.order.end() && !anim; ++at) {
      auto found = reg.live.find(*at);
      if (found != reg.live.end()) anim = found->second;
    }
    if (!anim) return;
    after = anim->handle_;
    if (!visit(anim)) return;
  }
}

void Animatable::EnumerateAllAnimatables(EnumAnimList& enumProcObject) {
  EnumerateAll([&](Animatable* anim) { return enumProcObject.proc(anim); });
}
