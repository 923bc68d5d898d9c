// ReachWalk: the state of one cycle check (ReferenceTarget::LeadsTo: would a
// new reference close a cycle?), which walks down what the target
// references and up what references the maker, a link of each in turn, and
// answers when the two meet or either runs out. Every new reference asks,
// and a record a helper takes leads to dozens of targets while the helper
// is referenced by its node alone, so the side with less to walk decides
// the cost. A walk marks what it met on the objects themselves, with a
// stamp for each side, instead of searching a set of them: each object met
// costs a compare and a store. The marks are left behind when the walk
// ends: stamps are never given out twice until they run out, so no later
// walk takes an old mark for its own, and a walk's end costs nothing for
// what it met. Internal to host/refs.
//
// Walks nest (nothing in LeadsTo calls out today, but a walk must not
// depend on that): a walk started inside another takes stamps of its own
// and overwrites the outer walk's marks on what both meet, so the outer
// walk, once resumed, meets those again; it answers the same, at the cost of
// the repeated part.
#pragma once

#include "ReferenceMaker.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ReachWalk {
public:
  // Starts a walk with stamps no object bears, down from down and up from
  // up, both met and looked into already: the walk goes on from their links.
  // Inline with the destructor: every new reference to a referenced maker
  // sets one up.
  ReachWalk(const ReferenceMaker* down, const ReferenceMaker* up)
      : down_(Met(metDown_), TakeStamp()), up_(Met(metUp_), TakeStamp()) {
    down_.Enter(down);
    up_.Enter(up);
  }
  // Gives the walk's run of each list back; its marks stay.
  ~ReachWalk() {
    up_.met.resize(up_.first);
    down_.met.resize(down_.first);
  }
  ReachWalk(const ReachWalk&) = delete;
  ReachWalk& operator=(const ReachWalk&) = delete;

  // The side going down: queues maker unless this walk met it there already.
  void Push(const ReferenceMaker* maker) { down_.Push(maker); }
  // The next maker queued down and not looked into yet, or null when none is
  // left.
  const ReferenceMaker* Next() { return down_.Next(); }
  // Whether the side going down met maker.
  bool MetDown(const ReferenceMaker* maker) const { return maker->reachStamp_ == down_.stamp; }

  // The same for the side going up.
  void PushUp(const ReferenceMaker* maker) { up_.Push(maker); }
  const ReferenceMaker* NextUp() { return up_.Next(); }
  bool MetUp(const ReferenceMaker* maker) const { return maker->reachStamp_ == up_.stamp; }

  // Takes every mark off but those of the walks running and gives stamps out
  // from the first again: what a walk does once the stamps ran out. A walk
  // still running then holds the last stamps and keeps them, which the new
  // ones reach only after as many walks again.
  static void RestartStamps();

private:
  using MetList = std::vector<const ReferenceMaker*>;

  // What one side of the running walks met, in the order it met it: each
  // walk owns the run from its first to the end, and a walk started inside
  // it is gone again before it reads on. So the lists hold what the running
  // walks met, and nothing else. Kept from one walk to the next: a
  // warm walk allocates nothing. Hazard: the list may move while a walk is
  // held, so it is read by position only.
  struct Side {
    Side(MetList& list, std::uint32_t mark) : met(list), stamp(mark), first(list.size()), next(first) {}
    // The walk's first: marked and listed (so that a restart of the stamps
    // keeps its mark), and not queued, as the walk reads its links at once.
    void Enter(const ReferenceMaker* root) {
      root->reachStamp_ = stamp;
      met.push_back(root);
      ++next;
    }
    void Push(const ReferenceMaker* maker) {
      if (maker->reachStamp_ == stamp) return;
      maker->reachStamp_ = stamp;
      met.push_back(maker);
    }
    const ReferenceMaker* Next() { return next < met.size() ? met[next++] : nullptr; }

    MetList& met;
    std::uint32_t stamp;
    std::size_t first;
    std::size_t next;
  };

  // Never destroyed: a maker that other statics own may ask late.
  static MetList& Met(MetList*& list) {
    if (!list) list = new MetList();
    return *list;
  }
  static inline MetList* metDown_ = nullptr;
  static inline MetList* metUp_ = nullptr;
  // The last stamp given out; 0 is no walk's. A walk takes two in a row.
  // Old marks stay on the objects, so a stamp is given out again only after
  // RestartStamps.
  static inline std::uint32_t lastStamp_ = 0;
  static std::uint32_t TakeStamp() {
    if (lastStamp_ == kLastStamp) RestartStamps();
    return ++lastStamp_;
  }
  static constexpr std::uint32_t kLastStamp = ~std::uint32_t{0};

  Side down_;
  Side up_;
};
