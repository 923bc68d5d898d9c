#include "helper/NamePrefixRestore.h"

#include "core/MaxException.h"
#include "helper/KelvaronsHelper.h"

#include <utility>

NamePrefixRestore::NamePrefixRestore(KelvaronsHelper* helper, NamePrefixState before, NamePrefixState after,
                                     AbsoluteLayerParent absoluteParent)
    : helper_(Animatable::GetHandleByAnim(helper)), before_(std::move(before)), after_(std::move(after)),
      absoluteParent_(absoluteParent) {}

void NamePrefixRestore::Restore(int) { Apply(after_, before_); }

void NamePrefixRestore::Redo() { Apply(before_, after_); }

void NamePrefixRestore::Apply(const NamePrefixState& from, const NamePrefixState& to) {
  auto* helper = dynamic_cast<KelvaronsHelper*>(Animatable::GetAnimByHandle(helper_));
  if (!helper) return;
  helper->namePrefixCache = to.inUse ? 1 : 0;
  // An undo has no caller to hand an error to; the names then stay as the
  // pass left them, and the next prefix change or reload sets them again.
  try {
    RunNamePrefixPass(helper, from.inUse ? from.name : MSTR(), to.inUse ? to.name : MSTR(), to.inUse, absoluteParent_);
  } catch (const MAXException&) {
  }
}
