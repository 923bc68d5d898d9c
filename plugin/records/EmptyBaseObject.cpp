/*
 * Supplies the out-of-line parts of a placeholder object and the one static descriptor through
 * which the host makes it. Cloning and creation both use the non-throwing new, so a failed
 * allocation comes back as null instead of as an exception crossing into the host.
 */
#include "EmptyBaseObject.h"

#include "entry/Resources.h"

#include <new>

void EmptyBaseObject::GetClassName(MSTR& s, bool /*localized*/) { s = L"EmptyBaseObject"; }

RefResult EmptyBaseObject::NotifyRefChanged(const Interval& /*changeInt*/, RefTargetHandle /*hTarget*/,
                                            PartID& /*partID*/, RefMessage /*message*/, BOOL /*propagate*/) {
  return REF_SUCCEED;
}

ReferenceTarget* EmptyBaseObject::Clone(RemapDir& /*remap*/) { return new (std::nothrow) EmptyBaseObject(); }

// The host takes what Create answers as an Animatable*.
void* EmptyBaseObjectClassDesc::Create(BOOL /*loading*/) {
  // The cast must come before the conversion to void*, which keeps a bare address and can no
  // longer be adjusted to a base class.
  return static_cast<Animatable*>(new (std::nothrow) EmptyBaseObject());
}

const MCHAR* EmptyBaseObjectClassDesc::ClassName() { return GetString(IDS_CLASS_EMPTY_BASE_OBJECT); }

const MCHAR* EmptyBaseObjectClassDesc::Category() { return GetString(IDS_CATEGORY); }

HINSTANCE EmptyBaseObjectClassDesc::HInstance() { return GetModuleInstance(); }

namespace {
EmptyBaseObjectClassDesc emptyBaseObjectDesc;
} // namespace

ClassDesc2* GetEmptyBaseObjectDesc() { return &emptyBaseObjectDesc; }
