#include "NodeNames.h"

#include "INode.h"

#include <cwctype>
#include <utility>

namespace {

// The number n when digits are n as a unique name's numbering writes it
// (%03u: three digits at least, no other leading zero).
bool ParseNumbering(std::wstring_view digits, unsigned& n) {
  if (digits.size() < 3 || digits.size() > 9 || (digits.size() > 3 && digits[0] == L'0')) return false;
  n = 0;
  for (wchar_t c : digits) {
    if (c < L'0' || c > L'9') return false;
    n = n * 10 + static_cast<unsigned>(c - L'0');
  }
  return true;
}

// name as "<stem><n>", the stem without trailing digits; false when its
// trailing digits are no numbering.
bool SplitNumbered(std::wstring_view name, std::wstring_view& stem, unsigned& n) {
  stem = name;
  while (!stem.empty() && stem.back() >= L'0' && stem.back() <= L'9') stem.remove_suffix(1);
  return ParseNumbering(name.substr(stem.size()), n);
}

wchar_t Folded(wchar_t c) {
  // Letters of the basic Latin range without a call: nearly every name is
  // made of them.
  if (c < 0x80) return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + (L'a' - L'A')) : c;
  return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

bool SameIgnoringCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Folded(a[i]) != Folded(b[i])) return false;
  return true;
}

} // namespace

void NodeNames::Keep(INode* root) {
  if (kept_) return;
  kept_ = true;
  root->children_.ForEach([&](INode* child) { AddTree(child); });
}

void NodeNames::AddTree(INode* node) {
  Add(node);
  node->children_.ForEach([&](INode* child) { AddTree(child); });
}

void NodeNames::RemoveTree(INode* node) {
  Remove(node);
  node->children_.ForEach([&](INode* child) { RemoveTree(child); });
  // The scene is empty: the next question by name makes the index again.
  // (A rename empties it for a moment too, but files its node again.)
  if (used_ == 0) kept_ = false;
}

void NodeNames::Add(INode* node) {
  const std::wstring_view name = node->NameView();
  const std::size_t hash = Hash(name);
  const std::size_t found = SlotOf(name, hash);
  if (found != kAbsent) {
    Slot& slot = slots_[found];
    if (!slot.more) slot.more = std::make_unique<std::vector<INode*>>();
    slot.more->push_back(node);
    node->nameSlot_ = static_cast<int>(slot.more->size());
    return;
  }
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  std::size_t at = hash & (slots_.size() - 1);
  while (slots_[at].first) at = Next(at);
  slots_[at].hash = hash;
  slots_[at].first = node;
  ++used_;
  node->nameSlot_ = 0;
  Use(name);
}

void NodeNames::Remove(INode* node) {
  const std::wstring_view name = node->NameView();
  const std::size_t at = SlotOf(name);
  Slot& slot = slots_[at];
  const auto place = static_cast<std::size_t>(node->nameSlot_);
  node->nameSlot_ = -1;
  if (!slot.more) {
    Free(name);
    EraseAt(at);
    return;
  }
  // The last holder takes the place that node leaves.
  INode* last = slot.more->back();
  slot.more->pop_back();
  if (last != node) {
    (place == 0 ? slot.first : (*slot.more)[place - 1]) = last;
    last->nameSlot_ = static_cast<int>(place);
  }
  if (slot.more->empty()) slot.more.reset();
}

INode* NodeNames::First(std::wstring_view name) const {
  const std::size_t at = SlotOf(name);
  if (at == kAbsent) return nullptr;
  const Slot& slot = slots_[at];
  INode* first = slot.first;
  if (slot.more)
    for (INode* other : *slot.more)
      if (INode::Before(other, first)) first = other;
  return first;
}

INode* NodeNames::FirstIgnoringCase(std::wstring_view name) const {
  if (used_ == 0) return nullptr;
  // Every name equal to name but for case has its hash and so its home
  // slot: they all lie in the run of used slots from there.
  const std::size_t hash = Hash(name);
  INode* first = nullptr;
  for (std::size_t at = hash & (slots_.size() - 1); slots_[at].first; at = Next(at)) {
    const Slot& slot = slots_[at];
    if (slot.hash != hash || !SameIgnoringCase(slot.first->NameView(), name)) continue;
    if (!first || INode::Before(slot.first, first)) first = slot.first;
    if (slot.more)
      for (INode* other : *slot.more)
        if (INode::Before(other, first)) first = other;
  }
  return first;
}

unsigned NodeNames::FirstFree(std::wstring_view stem) {
  if (!numbersKept_) {
    numbersKept_ = true;
    for (const Slot& slot : slots_)
      if (slot.first) Use(slot.first->NameView());
  }
  const auto found = runs_.find(stem);
  if (found == runs_.end()) return 1;
  const auto& [start, end] = *found->second.begin();
  return start == 1 ? end + 1 : 1;
}

std::size_t NodeNames::Hash(std::wstring_view name) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (wchar_t c : name) h = (h ^ static_cast<std::uint32_t>(Folded(c))) * 0x100000001B3ull;
  return static_cast<std::size_t>((h ^ (h >> 29)) * 0x9E3779B97F4A7C15ull >> 16);
}

std::size_t NodeNames::SlotOf(std::wstring_view name, std::size_t hash) const {
  if (used_ == 0) return kAbsent;
  for (std::size_t at = hash & (slots_.size() - 1);; at = Next(at)) {
    const Slot& slot = slots_[at];
    if (!slot.first) return kAbsent;
    if (slot.hash == hash && slot.first->NameView() == name) return at;
  }
}

void NodeNames::EraseAt(std::size_t hole) {
  // The entries after the hole in its run move back into it unless their
  // home lies between the hole and themselves: no slot is left marked as
  // erased, and a search stops at the first free slot.
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = Next(hole); slots_[at].first; at = Next(at)) {
    const std::size_t home = slots_[at].hash & mask;
    const bool staysPut = hole < at ? (home > hole && home <= at) : (home > hole || home <= at);
    if (staysPut) continue;
    slots_[hole] = std::move(slots_[at]);
    hole = at;
  }
  slots_[hole] = Slot{};
  // The last name gone took its stem's runs with it: none are left to keep.
  if (--used_ == 0) numbersKept_ = false;
}

void NodeNames::Grow() {
  const std::size_t size = slots_.empty() ? 16 : slots_.size() * 2;
  std::vector<Slot> previous = std::exchange(slots_, std::vector<Slot>(size));
  const std::size_t mask = slots_.size() - 1;
  for (Slot& slot : previous) {
    if (!slot.first) continue;
    std::size_t at = slot.hash & mask;
    while (slots_[at].first) at = Next(at);
    slots_[at] = std::move(slot);
  }
}

void NodeNames::Use(std::wstring_view name) {
  if (!numbersKept_) return;
  std::wstring_view stem;
  unsigned n = 0;
  if (!SplitNumbered(name, stem, n)) return;
  auto found = runs_.find(stem);
  if (found == runs_.end()) found = runs_.emplace(std::wstring(stem), Runs()).first;
  Runs& runs = found->second;
  // n is in no run: it joins the run ending just before it, the one starting
  // just after it, both, or starts one of its own.
  const auto after = runs.upper_bound(n);
  const bool joinsBefore = after != runs.begin() && std::prev(after)->second + 1 == n;
  const bool joinsAfter = after != runs.end() && after->first == n + 1;
  if (joinsBefore && joinsAfter) {
    std::prev(after)->second = after->second;
    runs.erase(after);
  } else if (joinsBefore) {
    std::prev(after)->second = n;
  } else if (joinsAfter) {
    auto run = runs.extract(after);
    run.key() = n;
    runs.insert(std::move(run));
  } else {
    runs.emplace_hint(after, n, n);
  }
}

void NodeNames::Free(std::wstring_view name) {
  if (!numbersKept_) return;
  std::wstring_view stem;
  unsigned n = 0;
  if (!SplitNumbered(name, stem, n)) return;
  const auto found = runs_.find(stem);
  Runs& runs = found->second;
  const auto run = std::prev(runs.upper_bound(n));
  const unsigned start = run->first;
  const unsigned end = run->second;
  if (start == n && end == n) {
    runs.erase(run);
  } else if (start == n) {
    auto rest = runs.extract(run);
    rest.key() = n + 1;
    runs.insert(std::move(rest));
  } else {
    run->second = n - 1;
    if (end != n) runs.emplace(n + 1, end);
  }
  if (runs.empty()) runs_.erase(found);
}
