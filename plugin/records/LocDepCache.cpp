#include "records/LocDepCache.h"

#include <algorithm>

void LocDepCache::Restamp(int stamp) {
  // Pages left untouched by the stamp ending hold handles no collect asks
  // about any more (their animatables are gone, most likely).
  for (std::unique_ptr<Page>& page : pages_)
    if (page && page->stamp != stamp_) page.reset();
  while (!pages_.empty() && !pages_.back()) pages_.pop_back();
  stamp_ = stamp;
}

LocDepCache::Page& LocDepCache::Renew(std::size_t at) {
  if (at >= pages_.size()) pages_.resize(at + 1);
  std::unique_ptr<Page>& page = pages_[at];
  // Filled below: made without the zeroing the fill repeats.
  if (!page) page.reset(new Page);
  page->stamp = stamp_;
  std::fill(std::begin(page->entries), std::end(page->entries), kNone);
  return *page;
}
