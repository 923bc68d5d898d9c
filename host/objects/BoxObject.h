// BoxObject: the host's simple geometric object, a box of given width,
// length and height. It is what tests and example scenes put in nodes when
// they need ordinary geometry; scene files save its size in chunk 0x0100.
#pragma once

#include "GeomObject.h"
#include "core/Point3.h"

constexpr Class_ID BOX_OBJECT_CLASS_ID{0x48535402, 0x00000001};

class BoxObject : public GeomObject {
public:
  explicit BoxObject(const Point3& size = Point3(10.0f, 10.0f, 10.0f)) : size_(size) {}

  Class_ID ClassID() override { return BOX_OBJECT_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;

  // Width, length and height.
  const Point3& GetSize() const { return size_; }
  // Tells the dependents (REFMSG_CHANGE) when the size changes.
  void SetSize(const Point3& size);

  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Box"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }

  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                             RefMessage message, BOOL propagate) override;
  ReferenceTarget* Clone(RemapDir& remap) override;

  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

private:
  Point3 size_;
};
