/*
 * Implements a transform controller around one constant matrix: evaluation hands it out or
 * multiplies it in, cloning passes it to a new instance, and saving and loading move it through a
 * fixed 52-byte image. Encode and Decode must agree on that image, since scene files hold it.
 */
#include "EmptyController.h"

#include "entry/Resources.h"
#include "io/ILoad.h"
#include "io/ISave.h"

#include <array>
#include <bit>
#include <cstdint>
#include <new>

namespace {

using MatrixBytes = std::array<BYTE, EMPTY_CONTROLLER_MATRIX_BYTES>;

// Shifts instead of copying memory, so the byte order doesn't depend on the machine: 0x3F800000
// (1.0f) is stored as 00 00 80 3F.
void PutWord(BYTE* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(v >> (8 * i));
}

std::uint32_t GetWord(const BYTE* at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(at[i]) << (8 * i);
  return v;
}

// Element (r, c) starts at byte 4 * (3 * r + c): (1, 0) at 12, (3, 2) at 44. The flags word
// follows at 48 and fills the image to 52 bytes.
MatrixBytes Encode(const Matrix3& tm) {
  MatrixBytes bytes{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) PutWord(&bytes[4 * (3 * r + c)], std::bit_cast<std::uint32_t>(tm.m[r][c]));
  PutWord(&bytes[48], tm.flags);
  return bytes;
}

Matrix3 Decode(const MatrixBytes& bytes) {
  Matrix3 tm;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) tm.m[r][c] = std::bit_cast<float>(GetWord(&bytes[4 * (3 * r + c)]));
  tm.flags = GetWord(&bytes[48]);
  return tm;
}

} // namespace

void EmptyController::GetClassName(MSTR& s, bool /*localized*/) { s = L"EmptyController"; }

void EmptyController::GetValue(TimeValue /*t*/, void* val, Interval& /*valid*/, GetSetMethod method) {
  Matrix3* value = static_cast<Matrix3*>(val);
  // The fixed matrix stands on the left, so it applies before the parent's transform already in
  // *value.
  if (method == CTRL_RELATIVE) *value = tm_ * *value;
  else *value = tm_;
}

RefResult EmptyController::NotifyRefChanged(const Interval& /*changeInt*/, RefTargetHandle /*hTarget*/,
                                            PartID& /*partID*/, RefMessage /*message*/, BOOL /*propagate*/) {
  return REF_SUCCEED;
}

ReferenceTarget* EmptyController::Clone(RemapDir& /*remap*/) { return new (std::nothrow) EmptyController(tm_); }

IOResult EmptyController::Save(ISave* isave) {
  const MatrixBytes bytes = Encode(tm_);
  ULONG nb = 0;
  isave->BeginChunk(EMPTY_CONTROLLER_MATRIX_CHUNK);
  const IOResult res = isave->Write(bytes.data(), EMPTY_CONTROLLER_MATRIX_BYTES, &nb);
  // The chunk is closed even after a failed write, which keeps chunk nesting balanced; the caller
  // still gets the write's result.
  isave->EndChunk();
  return res;
}

IOResult EmptyController::Load(ILoad* iload) {
  const IOResult opened = iload->OpenChunk();
  if (opened != IO_OK) return opened;
  // Start from the current bytes so that a short chunk changes only what it holds.
  MatrixBytes bytes = Encode(tm_);
  ULONG nb = 0;
  const IOResult res = iload->Read(bytes.data(), EMPTY_CONTROLLER_MATRIX_BYTES, &nb);
  // Decoded whatever the read answered: if 16 bytes arrived, row 0 and element (1, 0) are new and
  // the rest keeps its values.
  tm_ = Decode(bytes);
  iload->CloseChunk();
  return res;
}

// The host takes what Create answers as an Animatable*.
void* EmptyControllerClassDesc::Create(BOOL /*loading*/) {
  return static_cast<Animatable*>(new (std::nothrow) EmptyController());
}

const MCHAR* EmptyControllerClassDesc::ClassName() { return GetString(IDS_CLASS_EMPTY_CONTROLLER); }

const MCHAR* EmptyControllerClassDesc::Category() { return GetString(IDS_CATEGORY); }

HINSTANCE EmptyControllerClassDesc::HInstance() { return GetModuleInstance(); }

namespace {
EmptyControllerClassDesc emptyControllerDesc;
} // namespace

ClassDesc2* GetEmptyControllerDesc() { return &emptyControllerDesc; }
