#include "records/RefSubAnim.h"

#include "core/MaxException.h"
#include "records/AnimPath.h"
#include "records/KindClassifier.h"
#include "refs/Animatable.h"

#include <cassert>
#include <iterator>
#include <type_traits>

static_assert(std::is_trivial_v<RefSubAnim>, "the tree's fills and copies of nodes are byte fills and copies");
static_assert(sizeof(RefSubAnim) == 16, "a node is a pointer, a distance and a count with its flags");

bool IsCustAttribContainer(Animatable* anim) { return anim && anim->ClassID() == CUSTATTRIB_CONTAINER_CLASS_ID; }

namespace {

// Whether the node of anim keeps its children's names, as SetChild decides
// it for a level: the families no controller belongs to (a node record's
// root among them) are not asked the list-controller question, an interface
// search, which every tree's root was asked.
bool KeepsNamesOf(Animatable* anim) {
  if (IsCustAttribContainer(anim)) return true;
  return anim && MayBeListController(anim->SuperClassID()) && IsListController(anim);
}

} // namespace

RefSubAnim* RefSubAnim::GetChild(int i) const {
  if (i < 0 || i >= NumChildren()) throw MaxSDK::OutOfRangeException(L"No such child of a sub-animatable tree node");
  // The children lie in the same table as this node, after it.
  RefSubAnim* child = const_cast<RefSubAnim*>(this) + firstChild_ + i;
  return child->present_ ? child : nullptr;
}

const RefSubAnimTree::NameList* RefSubAnimTree::NamesOf(int node) const {
  for (auto list = names_.rbegin(); list != names_.rend(); ++list)
    if (list->node == node) return &*list;
  return nullptr;
}

int RefSubAnimTree::NumNames(const RefSubAnim& node) const {
  const NameList* list = NamesOf(static_cast<int>(&node - nodes_.data()));
  return list ? static_cast<int>(list->names.size()) : 0;
}

const WStr& RefSubAnimTree::GetName(const RefSubAnim& node, int i) const {
  if (i < 0 || i >= NumNames(node)) throw MaxSDK::OutOfRangeException(L"No such name in a sub-animatable tree node");
  return NamesOf(static_cast<int>(&node - nodes_.data()))->names[static_cast<std::size_t>(i)];
}

void RefSubAnimTree::Clear() {
  nodes_.clear();
  names_.clear();
}

int RefSubAnimTree::Reset(Animatable* anim) {
  Clear();
  nodes_.emplace_back();
  RefSubAnim& root = nodes_.back();
  root.anim_ = anim;
  root.present_ = true;
  root.keepsNames_ = KeepsNamesOf(anim);
  return 0;
}

void RefSubAnimTree::AddNameList(int node, int count) {
  names_.push_back({node, {}});
  names_.back().names.reserve(static_cast<std::size_t>(count));
}

int RefSubAnimTree::SetChild(int node, int i, Animatable* anim) {
  return SetNode(node, i, anim, KeepsNamesOf(anim));
}

void RefSubAnimTree::AppendName(int node, const WStr& name) {
  // Only a node that reserved room for its children keeps names.
  NameList* list = NamesOf(node);
  assert(Node(node).keepsNames_ && list && list->names.size() < list->names.capacity());
  list->names.push_back(name);
}

void RefSubAnimTree::BeginBuild(Room& room) {
  Clear();
  nodes_.swap(room.nodes);
  names_.swap(room.names);
}

void RefSubAnimTree::EndBuild(Room& room) noexcept {
  // room holds the table's blocks from before the build. The copies may
  // fail only while they allocate, before a name has moved.
  try {
    room.nodes.assign(nodes_.data(), nodes_.data() + nodes_.size());
    room.names.assign(std::make_move_iterator(names_.begin()), std::make_move_iterator(names_.end()));
  } catch (...) {
    // No blocks for the copies: the table keeps the borrowed ones.
    room.nodes.clear();
    room.names.clear();
    return;
  }
  nodes_.swap(room.nodes);
  names_.swap(room.names);
  room.nodes.clear();
  room.names.clear();
}
