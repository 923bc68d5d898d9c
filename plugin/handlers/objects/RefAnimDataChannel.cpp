#include "handlers/objects/RefAnimDataChannel.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "io/ILoad.h"
#include "objects/IDerivedObject.h"
#include "objects/Modifier.h"
#include "params/IParamBlock2.h"
#include "util/ModifierStack.h"
#include "util/OperationState.h"

#include <algorithm>
#include <new>
#include <optional>

namespace {

class RefAnimDataChannelClassDesc : public KelvaronsClassDesc {
public:
  RefAnimDataChannelClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_DATA_CHANNEL, L"RefAnimDataChannel", REFANIM_SUPER_CLASS_ID,
                           RefAnimDataChannel::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimDataChannel()); }
};

constexpr Class_ID kDataChannelClassID{0xE11, 0};
constexpr ParamID kOperatorList = 2;

// The live operator list of mod, entry by entry (0 for an empty or deleted
// entry); none when mod has no block 0.
std::optional<std::vector<AnimHandle>> LiveOperators(ReferenceTarget* mod) {
  IParamBlock2* pb = mod ? mod->GetParamBlock(0) : nullptr;
  if (!pb) return std::nullopt;
  std::vector<AnimHandle> list(static_cast<std::size_t>(std::max(pb->Count(kOperatorList), 0)), 0);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const int entry = static_cast<int>(i);
    if (pb->GetLocalName(kOperatorList, entry) == MSTR(L"Deleted")) continue;
    if (ReferenceTarget* op = pb->GetReferenceTarget(kOperatorList, 0, entry)) list[i] = Animatable::GetHandleByAnim(op);
  }
  return list;
}

} // namespace

MSTR& RefAnimDataChannel::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_DATA_CHANNEL); }

RefResult RefAnimDataChannel::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) {
  return REF_STOP;
}

IOResult RefAnimDataChannel::Load(ILoad* iload) {
  const IOResult res = RefAnim::Load(iload);
  // By handle: a file that fails to load frees the record before the
  // callbacks would run.
  const AnimHandle self = Animatable::GetHandleByAnim(this);
  iload->RegisterPostLoadCallback([self] {
    if (auto* record = dynamic_cast<RefAnimDataChannel*>(Animatable::GetAnimByHandle(self))) record->CaptureOperators();
  });
  return res;
}

ReferenceTarget* RefAnimDataChannel::Clone(RemapDir& remap) {
  auto* copy = new RefAnimDataChannel;
  BaseClone(this, copy, remap);
  // A copy holding its own clone of the modifier compares against that
  // clone's operators; left empty, its first Collect would take an unedited
  // modifier for an edited one and keep it in place of every fresh one.
  copy->CaptureOperators();
  return copy;
}

void RefAnimDataChannel::CaptureOperators() {
  if (std::optional<std::vector<AnimHandle>> live = LiveOperators(GetAnim())) operators_ = std::move(*live);
}

void RefAnimDataChannel::SetAnim(ReferenceTarget* anim) {
  RefAnim::SetAnim(anim);
  CaptureOperators();
  const OperationState state = GetOperationState();
  if (state != Loading && state != AdvancedReset) SetFlag(Modified, TRUE, FALSE);
}

void RefAnimDataChannel::Collect(Animatable* root) {
  RefAnim::Collect(root);
  if (TestFlag(Modified)) return;
  const std::optional<std::vector<AnimHandle>> live = LiveOperators(GetAnim());
  if (live && *live != operators_) SetFlag(Modified, TRUE, TRUE);
}

void RefAnimDataChannel::Override(Animatable* root) {
  ReferenceTarget* tracked = GetAnim();
  if (!tracked) return;
  Animatable* found = nullptr;
  Animatable* parent = nullptr;
  int subIndex = -1;
  int tabIndex = -1;
  PathNumbers used;
  if (!GetAnimByPath(root, found, parent, subIndex, tabIndex, used) || !found || found->ClassID() != kDataChannelClassID)
    return;
  // Outside a stack there is no place to put the local modifier: the fresh
  // one stays, and so does the record.
  auto* derived = parent ? static_cast<IDerivedObject*>(parent->GetInterface(I_DERIVEDOBJECT)) : nullptr;
  if (!derived) return;
  if (found == tracked) {
    // Still in its place (nothing was unloaded): taking it out and putting
    // it back would only lose its ModContext.
    SetPathByNumber(used, FALSE);
    return;
  }
  auto* modifier = dynamic_cast<Modifier*>(tracked);
  if (!TestFlag(Modified) || !modifier || found->ClassID() != tracked->ClassID()) return;
  int index = subIndex - 1;
  ResolveModifierIndex(derived, index);
  if (!derived) return;
  derived->DeleteModifier(index);
  derived->AddModifier(modifier, nullptr, index);
  SetPathByNumber(used, FALSE);
}

ClassDesc2* GetRefAnimDataChannelDesc() {
  static RefAnimDataChannelClassDesc desc;
  return &desc;
}
