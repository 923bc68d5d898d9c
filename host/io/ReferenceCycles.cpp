#include "ReferenceCycles.h"

#include <deque>

namespace {

// The depth-first walk behind both questions: from each start not walked
// yet, every reference followed once, found told of each that closes a cycle.
class CycleWalk {
public:
  CycleWalk(std::size_t count, const RefsOf& refsOf) : count_(count), refsOf_(refsOf), state_(count, kNew), depth_(count, 0) {}

  // False once found asked to stop.
  template <class Found>
  bool From(std::size_t start, Found& found) {
    if (state_[start] != kNew) return true;
    Enter(start);
    while (!path_.empty()) {
      const std::size_t object = path_.back();
      Walk& walk = walks_.back();
      if (walk.next == walk.refs.size()) {
        state_[object] = kDone;
        path_.pop_back();
        walks_.pop_back();
        continue;
      }
      const std::size_t slot = walk.next++;
      const int ref = walk.refs[slot];
      if (ref < 0 || static_cast<std::size_t>(ref) >= count_) continue;
      const auto target = static_cast<std::size_t>(ref);
      if (state_[target] == kNew) {
        Enter(target);
      } else if (state_[target] == kOnPath) {
        const ReferenceCycle cycle{object, slot, target, std::span<const std::size_t>(path_).subspan(depth_[target])};
        if (!found(cycle)) return false;
      }
    }
    return true;
  }

private:
  enum : char { kNew, kOnPath, kDone };
  // Per entry of path_: its references, asked for once, and the next to follow.
  struct Walk {
    std::span<const int> refs;
    std::size_t next;
  };
  void Enter(std::size_t object) {
    state_[object] = kOnPath;
    depth_[object] = path_.size();
    path_.push_back(object);
    walks_.push_back({refsOf_(object), 0});
  }

  std::size_t count_;
  const RefsOf& refsOf_;
  std::vector<char> state_;
  std::vector<std::size_t> depth_; // where an object on the path stands in it
  std::vector<std::size_t> path_;  // the objects being walked, outermost first
  std::vector<Walk> walks_;
};

} // namespace

void FindReferenceCycles(std::size_t count, const RefsOf& refsOf, const std::function<bool(const ReferenceCycle&)>& found) {
  CycleWalk walk(count, refsOf);
  for (std::size_t start = 0; start < count; ++start)
    if (!walk.From(start, found)) return;
}

bool HasReferenceCycle(std::size_t count, const RefsOf& refsOf) {
  // The references of a cycle cannot all lead to a later object: one leads
  // to its own maker or an earlier one, and the walk from that target meets
  // the cycle. Only those targets are walked from.
  std::vector<std::size_t> backTargets;
  for (std::size_t maker = 0; maker < count; ++maker) {
    for (int ref : refsOf(maker))
      if (ref >= 0 && static_cast<std::size_t>(ref) <= maker) backTargets.push_back(static_cast<std::size_t>(ref));
  }
  return HasReferenceCycleFrom(count, refsOf, backTargets);
}

bool HasReferenceCycleFrom(std::size_t count, const RefsOf& refsOf, std::span<const std::size_t> backTargets) {
  if (backTargets.empty()) return false;
  CycleWalk walk(count, refsOf);
  bool any = false;
  auto found = [&](const ReferenceCycle&) {
    any = true;
    return false;
  };
  for (std::size_t target : backTargets)
    if (!walk.From(target, found)) break;
  return any;
}

std::vector<std::size_t> ReferencePath(std::size_t count, const RefsOf& refsOf, std::size_t from, std::size_t to) {
  if (from >= count || to >= count) return {};
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> cameFrom(count, kNone);
  cameFrom[from] = from;
  std::deque<std::size_t> todo{from};
  while (!todo.empty() && cameFrom[to] == kNone) {
    const std::size_t object = todo.front();
    todo.pop_front();
    for (int ref : refsOf(object)) {
      if (ref < 0 || static_cast<std::size_t>(ref) >= count || cameFrom[static_cast<std::size_t>(ref)] != kNone)
        continue;
      cameFrom[static_cast<std::size_t>(ref)] = object;
      todo.push_back(static_cast<std::size_t>(ref));
    }
  }
  if (cameFrom[to] == kNone) return {};
  std::vector<std::size_t> path{to};
  while (path.back() != from) path.push_back(cameFrom[path.back()]);
  return {path.rbegin(), path.rend()};
}

std::wstring CycleText(std::span<const std::size_t> path, const std::function<std::wstring(std::size_t)>& nameOf) {
  std::wstring text;
  for (std::size_t object : path) text += nameOf(object) + L" -> ";
  return path.empty() ? text : text + nameOf(path.front());
}
