// Working lists a step uses on every run, kept from one run to the next so
// that a run allocates nothing for them.
#pragma once

// A run that starts inside another's (from a message the outer one sends)
// works in lists of its own; the kept lists are free again when the run
// holding them ends, also by an exception. Each Lists type has its own kept
// lists; they keep whatever the last run left in them.
template <class Lists>
class KeptLists {
public:
  KeptLists() {
    Kept& kept = TheKept();
    if (kept.inUse) return;
    kept.inUse = true;
    kept_ = &kept;
    lists_ = &kept.lists;
  }
  ~KeptLists() {
    if (kept_) kept_->inUse = false;
  }
  KeptLists(const KeptLists&) = delete;
  KeptLists& operator=(const KeptLists&) = delete;

  Lists& operator*() { return *lists_; }
  Lists* operator->() { return lists_; }

private:
  struct Kept {
    Lists lists;
    bool inUse = false;
  };
  static Kept& TheKept() {
    static Kept kept;
    return kept;
  }

  Lists own_;
  Lists* lists_ = &own_;
  Kept* kept_ = nullptr;
};
