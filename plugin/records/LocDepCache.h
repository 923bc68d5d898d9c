// LocDepCache: the answers of the local-dependency test (RefAnim::IsLocDep)
// that a helper's records gave under one value of its local-dependency stamp,
// by animatable handle. The first question under another stamp drops them.
// The host never gives a handle twice, so an animatable made where a deleted
// one was is never answered with the deleted one's answer.
//
// Handles are counted up, and a reference's animatables were made together:
// the answers sit in pages of neighbouring handles, one byte a handle, read
// by position with no search. A page carries the stamp it was last written
// under and reads as empty under any other, so a new stamp clears nothing
// up front; a page that no question touched under the last stamp is freed
// when the next one begins, so the pages follow the scene rather than every
// handle ever asked about.
#pragma once

#include "refs/RefTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The probes are inline: every record's test asks them several times, and a
// call into the library cost as much as the probe itself.
class LocDepCache {
public:
  // Makes the answers hold for stamp: those of another stamp are dropped.
  // Nearly always the stamp in use already.
  void Use(int stamp) {
    if (stamp != stamp_) Restamp(stamp);
  }
  // The answer held for the animatable of handle: 0 or 1, or -1 when none.
  int Find(AnimHandle handle) const {
    const Page* page = CurrentPage(handle);
    return page ? page->entries[handle % kPageSize] - 1 : -1;
  }
  // Holds answer for the animatable of handle, in place of an earlier one.
  void Set(AnimHandle handle, bool answer) { Entry(handle) = answer ? kYes : kNo; }
  // Find, and where no answer is held, holds "no" for the animatable of
  // handle: the start of a walk that a cycle must not start again.
  int FindOrHoldNo(AnimHandle handle) {
    std::uint8_t& entry = Entry(handle);
    if (entry != kNone) return entry - 1;
    entry = kNo;
    return -1;
  }

private:
  static constexpr AnimHandle kPageSize = 4096;
  static constexpr std::uint8_t kNone = 0, kNo = 1, kYes = 2;
  struct Page {
    int stamp;
    std::uint8_t entries[kPageSize];
  };

  // The page of handle when it holds answers of the current stamp, or null.
  Page* CurrentPage(AnimHandle handle) const {
    const std::size_t at = handle / kPageSize;
    if (at >= pages_.size()) return nullptr;
    Page* page = pages_[at].get();
    return page && page->stamp == stamp_ ? page : nullptr;
  }
  std::uint8_t& Entry(AnimHandle handle) {
    Page* page = CurrentPage(handle);
    if (!page) page = &Renew(handle / kPageSize);
    return page->entries[handle % kPageSize];
  }
  void Restamp(int stamp);
  // The page at index, made or emptied for the current stamp.
  Page& Renew(std::size_t at);

  // By handle / kPageSize; null where no handle was asked about lately.
  std::vector<std::unique_ptr<Page>> pages_;
  int stamp_ = 0;
};
