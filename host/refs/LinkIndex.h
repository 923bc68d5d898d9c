// LinkIndex: constant-time membership and removal for the link lists of the
// reference system (a target's dependents, a maker's targets), which keep
// the order their entries were added in. A layer or a material may have every
// node of the scene as dependents and a helper may reference thousands of
// records, so a search or an erase per link would make releasing them all
// quadratic. Internal to host/refs.
//
// A list of up to a few entries is searched in place and erased at once, as
// before. A longer one gets a position index (kept beside the lists, so that
// the many small objects pay nothing) when it is first asked about or
// changed otherwise than by an append (a removal from one up to twice that
// long that has none yet searches it instead: for a few removals the search
// costs less than the index; so does a removal of one of the last entries of
// a list of any length, searched as a short list), and the index learns the
// entries appended since then the next time: a scene being read appends
// thousands of links to a layer, a material or a helper and asks nothing of
// their lists, so an append only stores its entry, and its index takes a run
// of entries at once, its table sized for them once. Removing from an
// indexed list leaves a null hole that every reader of the list skips, and
// the holes are squeezed out when they become the majority. A list whose
// entries are all gone is emptied, so an empty() test stays true to the
// entries. The index knows where the first entry is: lists lose their
// oldest entries first most often (the nodes of a merge deleted in the order
// they came), and a reader that wants only the first entries to answer (is
// any dependent real?) starts past their holes instead of crossing up to
// half the list each time.
//
// Undo asks where an entry sits among the entries (holes not counted) before
// it leaves, and puts it back there: deleting every node of a flat scene asks
// once per node of its layer's list, and undoing that puts each one back. So
// an index that is asked for positions keeps the count of live entries over
// its slots (a binary indexed tree: a position or the slot of the n-th entry
// in logarithmic time), and an entry put back fills a hole next to its place,
// or the nearest one within a short reach, the entries between moving one
// step. Where none is near, the list is laid out anew with a run of holes
// where the entry goes (entries put back one by one mostly go to the same
// place: each in front of the one before) and a hole after every few entries
// elsewhere, so that what comes next is mostly put back in place.
//
// Hazard: Forget must be called for a list before it is destroyed.
#pragma once

#include "LinkList.h"
#include "core/FlatTable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

template <class T>
class LinkIndex {
public:
  using List = LinkList<T>;

  static bool Contains(const List& list, const T* item) { return Find(list, item) != kNone; }
  // Contains for a question a list may be asked once and never again (a
  // new link making sure it is not there yet): a list with no index, up to
  // twice the threshold long, is searched in place, as a removal from it
  // would be, rather than indexed for this one answer.
  static bool ContainsOnce(const List& list, const T* item) {
    if (list.size() > kIndexFrom) return ContainsOnceInLong(list, item);
    return list.find(item) != list.end();
  }

  // Appends item, which the caller knows is not in the list. The index
  // learns it when next asked.
  static void Append(List& list, T* item) { list.push_back(item); }

  // Makes room for count more entries, about to be appended one by one (a
  // target taking over another's dependents, which may ask the list between
  // appends): the list grows once, and an index it has is sized for them at
  // once rather than doubling its way there.
  static void Reserve(List& list, std::size_t count) {
    list.reserve(list.size() + count);
    if (Index* index = Kept(list)) index->positions.Reserve(index->count + list.size() - index->indexed + count);
  }

  // Removes item; answers whether it was there. A short list, the common
  // case, is searched here; a long one goes to its index.
  static bool Remove(List& list, const T* item) {
    if (list.size() > kIndexFrom) return RemoveFromLong(list, item);
    return RemoveFound(list, list.find(item));
  }

  // Removes item, mostly the last entry of a short list (a target being
  // released takes its dependents from the end): any other is searched for
  // in a call of its own, so that the caller saves no registers for the
  // rare search.
  static void RemoveMostlyLast(List& list, const T* item) {
    if (!RemoveIfLast(list, item)) RemoveElsewhere(list, item);
  }

  // Position in the list (holes counted) of its first entry; only holes lie
  // before it.
  static std::size_t First(const List& list) { return list.size() > kIndexFrom ? FirstOfLong(list) : 0; }

  // Position of item among the entries (holes not counted), or -1.
  static int Position(const List& list, const T* item) {
    if (!item) return -1;
    if (Index* index = Current(list)) {
      const std::size_t* at = index->positions.Find(item);
      if (!at) return -1;
      const std::size_t slot = *at - index->base;
      CountLive(list, *index);
      return static_cast<int>(LiveBefore(*index, slot));
    }
    const auto at = std::find(list.begin(), list.end(), item);
    if (at == list.end()) return -1;
    return static_cast<int>(std::count_if(list.begin(), at, [](const T* entry) { return entry != nullptr; }));
  }

  // Puts item (not in the list) at position index among the entries, clamped:
  // for undo putting an entry back where it was.
  static void Insert(List& list, T* item, int index) {
    Index* kept = Current(list);
    if (!kept) {
      Squeeze(list);
      const int to = std::clamp(index, 0, static_cast<int>(list.size()));
      list.insert(list.begin() + to, item);
      return;
    }
    const std::size_t rank = static_cast<std::size_t>(std::max(index, 0));
    if (rank >= kept->count) return Append(list, item);
    CountLive(list, *kept);
    // The slot of the entry that is to follow item.
    const std::size_t before = SlotOfLive(*kept, rank);
    if (before > 0 && !list[before - 1]) return Fill(list, *kept, item, before - 1);
    if (!ShiftIntoHole(list, *kept, item, before)) Spread(list, *kept, item, before);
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
    if (list.size() > kIndexFrom) ForgetLong(list);
  }

private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // Up to this many entries a plain search (four cache lines at most) is
  // cheaper than a hash lookup, and a record's own links (its object and a
  // dozen tracked animatables) stay without an index of their own.
  static constexpr std::size_t kIndexFrom = 32;
  // Up to this many entries a removal from a list with no index searches
  // it rather than build the index.
  static constexpr std::size_t kSearchUpTo = 2 * kIndexFrom;

  // How far an entry put back looks for a hole on either side.
  static constexpr std::size_t kReach = 64;
  // A list laid out anew keeps a hole after this many entries, and a run of
  // holes of this share of its entries where an entry was put back: a few
  // more slots for every reader to skip, against a new layout every few
  // entries put back at one place.
  static constexpr std::size_t kRun = 16;
  static constexpr std::size_t kGapShare = 8;

  struct Index {
    FlatTable<const T*, std::size_t> positions;
    // The entries in positions.
    std::size_t count = 0;
    // The slots positions covers: those after them hold the entries
    // appended since, none a hole.
    std::size_t indexed = 0;
    // Only holes lie before it.
    std::size_t front = 0;
    // The slots dropped from the list's front since the entries were last
    // numbered: an entry's slot is its position less base.
    std::size_t base = 0;
    // The live entries over the slots as a binary indexed tree (element i
    // counts the slots (i + 1 - lowbit(i + 1), i]); empty until a position is
    // asked, and again after the slots are renumbered. It may cover slots
    // past the list's end, which count nothing.
    std::vector<std::uint32_t> live;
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
  [[gnu::noinline]] static bool RemoveFromLong(List& list, const T* item) {
    // A list not far past the threshold that has no index yet, as a
    // target's dependents just past it losing one of them, is searched in
    // place: its index would cost more to build than the search, and a list
    // with no index has no holes.
    Index* index = Indexes().Find(&list);
    if (!index) {
      if (list.size() <= kSearchUpTo) return RemoveFound(list, list.find(item));
      // An entry among the last ones, as a helper dropping its records from
      // the newest while a few links made after them stay, is found by a
      // search as short as a short list's and erased in place: the list is
      // never indexed while its removals keep to its end.
      for (std::size_t at = list.size(), near = list.size() - kIndexFrom; at-- > near;)
        if (list[at] == item) return RemoveFound(list, list.begin() + static_cast<std::ptrdiff_t>(at));
      index = Build(list);
    } else if (index->indexed < list.size()) {
      Learn(list, *index);
    }
    std::size_t at = 0;
    if (!index->positions.Take(item, at)) return false;
    at -= index->base;
    list[at] = nullptr;
    AddLive(*index, at, -1);
    if (at == index->front)
      while (index->front < list.size() && !list[index->front]) ++index->front;
    --index->count;
    while (!list.empty() && !list.back()) list.pop_back();
    index->indexed = list.size();
    if (index->count <= kIndexFrom || list.size() - index->count > index->count) Squeeze(list);
    return true;
  }

  // Removes item when it is the last entry of a short list; answers
  // whether it did.
  static bool RemoveIfLast(List& list, const T* item) {
    if (list.size() > kIndexFrom || list.empty() || list.back() != item) return false;
    list.pop_back();
    return true;
  }
  [[gnu::noinline]] static void RemoveElsewhere(List& list, const T* item) { Remove(list, item); }

  // Forget's side for a long list, kept apart so that the many objects
  // released with short lists save no registers for the table's erase.
  [[gnu::noinline]] static void ForgetLong(const List& list) { Indexes().Erase(&list); }

  // First's side for a long list, kept apart so that a reader of a short
  // list, as most are, saves no registers for the lookup.
  [[gnu::noinline]] static std::size_t FirstOfLong(const List& list) {
    // Entries appended since the index was asked come after its first.
    const Index* index = Indexes().Find(&list);
    return index ? index->front : 0;
  }

  // The index a list has, as it was last asked, or null. Only a list longer
  // than kIndexFrom can have one (holes included). Valid until the next
  // change to the indexes.
  static Index* Kept(const List& list) {
    if (list.size() <= kIndexFrom) return nullptr;
    return Indexes().Find(&list);
  }

  // The index of a long list, made or taught the entries appended since it
  // was last asked; null for a short list. Valid until the next change to
  // the indexes.
  static Index* Current(const List& list) {
    if (list.size() <= kIndexFrom) return nullptr;
    Index* index = Indexes().Find(&list);
    if (!index) return Build(list);
    if (index->indexed < list.size()) Learn(list, *index);
    return index;
  }

  // Indexes the entries appended since the index was last asked.
  static void Learn(const List& list, Index& index) {
    // A run sizes the table once; a single entry grows it as it must.
    const std::size_t appended = list.size() - index.indexed;
    if (appended > 1) index.positions.Reserve(index.count + appended);
    for (std::size_t slot = index.indexed; slot < list.size(); ++slot) {
      index.positions.Set(list[slot], slot + index.base);
      ++index.count;
      AddLive(index, slot, 1);
    }
    index.indexed = list.size();
  }

  // A short list, as most are, is searched here, inline where a new link
  // asks; a long one goes to its index.
  static std::size_t Find(const List& list, const T* item) {
    if (!item) return kNone;
    if (list.size() > kIndexFrom) return FindInLong(list, item);
    auto it = list.find(item);
    return it == list.end() ? kNone : static_cast<std::size_t>(it - list.begin());
  }

  // ContainsOnce's side for a long list, apart so that a short list's
  // search stays small enough to inline where a new link asks.
  [[gnu::noinline]] static bool ContainsOnceInLong(const List& list, const T* item) {
    if (list.size() <= kSearchUpTo && !Indexes().Find(&list)) return list.find(item) != list.end();
    return FindInLong(list, item) != kNone;
  }

  [[gnu::noinline]] static std::size_t FindInLong(const List& list, const T* item) {
    const Index* index = Current(list);
    const std::size_t* at = index->positions.Find(item);
    return at ? *at - index->base : kNone;
  }

  // Closes the holes. An index the list keeps learns the new positions in
  // place: a long list squeezed again and again (a helper dropping records
  // one by one) never has its index built anew. Where most holes lie before
  // the first entry (entries mostly leave in the order they came), only
  // those are dropped, by moving the entries down and counting the slots
  // dropped, so that no entry's position needs to be learnt again; the few
  // holes between entries stay for a later squeeze.
  static void Squeeze(List& list) {
    Index* kept = Indexes().Find(&list);
    if (kept && kept->front > 0 && kept->count > kIndexFrom && list.size() - kept->front - kept->count <= kept->count) {
      list.EraseFront(kept->front);
      kept->base += kept->front;
      kept->front = 0;
      kept->indexed = list.size();
      kept->live.clear();
      return;
    }
    list.EraseNulls();
    if (list.size() <= kIndexFrom) {
      if (kept) Indexes().Erase(&list);
    } else if (!kept) {
      Build(list);
    } else {
      kept->front = 0;
      Renumber(list, *kept);
    }
  }

  // The positions of the entries after they moved; the live counts are made
  // again when next asked.
  static void Renumber(const List& list, Index& index) {
    index.base = 0;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i]) index.positions.Set(list[i], i);
    index.indexed = list.size();
    index.live.clear();
  }

  // Builds the live counts if they are not kept.
  static void CountLive(const List& list, Index& index) {
    if (!index.live.empty()) return;
    std::vector<std::uint32_t>& live = index.live;
    live.resize(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) live[i] = list[i] != nullptr;
    for (std::size_t i = 1; i <= live.size(); ++i) {
      const std::size_t up = i + (i & (~i + 1));
      if (up <= live.size()) live[up - 1] += live[i - 1];
    }
  }

  // Counts slot in (delta 1) or out (-1), if the counts are kept. A slot one
  // past those covered (an entry appended) extends them.
  static void AddLive(Index& index, std::size_t slot, int delta) {
    std::vector<std::uint32_t>& live = index.live;
    if (live.empty()) return;
    if (slot == live.size()) {
      const std::size_t i = slot + 1;
      const std::size_t from = i - (i & (~i + 1));
      live.push_back(static_cast<std::uint32_t>(delta) + static_cast<std::uint32_t>(LiveBefore(index, slot) - LiveBefore(index, from)));
      return;
    }
    for (std::size_t i = slot + 1; i <= live.size(); i += i & (~i + 1)) live[i - 1] += static_cast<std::uint32_t>(delta);
  }

  // The live entries in the slots before slot.
  static std::size_t LiveBefore(const Index& index, std::size_t slot) {
    std::size_t sum = 0;
    for (std::size_t i = slot; i > 0; i -= i & (~i + 1)) sum += index.live[i - 1];
    return sum;
  }

  // The slot of the live entry at rank (below the count).
  static std::size_t SlotOfLive(const Index& index, std::size_t rank) {
    const std::vector<std::uint32_t>& live = index.live;
    std::size_t step = 1;
    while (step * 2 <= live.size()) step *= 2;
    std::size_t at = 0;
    for (; step > 0; step /= 2) {
      if (at + step <= live.size() && live[at + step - 1] <= rank) {
        at += step;
        rank -= live[at - 1];
      }
    }
    return at;
  }

  // Puts item into the hole at slot.
  static void Fill(List& list, Index& index, T* item, std::size_t slot) {
    list[slot] = item;
    index.positions.Set(item, slot + index.base);
    ++index.count;
    AddLive(index, slot, 1);
    index.front = std::min(index.front, slot);
  }

  // Puts item before the entry at slot through the nearest hole within
  // reach, the entries between moving one step toward it; answers whether
  // there was one.
  static bool ShiftIntoHole(List& list, Index& index, T* item, std::size_t slot) {
    for (std::size_t step = 1; step <= kReach; ++step) {
      // On the left, slot - 1 holds an entry: its neighbours are looked at.
      if (step + 1 <= slot && !list[slot - 1 - step]) {
        const std::size_t hole = slot - 1 - step;
        for (std::size_t i = hole; i + 1 < slot; ++i) Move(list, index, i + 1, i);
        Fill(list, index, item, slot - 1);
        AddLive(index, hole, 1);
        AddLive(index, slot - 1, -1);
        index.front = std::min(index.front, hole);
        return true;
      }
      if (slot + step - 1 < list.size() && !list[slot + step - 1]) {
        const std::size_t hole = slot + step - 1;
        for (std::size_t i = hole; i > slot; --i) Move(list, index, i - 1, i);
        Fill(list, index, item, slot);
        AddLive(index, hole, 1);
        AddLive(index, slot, -1);
        return true;
      }
    }
    return false;
  }

  static void Move(List& list, Index& index, std::size_t from, std::size_t to) {
    list[to] = list[from];
    index.positions.Set(list[to], to + index.base);
  }

  // Lays the list out anew with item before the entry at slot, behind a run
  // of holes, and a hole after every kRun entries elsewhere.
  static void Spread(List& list, Index& index, T* item, std::size_t slot) {
    std::vector<T*> entries;
    entries.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i == slot) entries.push_back(item);
      if (list[i]) entries.push_back(list[i]);
    }
    list.clear();
    std::size_t run = 0;
    for (T* entry : entries) {
      if (entry == item) {
        for (std::size_t gap = entries.size() / kGapShare + 1; gap > 0; --gap) list.push_back(nullptr);
        run = 0;
      } else if (run == kRun) {
        list.push_back(nullptr);
        run = 0;
      }
      list.push_back(entry);
      ++run;
    }
    ++index.count;
    index.front = 0;
    while (!list[index.front]) ++index.front;
    Renumber(list, index);
  }

  static Index* Build(const List& list) {
    Index index;
    index.positions.Reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (!list[i]) continue;
      index.positions.Set(list[i], i);
      ++index.count;
    }
    index.indexed = list.size();
    Indexes().Set(&list, std::move(index));
    return Indexes().Find(&list);
  }
};
