// The reference cycles of a scene file's objects, for the writer (which never
// writes one) and the reader (which makes none): objects are numbered as in
// the file's object table, each with the object index its reference slots
// hold (-1 for none).
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

// Object i's reference slots; what it answers stays valid while a walk
// that asked lasts.
using RefsOf = std::function<std::span<const int>(std::size_t)>;

// One reference that closes a cycle: slot of object references target, which
// already leads to object; path runs from target to object along the
// references that do (valid during the call only).
struct ReferenceCycle {
  std::size_t object = 0;
  std::size_t slot = 0;
  std::size_t target = 0;
  std::span<const std::size_t> path;
};

// Walks the references of count objects depth first and calls found for
// every reference that closes a cycle; found answers whether the walk goes
// on. Taking out the references a finished walk reported leaves no cycle.
// Iterative, and linear in objects and references: a chain of references may
// be as long as the table.
void FindReferenceCycles(std::size_t count, const RefsOf& refsOf, const std::function<bool(const ReferenceCycle&)>& found);

// Whether the references of count objects hold a cycle. backTargets are the
// targets of every reference that leads to its own maker or an earlier
// object, in any order: the references of a cycle cannot all lead to a later
// object, so only those targets are walked from, and the others are not
// looked at unless a walk from those reaches them. When objects are numbered
// in the order a walk of the references found them, as a file's are, few
// are, and the answer costs a pass over the references.
bool HasReferenceCycleFrom(std::size_t count, const RefsOf& refsOf, std::span<const std::size_t> backTargets);

// A shortest chain of references from one object to another, both included;
// empty when there is none.
std::vector<std::size_t> ReferencePath(std::size_t count, const RefsOf& refsOf, std::size_t from, std::size_t to);

// "1 -> 7 -> 12 -> 1": the objects of path, then back to its first, each
// named by nameOf.
std::wstring CycleText(std::span<const std::size_t> path, const std::function<std::wstring(std::size_t)>& nameOf);
