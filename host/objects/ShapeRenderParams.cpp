/*
 * Holds four rendering values, announces changes to them and stores them in the scene file. The
 * setters compare first and go through Changed only when a value really differs, while Clone and
 * Load write the fields directly and so send nothing. Save gives each value a chunk of its own,
 * and Load accepts those chunks in whatever order they come, leaving a field at its default when
 * its chunk is absent.
 */
#include "ShapeRenderParams.h"

#include "io/ILoad.h"
#include "io/ISave.h"
#include "plugins/ClassDirectory.h"

#include <bit>
#include <cstdint>

namespace {

static_assert(std::endian::native == std::endian::little, "values are written as they lie in memory");

constexpr USHORT kRenderableChunk = 0x0100; // int32
constexpr USHORT kThicknessChunk = 0x0110;  // float
constexpr USHORT kSidesChunk = 0x0120;      // int32
constexpr USHORT kGenUVWChunk = 0x0130;     // int32

class ShapeRenderParamsClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 0; }
  void* Create(BOOL /*loading*/) override { return new ShapeRenderParams(); }
  const MCHAR* ClassName() override { return L"ShapeRenderParams"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return SHAPE_RENDER_PARAMS_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

[[maybe_unused]] const bool kRegistered = [] {
  // Static, because the directory is given its address and the lambda returns at once.
  static ShapeRenderParamsClassDesc desc;
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&desc, whyNot);
}();

template <class T>
IOResult WriteChunk(ISave* isave, USHORT id, const T& value) {
  isave->BeginChunk(id);
  ULONG nb = 0;
  const IOResult res = isave->Write(&value, sizeof value, &nb);
  // Runs after a failed write too, so that chunk begins and ends stay paired.
  isave->EndChunk();
  return res;
}

} // namespace

void ShapeRenderParams::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"ShapeRenderParams"); }

void ShapeRenderParams::SetRenderable(BOOL on) {
  // Compares truth values, not numbers: with renderable_ at TRUE, passing 5 is no change and sends
  // no message.
  if (!on == !renderable_) return;
  renderable_ = on ? TRUE : FALSE;
  Changed();
}

void ShapeRenderParams::SetThickness(float thickness) {
  if (thickness == thickness_) return;
  thickness_ = thickness;
  Changed();
}

void ShapeRenderParams::SetSides(int sides) {
  if (sides == sides_) return;
  sides_ = sides;
  Changed();
}

void ShapeRenderParams::SetGenUVW(BOOL on) {
  if (!on == !genUVW_) return;
  genUVW_ = on ? TRUE : FALSE;
  Changed();
}

void ShapeRenderParams::Changed() { NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE); }

RefResult ShapeRenderParams::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) {
  return REF_SUCCEED;
}

ReferenceTarget* ShapeRenderParams::Clone(RemapDir& remap) {
  auto* copy = new ShapeRenderParams();
  copy->renderable_ = renderable_;
  copy->thickness_ = thickness_;
  copy->sides_ = sides_;
  copy->genUVW_ = genUVW_;
  BaseClone(this, copy, remap);
  return copy;
}

IOResult ShapeRenderParams::Save(ISave* isave) {
  // Copied into 32-bit integers so that the width in the file is fixed.
  const std::int32_t renderable = renderable_, sides = sides_, genUVW = genUVW_;
  // The braced list is built before the loop body runs, so all four chunks are attempted even if
  // an early one fails; the first failure in list order is what gets returned.
  for (IOResult res : {WriteChunk(isave, kRenderableChunk, renderable), WriteChunk(isave, kThicknessChunk, thickness_),
                       WriteChunk(isave, kSidesChunk, sides), WriteChunk(isave, kGenUVWChunk, genUVW)})
    if (res != IO_OK) return res;
  return IO_OK;
}

IOResult ShapeRenderParams::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    ULONG nb = 0;
    std::int32_t word = 0;
    switch (iload->CurChunkID()) {
    case kRenderableChunk:
      res = iload->Read(&word, sizeof word, &nb);
      renderable_ = word ? TRUE : FALSE;
      break;
    case kThicknessChunk:
      res = iload->Read(&thickness_, sizeof thickness_, &nb);
      break;
    case kSidesChunk:
      res = iload->Read(&word, sizeof word, &nb);
      sides_ = word;
      break;
    case kGenUVWChunk:
      res = iload->Read(&word, sizeof word, &nb);
      genUVW_ = word ? TRUE : FALSE;
      break;
    // An unknown chunk is left unread, and CloseChunk below moves past it.
    default:
      break;
    }
    if (res != IO_OK) return res;
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  // IO_END only means that no chunk is left, which is how a good load ends.
  return res == IO_END ? IO_OK : res;
}
