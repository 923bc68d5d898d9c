#include "ReferenceCycles.h"

#include "core/FlatTable.h"

#include <deque>

namespace {

enum class Seen : char { kNew, kOnPath, kDone };

// What a walk over every object knows of each: arrays indexed by object.
class DenseMarks {
public:
  explicit DenseMarks(std::size_t count) : seen_(count, Seen::kNew), depth_(count, 0) {}
  Seen SeenOf(std::size_t object) const { return seen_[object]; }
  std::size_t DepthOf(std::size_t object) const { return depth_[object]; }
  void Enter(std::size_t object, std::size_t depth) {
    seen_[object] = Seen::kOnPath;
    depth_[object] = depth;
  }
  void Leave(std::size_t object) { seen_[object] = Seen::kDone; }

private:
  std::vector<Seen> seen_;
  std::vector<std::size_t> depth_;
};

// What a walk from a few objects knows of those it met, and nothing of the
// others: such a walk then costs what it walks. Arrays the size of the file
// made each check of a file of 160,000 objects, nine of them to walk from,
// write 1.4 MB of fresh memory.
class SparseMarks {
public:
  explicit SparseMarks(std::size_t /*count*/) {}
  Seen SeenOf(std::size_t object) const {
    const Mark* mark = marks_.Find(object + 1);
    return mark ? mark->seen : Seen::kNew;
  }
  std::size_t DepthOf(std::size_t object) const { return marks_.Find(object + 1)->depth; }
  void Enter(std::size_t object, std::size_t depth) { marks_.Set(object + 1, Mark{Seen::kOnPath, depth}); }
  void Leave(std::size_t object) { marks_.Find(object + 1)->seen = Seen::kDone; }

private:
  struct Mark {
    Seen seen = Seen::kNew;
    std::size_t depth = 0;
  };
  // Keyed by object + 1: the table keeps key 0 for its free slots.
  FlatTable<std::size_t, Mark> marks_;
};

// The depth-first walk behind both questions: from each start not walked
// yet, every reference followed once, found told of each that closes a cycle.
template <class Marks>
class CycleWalk {
public:
  CycleWalk(std::size_t count, const RefsOf& refsOf) : count_(count), refsOf_(refsOf), marks_(count) {}

  // False once found asked to stop.
  template <class Found>
  bool From(std::size_t start, Found& found) {
    if (marks_.SeenOf(start) != Seen::kNew) return true;
    Enter(start);
    while (!path_.empty()) {
      const std::size_t object = path_.back();
      Walk& walk = walks_.back();
      if (walk.next == walk.refs.size()) {
        marks_.Leave(object);
        path_.pop_back();
        walks_.pop_back();
        continue;
      }
      const std::size_t slot = walk.next++;
      const int ref = walk.refs[slot];
      if (ref < 0 || static_cast<std::size_t>(ref) >= count_) continue;
      const auto target = static_cast<std::size_t>(ref);
      const Seen seen = marks_.SeenOf(target);
      if (seen == Seen::kNew) {
        Enter(target);
      } else if (seen == Seen::kOnPath) {
        const ReferenceCycle cycle{object, slot, target, std::span<const std::size_t>(path_).subspan(marks_.DepthOf(target))};
        if (!found(cycle)) return false;
      }
    }
    return true;
  }

private:
  // Per entry of path_: its references, asked for once, and the next to follow.
  struct Walk {
    std::span<const int> refs;
    std::size_t next;
  };
  void Enter(std::size_t object) {
    marks_.Enter(object, path_.size());
    path_.push_back(object);
    walks_.push_back({refsOf_(object), 0});
  }

  std::size_t count_;
  const RefsOf& refsOf_;
  Marks marks_; // each object's state, and where one on the path stands in it
  std::vector<std::size_t> path_;  // the objects being walked, outermost first
  std::vector<Walk> walks_;
};

} // namespace

void FindReferenceCycles(std::size_t count, const RefsOf& refsOf, const std::function<bool(const ReferenceCycle&)>& found) {
  CycleWalk<DenseMarks> walk(count, refsOf);
  for (std::size_t start = 0; start < count; ++start)
    if (!walk.From(start, found)) return;
}

bool HasReferenceCycleFrom(std::size_t count, const RefsOf& refsOf, std::span<const std::size_t> backTargets) {
  if (backTargets.empty()) return false;
  CycleWalk<SparseMarks> walk(count, refsOf);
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
