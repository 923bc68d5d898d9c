#include "records/LocDepCache.h"

#include <algorithm>

LocDepCache::Page LocDepCache::empty_{};

void LocDepCache::Restamp(int stamp) {
  // Pages left untouched by the stamp ending hold handles no collect asks
  // about any more (their animatables are gone, most likely).
  for (std::size_t at = 0; at < owned_.size(); ++at) {
    if (current_[at] == &empty_) owned_[at].reset();
    current_[at] = &empty_;
  }
  while (!owned_.empty() && !owned_.back()) owned_.pop_back();
  current_.resize(owned_.size());
  pageCount_ = current_.size();
  stamp_ = stamp;
}

LocDepCache::Page& LocDepCache::Renew(std::size_t at) {
  if (at >= owned_.size()) {
    owned_.resize(at + 1);
    current_.resize(at + 1, &empty_);
    pageCount_ = current_.size();
  }
  std::unique_ptr<Page>& page = owned_[at];
  // Filled below: made without the zeroing the fill repeats.
  if (!page) page.reset(new Page);
  std::fill(std::begin(page->entries), std::end(page->entries), kNone);
  current_[at] = page.get();
  return *page;
}
