// LocDepCache: the answers of the local-dependency test (RefAnim::IsLocDep)
// that a helper's records gave under one value of its local-dependency stamp,
// by animatable handle. The first question under another stamp drops them.
// The host never gives a handle twice, so an animatable made where a deleted
// one was is never answered with the deleted one's answer.
//
// Handles are counted up, and a reference's animatables were made together:
// the answers sit in pages of neighbouring handles, one byte a handle, read
// by position with no search. A page is filled in when the stamp in use
// first writes to it, so a new stamp clears nothing up front; a page that no
// question touched under the last stamp is freed when the next one begins,
// so the pages follow the scene rather than every handle ever asked about.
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
  int Find(AnimHandle handle) const { return PageOf(handle)->entries[handle % kPageSize] - 1; }
  // Holds answer for the animatable of handle, in place of an earlier one.
  void Set(AnimHandle handle, bool answer) {
    WritablePage(PageOf(handle), handle).entries[handle % kPageSize] = answer ? kYes : kNo;
  }
  // Find, and where no answer is held, holds "no" for the animatable of
  // handle: the start of a walk that a cycle must not start again.
  int FindOrHoldNo(AnimHandle handle) {
    Page* page = PageOf(handle);
    const std::uint8_t entry = page->entries[handle % kPageSize];
    if (entry != kNone) return entry - 1;
    WritablePage(page, handle).entries[handle % kPageSize] = kNo;
    return -1;
  }

private:
  static constexpr AnimHandle kPageSize = 4096;
  static constexpr std::uint8_t kNone = 0, kNo = 1, kYes = 2;
  struct Page {
    std::uint8_t entries[kPageSize];
  };

  // The page that answers for handle under the current stamp: one written
  // under it, else the shared empty page. Never null, so a probe reads its
  // entry with no test of the page.
  Page* PageOf(AnimHandle handle) const {
    const std::size_t at = handle / kPageSize;
    return at < pageCount_ ? current_[at] : &empty_;
  }
  // page itself, or in place of the empty page a page of the current stamp
  // for handle, which a write may change.
  Page& WritablePage(Page* page, AnimHandle handle) {
    return page != &empty_ ? *page : Renew(handle / kPageSize);
  }
  void Restamp(int stamp);
  // The page at index, made or emptied for the current stamp.
  Page& Renew(std::size_t at);

  // Reads as "no answer" everywhere; never written (writes go to a page of
  // the cache's own first).
  static Page empty_;
  // By handle / kPageSize: the page written under the current stamp, else
  // empty_.
  std::vector<Page*> current_;
  // current_.size(), kept beside it: every probe tests it, and the count
  // read in place spares working it out from the vector's bounds.
  std::size_t pageCount_ = 0;
  // By handle / kPageSize: the pages made, current or not; null where no
  // handle was asked about lately.
  std::vector<std::unique_ptr<Page>> owned_;
  int stamp_ = 0;
};
