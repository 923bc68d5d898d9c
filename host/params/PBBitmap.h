// The bitmap value of a parameter block's bitmap parameter: a BitmapInfo (the
// image's file name and size) that a block, and anyone who keeps a copy,
// owns by value. The stand-in loads no pixels.
#pragma once

#include "core/HostTypes.h"
#include "core/WStr.h"
#include "io/ILoad.h"
#include "io/ISave.h"

class BitmapInfo {
public:
  BitmapInfo() = default;
  explicit BitmapInfo(const MCHAR* name, int width = 0, int height = 0)
      : name_(name ? name : L""), width_(width), height_(height) {}

  const MCHAR* Name() const { return name_.data(); }
  void SetName(const MCHAR* name) { name_ = WStr(name ? name : L""); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool operator==(const BitmapInfo& o) const {
    return name_ == o.name_ && width_ == o.width_ && height_ == o.height_;
  }

  // Chunk 0x0001 the file name; chunk 0x0002 int32 width, int32 height.
  // Load takes them in any order and skips other ids; IO_END is success.
  IOResult Save(ISave* isave) const;
  IOResult Load(ILoad* iload);

private:
  WStr name_;
  int width_ = 0;
  int height_ = 0;
};

class PBBitmap {
public:
  explicit PBBitmap(const BitmapInfo& info) : bi(info) {}
  // A new copy the caller owns.
  PBBitmap* Clone() const { return new PBBitmap(bi); }

  BitmapInfo bi;
};
