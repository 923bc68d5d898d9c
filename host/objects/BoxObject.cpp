#include "BoxObject.h"

#include "io/ILoad.h"
#include "io/ISave.h"
#include "plugins/ClassDirectory.h"

#include <bit>

namespace {

static_assert(std::endian::native == std::endian::little, "values are written as they lie in memory");

constexpr USHORT kSizeChunk = 0x0100; // three floats: width, length, height

class BoxObjectClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  void* Create(BOOL /*loading*/) override { return new BoxObject(); }
  const MCHAR* ClassName() override { return L"Box"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
  Class_ID ClassID() override { return BOX_OBJECT_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

[[maybe_unused]] const bool kRegistered = [] {
  static BoxObjectClassDesc desc;
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&desc, whyNot);
}();

} // namespace

void BoxObject::GetClassName(MSTR& s, bool /*localized*/) { s = L"Box"; }

void BoxObject::SetSize(const Point3& size) {
  if (size == size_) return;
  size_ = size;
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

RefResult BoxObject::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) {
  return REF_SUCCEED;
}

ReferenceTarget* BoxObject::Clone(RemapDir& remap) {
  auto* copy = new BoxObject(size_);
  BaseClone(this, copy, remap);
  return copy;
}

IOResult BoxObject::Save(ISave* isave) {
  isave->BeginChunk(kSizeChunk);
  const float values[3] = {size_.x, size_.y, size_.z};
  ULONG nb = 0;
  const IOResult res = isave->Write(values, sizeof values, &nb);
  isave->EndChunk();
  return res;
}

IOResult BoxObject::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kSizeChunk) {
      float values[3];
      ULONG nb = 0;
      res = iload->Read(values, sizeof values, &nb);
      if (res != IO_OK) return res;
      size_ = Point3(values[0], values[1], values[2]);
    }
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}
