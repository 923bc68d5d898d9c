// LinkIndex: constant-time membership and removal for the link lists of the
// reference system (a target's dependents, a maker's targets), which keep
// the order their entries were added in. A layer or a material may have every
// node of the scene as dependents and a helper may reference thousands of
// records, so a search or an erase per link would make releasing them all
// quadratic. Internal to host/refs.
//
// A list of up to a few entries is searched in place and erased at once, as
// before. A longer one gets a position index (kept beside the lists, so that
// the many small objects pay nothing); removing from it leaves a null hole
// that every reader of the list skips, and the holes are squeezed out when
// they become the majority. A list whose entries are all gone is emptied, so
// an empty() test stays true to the entries. The index knows where the first
// entry is: lists lose their oldest entries first most often (the nodes of a
// merge deleted in the order they came), and a reader that wants only the
// first entries to answer (is any dependent real?) starts past their holes
// instead of crossing up to half the list each time.
//
// Hazard: Forget must be called for a list before it is destroyed.
#pragma once

#include "LinkList.h"
#include "core/FlatTable.h"

#include <algorithm>
#include <cstddef>
#include <vector>

template <class T>
class LinkIndex {
public:
  using List = LinkList<T>;

  static bool Contains(const List& list, const T* item) { return Find(list, item) != kNone; }

  // Appends item, which the caller knows is not in the list.
  static void Append(List& list, T* item) {
    list.push_back(item);
    if (Index* index = IndexOf(list)) {
      index->positions.Set(item, list.size() - 1);
      ++index->count;
    } else if (list.size() > kIndexFrom) {
      Build(list);
    }
  }

  // Removes item; answers whether it was there. A short list, the common
  // case, is searched here; a long one goes to its index.
  static bool Remove(List& list, const T* item) {
    if (list.size() > kIndexFrom) return RemoveFromLong(list, item);
    return RemoveFound(list, std::find(list.begin(), list.end(), item));
  }

  // Removes item when it is the last entry of a short list (a target being
  // released takes its dependents from the end); answers whether it did.
  static bool RemoveIfLast(List& list, const T* item) {
    if (list.size() > kIndexFrom || list.empty() || list.back() != item) return false;
    list.pop_back();
    return true;
  }

  // Position in the list (holes counted) of its first entry; only holes lie
  // before it.
  static std::size_t First(const List& list) {
    const Index* index = IndexOf(list);
    return index ? index->front : 0;
  }

  // Position of item among the entries (holes not counted), or -1.
  static int Position(const List& list, const T* item) {
    const std::size_t at = Find(list, item);
    if (at == kNone) return -1;
    return static_cast<int>(std::count_if(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(at),
                                          [](const T* entry) { return entry != nullptr; }));
  }

  // Puts item (not in the list) at position index among the entries, clamped.
  // Linear: for undo putting an entry back where it was.
  static void Insert(List& list, T* item, int index) {
    Squeeze(list);
    const int to = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + to, item);
    if (Index* kept = IndexOf(list)) {
      ++kept->count;
      Renumber(list, *kept, static_cast<std::size_t>(to));
    } else if (list.size() > kIndexFrom) {
      Build(list);
    }
  }

  // The entries in order, without holes.
  static std::vector<T*> Entries(const List& list) {
    std::vector<T*> entries;
    entries.reserve(list.size());
    for (T* entry : list)
      if (entry) entries.push_back(entry);
    return entries;
  }

  // Empties the list and drops its index.
  static void Clear(List& list) {
    Forget(list);
    list.clear();
  }

  // Drops the index of a list about to be destroyed.
  static void Forget(const List& list) {
    if (list.size() > kIndexFrom) Indexes().Erase(&list);
  }

private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // Up to this many entries a plain search (four cache lines at most) is
  // cheaper than a hash lookup, and a record's own links (its object and a
  // dozen tracked animatables) stay without an index of their own.
  static constexpr std::size_t kIndexFrom = 32;

  struct Index {
    FlatTable<const T*, std::size_t> positions;
    std::size_t count = 0;
    // Only holes lie before it.
    std::size_t front = 0;
  };

  // Never destroyed: lists of objects that other statics own may outlive it.
  static FlatTable<const List*, Index>& Indexes() {
    static auto* indexes = new FlatTable<const List*, Index>();
    return *indexes;
  }

  // Erases the entry a search found, if it found one.
  static bool RemoveFound(List& list, typename List::iterator at) {
    if (at == list.end()) return false;
    list.erase(at);
    return true;
  }

  // Remove's side for a long list, kept apart so that the short lists'
  // removal stays small enough to inline where a link is dropped.
  static bool RemoveFromLong(List& list, const T* item) {
    Index* index = IndexOf(list);
    if (!index) return RemoveFound(list, std::find(list.begin(), list.end(), item));
    const std::size_t* at = index->positions.Find(item);
    if (!at) return false;
    list[*at] = nullptr;
    if (*at == index->front)
      while (index->front < list.size() && !list[index->front]) ++index->front;
    index->positions.Erase(item);
    --index->count;
    while (!list.empty() && !list.back()) list.pop_back();
    if (index->count <= kIndexFrom || list.size() - index->count > index->count) Squeeze(list);
    return true;
  }

  // Only a list longer than kIndexFrom can have an index (holes included).
  // Valid until the next change to the indexes.
  static Index* IndexOf(const List& list) {
    if (list.size() <= kIndexFrom) return nullptr;
    return Indexes().Find(&list);
  }

  static std::size_t Find(const List& list, const T* item) {
    if (!item) return kNone;
    if (const Index* index = IndexOf(list)) {
      const std::size_t* at = index->positions.Find(item);
      return at ? *at : kNone;
    }
    auto it = std::find(list.begin(), list.end(), item);
    return it == list.end() ? kNone : static_cast<std::size_t>(it - list.begin());
  }

  // Closes the holes. An index the list keeps learns the new positions in
  // place: a long list squeezed again and again (a helper dropping records
  // one by one) never has its index built anew.
  static void Squeeze(List& list) {
    Index* kept = Indexes().Find(&list);
    list.EraseNulls();
    if (list.size() <= kIndexFrom) {
      if (kept) Indexes().Erase(&list);
    } else if (!kept) {
      Build(list);
    } else {
      kept->front = 0;
      Renumber(list, *kept, 0);
    }
  }

  // The positions of the entries from first on, after they moved (or, for
  // an entry new to the index, entered).
  static void Renumber(const List& list, Index& index, std::size_t first) {
    for (std::size_t i = first; i < list.size(); ++i) index.positions.Set(list[i], i);
  }

  static void Build(const List& list) {
    Index index;
    index.positions.Reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (!list[i]) continue;
      index.positions.Set(list[i], i);
      ++index.count;
    }
    Indexes().Set(&list, std::move(index));
  }
};
