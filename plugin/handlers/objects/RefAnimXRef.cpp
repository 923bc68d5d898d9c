/*
 * Detects changes of an external reference by comparing values instead of listening to messages.
 * Setting reference 0 takes a snapshot of the object's fields, and Collect reads the same fields
 * again and marks the record Modified on a difference. Both steps stop once that flag is set, so
 * the fields then keep the last unmodified state. SetAnim and PostOverride ask the manager to
 * update its items when this one is waiting.
 */
#include "handlers/objects/RefAnimXRef.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "objects/XRefObject.h"
#include "script/CoreInterfaces.h"
#include "script/FPValue.h"
#include "script/Listener.h"

#include <new>

namespace {

class RefAnimXRefClassDesc : public KelvaronsClassDesc {
public:
  RefAnimXRefClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_XREF, L"RefAnimXRef", REFANIM_SUPER_CLASS_ID, RefAnimXRef::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimXRef()); }
};

constexpr FunctionID kUseLocalFunction = 256;

// Null for a null object, a missing interface or one of another type, so callers need a single
// test.
IXRefItem* ItemOf(Animatable* anim) {
  return anim ? dynamic_cast<IXRefItem*>(anim->GetInterface(XREF_ITEM_INTERFACE_ID)) : nullptr;
}
IXRefProxy* ProxyOf(Animatable* anim) {
  return anim ? dynamic_cast<IXRefProxy*>(anim->GetInterface(XREF_PROXY_INTERFACE_ID)) : nullptr;
}
FPInterface* UseLocalOf(Animatable* anim) {
  return anim ? dynamic_cast<FPInterface*>(anim->GetInterface(XREF_USE_LOCAL_INTERFACE_ID)) : nullptr;
}

MSTR FullPath(const MaxSDK::AssetManagement::AssetUser& asset) {
  MSTR path;
  asset.GetFullFilePath(path);
  return path;
}

// The use-local switch in the low byte of the function's answer; an answer
// of another type counts as off.
int ReadUseLocal(FPInterface& fpi) {
  FPValue result;
  fpi.Invoke(kUseLocalFunction, result);
  if (result.type != TYPE_BOOL && result.type != TYPE_INT) return 0;
  // Bits above the low byte are dropped: 0x100 reads as 0, 0x101 as 1.
  return result.i & 0xFF;
}

// Compares switches as on or off, so 1 and 2 count as equal while 0 and 1 differ.
bool SameTruth(int a, int b) { return (a != 0) == (b != 0); }

} // namespace

void RefAnimXRef::Snapshot() {
  if (TestFlag(Modified)) return;
  Animatable* anim = GetAnim();
  // Cleared first, so that nothing of an earlier object survives where the new one lacks an
  // interface.
  fields_ = Fields();
  if (IXRefItem* item = ItemOf(anim)) {
    fields_.fileName = FullPath(item->GetSrcFile());
    fields_.itemName = item->GetSrcItemName();
  }
  if (IXRefProxy* proxy = ProxyOf(anim)) {
    fields_.proxyFileName = FullPath(proxy->GetProxyFile());
    fields_.proxyItemName = proxy->GetProxyItemName();
    fields_.displayProxy = proxy->GetDisplayProxy();
    fields_.renderProxy = proxy->GetRenderProxy();
  }
  if (FPInterface* useLocal = UseLocalOf(anim)) fields_.useLocal = ReadUseLocal(*useLocal);
}

void RefAnimXRef::CompareFields() {
  if (TestFlag(Modified)) return;
  Animatable* anim = GetAnim();
  bool differs = false;
  if (IXRefItem* item = ItemOf(anim))
    differs = FullPath(item->GetSrcFile()) != fields_.fileName ||
              item->GetSrcItemName() != fields_.itemName;
  // Once a difference is found, the remaining groups are not read.
  if (IXRefProxy* proxy = ProxyOf(anim); proxy && !differs)
    differs = FullPath(proxy->GetProxyFile()) != fields_.proxyFileName ||
              proxy->GetProxyItemName() != fields_.proxyItemName ||
              !SameTruth(proxy->GetDisplayProxy(), fields_.displayProxy) ||
              !SameTruth(proxy->GetRenderProxy(), fields_.renderProxy);
  if (FPInterface* useLocal = UseLocalOf(anim); useLocal && !differs)
    differs = !SameTruth(ReadUseLocal(*useLocal), fields_.useLocal);
  if (differs) SetFlag(Modified, TRUE, TRUE);
}

void RefAnimXRef::SetReference(int i, RefTargetHandle rtarg) {
  RefAnim::SetReference(i, rtarg);
  // Clearing the reference leaves the snapshot as it was; a new object replaces it unless the
  // record is Modified.
  if (i == 0 && GetAnim()) Snapshot();
}

RefResult RefAnimXRef::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) {
  return REF_STOP;
}

ReferenceTarget* RefAnimXRef::Clone(RemapDir& remap) {
  auto* copy = new RefAnimXRef;
  BaseClone(this, copy, remap);
  return copy;
}

void RefAnimXRef::SetAnim(ReferenceTarget* anim) {
  RefAnim::SetAnim(anim);
  // An item that already waits when it is bound is not left for the end of a load.
  PostOverride();
}

void RefAnimXRef::Collect(Animatable* root) {
  RefAnim::Collect(root);
  if (GetAnim()) CompareFields();
}

void RefAnimXRef::Override(Animatable* root) {
  RefAnim::Override(root);
  RegisterWithHelper();
}

void RefAnimXRef::PostOverride() {
  IXRefItem* item = ItemOf(GetAnim());
  // UpdateWaitingItems names no item, so it is called only when this record's own item waits.
  if (!item || !item->WaitsForUpdate()) return;
  if (auto* manager = dynamic_cast<XRefManager*>(GetCOREInterface(XREF_MANAGER_INTERFACE_ID)))
    manager->UpdateWaitingItems();
}

MSTR& RefAnimXRef::GetInfo(MSTR& text) {
  RefAnim::GetInfo(text);
  // These are the kept values, not the object's current ones: on a Modified record they show the
  // state before the change.
  text.AppendFormat(L"FileName: %s\nItemName: %s\nProxyFileName: %s\nProxyItemName: %s\nDisplayProxy: %d\nRenderProxy: "
                    L"%d\nUseLocal: %d",
                    fields_.fileName.data(), fields_.itemName.data(), fields_.proxyFileName.data(),
                    fields_.proxyItemName.data(), fields_.displayProxy, fields_.renderProxy, fields_.useLocal);
  return text;
}

void RefAnimXRef::PrintInfo() {
  RefAnim::PrintInfo();
  the_listener->flush();
}

MSTR& RefAnimXRef::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_XREF); }

ClassDesc2* GetRefAnimXRefDesc() {
  static RefAnimXRefClassDesc desc;
  return &desc;
}
