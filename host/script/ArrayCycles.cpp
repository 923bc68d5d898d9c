#include "ArrayCycles.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace ScriptArrays {
namespace {

using ArrayData = ScriptValue::ArrayData;

// Never destroyed, so that arrays freed from static destructors still find it.
// Holds weak handles; the entries of freed arrays are dropped whenever the
// list has doubled since it was last swept, so it stays in proportion to the
// arrays alive.
struct Registry {
  std::vector<std::weak_ptr<ArrayData>> arrays;
  std::size_t sweptSize = 0;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

void DropFreed(Registry& registry) {
  std::erase_if(registry.arrays, [](const std::weak_ptr<ArrayData>& a) { return a.expired(); });
  registry.sweptSize = registry.arrays.size();
}

} // namespace

std::shared_ptr<ArrayData> Make(ArrayData items) {
  // Allocated apart from its count, so that a freed array's memory goes at
  // once although its weak handle waits for the next sweep.
  std::shared_ptr<ArrayData> array(new ArrayData(std::move(items)));
  Registry& registry = TheRegistry();
  if (registry.arrays.size() >= 2 * registry.sweptSize + 64) DropFreed(registry);
  registry.arrays.push_back(array);
  return array;
}

std::size_t CollectCycles() {
  Registry& registry = TheRegistry();
  std::vector<std::shared_ptr<ArrayData>> live;
  live.reserve(registry.arrays.size());
  for (const auto& weak : registry.arrays)
    if (auto array = weak.lock()) live.push_back(std::move(array));
  DropFreed(registry);

  // How often each array is held from inside another array.
  std::unordered_map<const ArrayData*, long> heldInside;
  heldInside.reserve(live.size());
  for (const auto& array : live)
    for (const ScriptValue& item : *array)
      if (item.Is(ScriptValue::Kind::Array)) ++heldInside[item.AsArray().get()];

  // An array held more often than the arrays hold it has an outside holder;
  // the count includes the lock taken here (1) and the AsArray copy is gone.
  std::unordered_map<const ArrayData*, bool> reached;
  reached.reserve(live.size());
  std::vector<const ArrayData*> pending;
  for (const auto& array : live) {
    if (array.use_count() - 1 > heldInside[array.get()]) {
      reached[array.get()] = true;
      pending.push_back(array.get());
    }
  }
  while (!pending.empty()) {
    const ArrayData* array = pending.back();
    pending.pop_back();
    for (const ScriptValue& item : *array) {
      if (!item.Is(ScriptValue::Kind::Array)) continue;
      const ArrayData* inner = item.AsArray().get();
      if (!std::exchange(reached[inner], true)) pending.push_back(inner);
    }
  }

  // Emptying the unreached arrays drops their holds on one another; the items
  // are destroyed after the walk, when nothing here points into them.
  std::vector<ScriptValue> dropped;
  std::size_t freed = 0;
  for (const auto& array : live) {
    if (reached[array.get()]) continue;
    ++freed;
    std::move(array->begin(), array->end(), std::back_inserter(dropped));
    array->clear();
  }
  live.clear();
  dropped.clear();
  return freed;
}

} // namespace ScriptArrays
