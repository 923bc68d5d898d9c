// The cycle question the writer asks before every save: answered by a walk
// from the objects a reference leads back to only, it must agree with the
// full walk whatever the numbering.
#include "io/ReferenceCycles.h"

#include <gtest/gtest.h>

#include <span>
#include <vector>

namespace {

struct Graph {
  const char* what;
  std::vector<std::vector<int>> refs; // object i's slots, -1 for none
  bool cycle;
};

// The targets of the references that lead to their own maker or an earlier
// object, as a caller that met the references collects them.
std::vector<std::size_t> BackTargets(const std::vector<std::vector<int>>& refs) {
  std::vector<std::size_t> targets;
  for (std::size_t maker = 0; maker < refs.size(); ++maker)
    for (int ref : refs[maker])
      if (ref >= 0 && static_cast<std::size_t>(ref) <= maker) targets.push_back(static_cast<std::size_t>(ref));
  return targets;
}

bool FullWalkFinds(const std::vector<std::vector<int>>& refs, const RefsOf& refsOf) {
  bool any = false;
  FindReferenceCycles(refs.size(), refsOf, [&](const ReferenceCycle&) {
    any = true;
    return false;
  });
  return any;
}

TEST(ReferenceCycles, TheQuickAnswerAgreesWithTheFullWalk) {
  const Graph graphs[] = {
      {"no objects", {}, false},
      {"references forward only, shared targets", {{1, 2}, {3, -1}, {3}, {}}, false},
      {"references back without a cycle", {{}, {0, 0}, {1, 0}}, false},
      {"an object referencing itself", {{1}, {1}}, true},
      {"a cycle far from the first object", {{1}, {2}, {}, {4}, {5}, {3}}, true},
      {"a cycle entered from an object walked before", {{2}, {}, {3}, {1, 4}, {2}}, true},
      {"a cycle closed by the last object", {{}, {0}, {1, 3}, {4}, {2}}, true},
      {"a slot out of the table", {{7, -1}, {0}}, false},
  };
  for (const Graph& g : graphs) {
    const RefsOf refsOf = [&](std::size_t i) { return std::span<const int>(g.refs[i]); };
    EXPECT_EQ(HasReferenceCycleFrom(g.refs.size(), refsOf, BackTargets(g.refs)), g.cycle) << g.what;
    EXPECT_EQ(FullWalkFinds(g.refs, refsOf), g.cycle) << g.what;
  }
}

} // namespace
