#include "helper/KelvaronsPBAccessor.h"

#include "helper/KelvaronsHelper.h"
#include "helper/LoadReference.h"
#include "params/IParamBlock2.h"

namespace {

// Runs op with the owner's accessor quiet, so the parameters op writes start
// nothing of their own; the owner's flag is back at 1 even when op throws.
template <typename Op> void WithAccessorQuiet(KelvaronsHelper* helper, Op op) {
  helper->accessorEnabled = 0;
  try {
    op();
  } catch (...) {
    helper->accessorEnabled = 1;
    throw;
  }
  helper->accessorEnabled = 1;
}

} // namespace

void KelvaronsPBAccessor::Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int, TimeValue t) {
  auto* helper = dynamic_cast<KelvaronsHelper*>(owner);
  if (!helper) return;
  // The value a PersistRefHold read is stale now; written with reference
  // messages off, the block tells the helper nothing else.
  if (id == PB_PERSIST_REF) helper->heldPersistRef = -1;
  if (!helper->pblock || helper->accessorEnabled != 1) return;
  switch (id) {
  case PB_ACTIVE:
    if (v.i) LoadReference(helper);
    else helper->Unload();
    break;
  case PB_FILE_NAME:
    WithAccessorQuiet(helper, [&] { helper->Reload(); });
    break;
  case PB_PROXY_FILE_NAME:
    if (helper->GetParamInt(PB_USE_PROXY_IN_VIEWPORT)) WithAccessorQuiet(helper, [&] { helper->Reload(); });
    break;
  case PB_USE_PROXY_IN_VIEWPORT:
    helper->Reload();
    break;
  case PB_USE_NAME_PREFIX:
    helper->UseNamePrefixChanged();
    break;
  case PB_RELOAD_IF_CHANGED:
    WithAccessorQuiet(helper, [&] {
      helper->pblock->SetValue(PB_PERSIST_RELOAD_TYPE, t, v.i ? RELOAD_WHEN_FILE_CHANGED : RELOAD_WHEN_FILE_EXISTS);
    });
    break;
  case PB_PERSIST_RELOAD_TYPE:
    WithAccessorQuiet(helper, [&] {
      helper->pblock->SetValue(PB_RELOAD_IF_CHANGED, t, v.i == RELOAD_WHEN_FILE_CHANGED ? TRUE : FALSE);
    });
    break;
  default:
    break;
  }
}

KelvaronsPBAccessor* GetKelvaronsPBAccessor() {
  static KelvaronsPBAccessor accessor;
  return &accessor;
}
