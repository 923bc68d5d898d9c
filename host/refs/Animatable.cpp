#include "Animatable.h"

#include "core/HandlePage.h"

#include <memory>
#include <vector>

namespace {

// Live animatables by handle, for the lookups every undo record and message
// makes, and for the host-wide walks in creation order. Handles only grow, so
// the table is indexed by handle: slot handle % kPageSize of page
// handle / kPageSize. A page is freed once every animatable in it is gone, so
// memory follows the live animatables rather than every handle ever made (a
// long session makes millions); only the page list, one pointer a page, keeps
// growing. Handle order is creation order, so the walk steps through the
// slots. The lookup itself is inline (Animatable::GetAnimByHandle): it reads
// slots, the pages' slot arrays, through Animatable's two statics, which
// follow every change of the list. Never destroyed: objects may still be
// freed while the process exits (the undo buffer releases what it kept),
// after function statics are gone.
struct AnimRegistry {
  using Page = HandlePage<Animatable>;
  static constexpr AnimHandle kPageSize = Page::kSize;
  std::vector<std::unique_ptr<Page>> pages;
  // pages[i]->slots.data(), or null for a freed page.
  std::vector<Animatable* const*> slots;
  AnimHandle next = 1;
  // The page of the handles made now, and the first handle past it: all but
  // the first animatable of a page go there without a look at the page list.
  // Null (and 0) once that page is freed.
  Page* current = nullptr;
  AnimHandle currentEnd = 0;

  // Puts anim at handle in the page made for it (and the page list, when it
  // is too short), which becomes the current one.
  [[gnu::noinline]] void AddInNewPage(AnimHandle handle, Animatable* anim);
  // Every animatable freed calls Forget, and only the last of a page frees
  // the page: that is out of line, as AddInNewPage, so that the destructors
  // keep no registers for it.
  void Forget(AnimHandle handle) {
    const std::size_t at = handle / kPageSize;
    if (pages[at]->Take(handle)) FreePage(at);
  }
  [[gnu::noinline]] void FreePage(std::size_t at);

  // The live animatable with the lowest handle above after, or null.
  Animatable* After(AnimHandle after) const {
    for (AnimHandle at = after + 1; at < next;) {
      const Page* page = pages[at / kPageSize].get();
      if (!page) {
        at = (at / kPageSize + 1) * kPageSize;
        continue;
      }
      if (Animatable* anim = page->At(at)) return anim;
      ++at;
    }
    return nullptr;
  }
};

// Made before any constructor runs (its lists start empty, a constant), so
// no guard and no pointer to follow: every animatable made or freed reads it.
union KeptRegistry {
  constexpr KeptRegistry() : registry() {}
  ~KeptRegistry() {}
  AnimRegistry registry;
};
constinit KeptRegistry kept;

AnimRegistry& Registry() { return kept.registry; }

} // namespace

// Read by the inline lookup: zero before any constructor runs, so a lookup
// before the first animatable finds nothing.
Animatable* const* const* Animatable::handlePages_ = nullptr;
std::size_t Animatable::handlePageCount_ = 0;

void AnimRegistry::AddInNewPage(AnimHandle handle, Animatable* anim) {
  const std::size_t at = handle / kPageSize;
  if (at >= pages.size()) {
    pages.resize(at + 1);
    slots.resize(at + 1);
  }
  // Recreated when the page was freed before its last handle was made.
  if (!pages[at]) {
    pages[at] = std::make_unique<Page>();
    slots[at] = pages[at]->slots.data();
  }
  pages[at]->Put(handle, anim);
  current = pages[at].get();
  currentEnd = (at + 1) * kPageSize;
}

void AnimRegistry::FreePage(std::size_t at) {
  std::unique_ptr<Page>& page = pages[at];
  if (page.get() == current) {
    current = nullptr;
    currentEnd = 0;
  }
  page.reset();
  slots[at] = nullptr;
}

Animatable::Animatable() {
  static_assert(kHandlePage == AnimRegistry::kPageSize);
  AnimRegistry& reg = Registry();
  handle_ = reg.next++;
  if (handle_ < reg.currentEnd) [[likely]] {
    reg.current->Put(handle_, this);
    return;
  }
  reg.AddInNewPage(handle_, this);
  // The page list may have moved or grown: only a new page changes it.
  handlePages_ = reg.slots.data();
  handlePageCount_ = reg.slots.size();
}

Animatable::~Animatable() {
  Registry().Forget(handle_);
  // Most animatables have no property: the loop is a call of its own, so
  // that their destructor saves and restores no registers.
  if (aprops_.empty()) return;
  [](LinkList<AnimProperty, 1>& props) __attribute__((noinline)) {
    for (std::size_t i = 0; i < props.size(); ++i)
      if (!props[i]->DontDelete()) delete props[i];
  }(aprops_);
}

void* Animatable::operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  try {
    return BlockHeap::Allocate(bytes);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void Animatable::DeleteThis() {
  if (TestAFlag(A_IS_DELETED)) return;
  SetAFlag(A_IS_DELETED);
  delete this;
}

void Animatable::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR(); }

void* Animatable::GetInterface(ULONG /*id*/) { return nullptr; }

BaseInterface* Animatable::GetInterface(Interface_ID /*id*/) { return nullptr; }

MSTR Animatable::SubAnimName(int /*i*/, bool /*localized*/) { return MSTR(); }

bool Animatable::DeleteAProp(DWORD id) {
  for (auto it = aprops_.begin(); it != aprops_.end(); ++it) {
    AnimProperty* prop = *it;
    if (prop->ID() != id) continue;
    aprops_.erase(it);
    if (!prop->DontDelete()) delete prop;
    return true;
  }
  return false;
}

void Animatable::EnumerateAll(const std::function<bool(Animatable*)>& visit) {
  // Looks the next handle up afresh each step: visit may create or delete
  // animatables.
  AnimHandle after = 0;
  while (Animatable* anim = Registry().After(after)) {
    after = anim->handle_;
    if (!visit(anim)) return;
  }
}

void Animatable::EnumerateAllAnimatables(EnumAnimList& enumProcObject) {
  EnumerateAll([&](Animatable* anim) { return enumProcObject.proc(anim); });
}
