#include "ReferenceCycles.h"

#include <deque>

void FindReferenceCycles(std::size_t count, const RefsOf& refsOf, const std::function<bool(const ReferenceCycle&)>& found) {
  enum : char { kNew, kOnPath, kDone };
  std::vector<char> state(count, kNew);
  std::vector<std::size_t> depth(count, 0); // where an object on the path stands in it
  std::vector<std::size_t> path;            // the objects being walked, outermost first
  // Per entry of path: its references, asked for once, and the next to follow.
  struct Walk {
    std::span<const int> refs;
    std::size_t next;
  };
  std::vector<Walk> walks;
  auto enter = [&](std::size_t object) {
    state[object] = kOnPath;
    depth[object] = path.size();
    path.push_back(object);
    walks.push_back({refsOf(object), 0});
  };
  for (std::size_t start = 0; start < count; ++start) {
    if (state[start] != kNew) continue;
    enter(start);
    while (!path.empty()) {
      const std::size_t object = path.back();
      Walk& walk = walks.back();
      if (walk.next == walk.refs.size()) {
        state[object] = kDone;
        path.pop_back();
        walks.pop_back();
        continue;
      }
      const std::size_t slot = walk.next++;
      const int ref = walk.refs[slot];
      if (ref < 0 || static_cast<std::size_t>(ref) >= count) continue;
      const auto target = static_cast<std::size_t>(ref);
      if (state[target] == kNew) {
        enter(target);
      } else if (state[target] == kOnPath) {
        const ReferenceCycle cycle{object, slot, target, std::span<const std::size_t>(path).subspan(depth[target])};
        if (!found(cycle)) return;
      }
    }
  }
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
