// The asset enumeration: the host walks the scene (Interface::EnumAuxFiles)
// and every object reports the files it depends on to a callback, either
// as assets (RecordAsset) or, when the enumeration asks for accessors
// (FILE_ENUM_ACCESSOR_INTERFACE), as accessors through which the asset can
// also be changed (IEnumAuxAssetsCallback::DeclareAsset).
#pragma once

#include "AssetUser.h"

namespace MaxSDK::AssetManagement {
class IAssetAccessor;
}

// Flags of an enumeration (EnumAuxFiles' flags).
constexpr DWORD FILE_ENUM_MISSING_ONLY = 0x00000001;       // report only files that do not exist
constexpr DWORD FILE_ENUM_CHECK_AWORK1 = 0x00000800;       // skip objects whose A_WORK1 is set, setting it on the others
constexpr DWORD FILE_ENUM_ACCESSOR_INTERFACE = 0x00004000; // the callback is an IEnumAuxAssetsCallback: declare accessors
// What a full scene enumeration passes (Interface::EnumAuxFiles adds
// FILE_ENUM_CHECK_AWORK1 itself, so that shared objects report once).
constexpr DWORD FILE_ENUM_ALL = 0x00000000;

class AssetEnumCallback {
public:
  virtual ~AssetEnumCallback() = default;
  virtual void RecordAsset(const MaxSDK::AssetManagement::AssetUser& asset) = 0;
};

// The callback of an enumeration by accessors.
class IEnumAuxAssetsCallback : public AssetEnumCallback {
public:
  // The accessor lives only for this call: copy what is needed.
  virtual void DeclareAsset(MaxSDK::AssetManagement::IAssetAccessor& accessor) = 0;
};
