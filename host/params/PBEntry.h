// One entry of a parameter block 2's parameter.
#pragma once

#include "PBBitmap.h"

#include <memory>

// The values of the wider types (point2, point4 and colour with alpha,
// matrix3, bitmap) and the text. Few parameters have them, so an entry keeps
// them apart and made only once one is written: the entries of a block then
// stay small and side by side.
struct PBWideValue {
  Point2 p2;
  Point4 p4;
  Matrix3 m;
  MSTR s;
  // Shared between the block and its undo records, never changed in place.
  std::shared_ptr<const PBBitmap> bm;
};

// The plain value (the member the type uses) and the reference slot's
// target, a controller or a reference-target value.
struct PBEntry {
  float f = 0.0f;
  int i = 0;
  Point3 p;
  ReferenceTarget* ref = nullptr;

  PBEntry() = default;
  // An entry holding these numbers alone.
  PBEntry(float fv, int iv, const Point3& pv) : f(fv), i(iv), p(pv) {}
  PBEntry(const PBEntry& other)
      : f(other.f), i(other.i), p(other.p), ref(other.ref), wide_(CopyOf(other.wide_)) {}
  PBEntry& operator=(const PBEntry& other) {
    if (this == &other) return *this;
    f = other.f;
    i = other.i;
    p = other.p;
    ref = other.ref;
    wide_ = CopyOf(other.wide_);
    return *this;
  }
  PBEntry(PBEntry&&) noexcept = default;
  PBEntry& operator=(PBEntry&&) noexcept = default;

  // The wider values: their defaults until one is written.
  const PBWideValue& Wide() const {
    static const PBWideValue defaults;
    return wide_ ? *wide_ : defaults;
  }
  // The wider values for writing, made from the defaults on first use.
  PBWideValue& WritableWide() {
    if (!wide_) wide_ = std::make_unique<PBWideValue>();
    return *wide_;
  }
  // Whether the wider values were made (they then are freed with the entry).
  bool HasWide() const { return wide_ != nullptr; }
  // The text: empty until one is written.
  const MSTR& Text() const { return Wide().s; }
  // An empty text on an entry without wider values needs none made.
  void SetText(const MSTR& text) {
    if (wide_ || !text.isNull()) WritableWide().s = text;
  }
  // Takes other's wider values.
  void CopyWideFrom(const PBEntry& other) {
    if (this != &other) wide_ = CopyOf(other.wide_);
  }

private:
  static std::unique_ptr<PBWideValue> CopyOf(const std::unique_ptr<PBWideValue>& w) {
    return w ? std::make_unique<PBWideValue>(*w) : nullptr;
  }

  std::unique_ptr<PBWideValue> wide_;
};
