/*
 * Turns an icon handle into a premultiplied image by copying its bitmaps out as plain pixels and
 * merging them. The colour pixels and the mask rows are read first, then the whole picture is
 * searched for alpha, and only then are mask and opacity applied, since the opacity step depends
 * on that search. A failed read ends in a null image.
 */
#include "ui/IconHandleImage.h"

#include <vector>

namespace {

// The bitmaps GetIconInfo copied out and the screen's device context, all
// given back however the reading ends.
struct IconBitmaps {
  ICONINFO info{};
  HDC dc = nullptr;

  ~IconBitmaps() {
    if (dc) ReleaseDC(nullptr, dc);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
  }
};

// The negative height asks GetDIBits for the top row first, the order in which QImage stores its
// scan lines.
BITMAPINFOHEADER TopDownHeader(int width, int height, WORD bitsPerPixel) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = width;
  header.biHeight = -height;
  header.biPlanes = 1;
  header.biBitCount = bitsPerPixel;
  header.biCompression = BI_RGB;
  return header;
}

// A 1-bit read writes a two-colour table after the header.
struct MonochromeInfo {
  BITMAPINFO info;
  RGBQUAD secondColour;
};

// Rows of 32-bit pixels need no padding, so GetDIBits can write straight into the image's buffer.
// Fewer rows copied than asked for counts as failure.
bool ReadColour(HDC dc, HBITMAP bitmap, QImage& image) {
  BITMAPINFO info{};
  info.bmiHeader = TopDownHeader(image.width(), image.height(), 32);
  return GetDIBits(dc, bitmap, 0, image.height(), image.bits(), &info, DIB_RGB_COLORS) == image.height();
}

// Rows of ((width + 31) / 32) * 4 bytes, top-down; a set bit is transparent.
bool ReadMask(HDC dc, HBITMAP bitmap, int width, int height, std::vector<uchar>& rows) {
  MonochromeInfo info{};
  info.info.bmiHeader = TopDownHeader(width, height, 1);
  rows.assign(static_cast<size_t>((width + 31) / 32) * 4 * height, 0);
  return GetDIBits(dc, bitmap, 0, height, rows.data(), &info.info, DIB_RGB_COLORS) == height;
}

// The leftmost pixel is the high bit of its byte. At width 32 the stride is 4, so x = 10, y = 2
// reads byte 9, bit 5.
bool MaskBitSet(const std::vector<uchar>& rows, int width, int x, int y) {
  const size_t stride = static_cast<size_t>((width + 31) / 32) * 4;
  return (rows[y * stride + x / 8] >> (7 - x % 8)) & 1;
}

} // namespace

QImage ImageFromIconHandle(HICON icon) {
  IconBitmaps bitmaps;
  if (!GetIconInfo(icon, &bitmaps.info)) return QImage();
  const bool hasColour = bitmaps.info.hbmColor != nullptr;
  const bool hasMask = bitmaps.info.hbmMask != nullptr;
  const HBITMAP pixels = hasColour ? bitmaps.info.hbmColor : bitmaps.info.hbmMask;
  BITMAP description{};
  if (!pixels || !GetObjectW(pixels, sizeof description, &description)) return QImage();
  const int width = description.bmWidth;
  // Without a colour bitmap the mask holds two stacked halves: 32 by 64 gives a 32 by 32 image.
  const int height = hasColour ? description.bmHeight : description.bmHeight / 2;
  // An unreadable screen or bitmap would leave the image's memory as it was
  // allocated: answer no image rather than that.
  QImage image(width, height, QImage::Format_ARGB32);
  if (image.isNull()) return QImage();
  bitmaps.dc = GetDC(nullptr);
  if (!bitmaps.dc || !ReadColour(bitmaps.dc, pixels, image)) return QImage();
  std::vector<uchar> mask;
  if (hasMask && !ReadMask(bitmaps.dc, bitmaps.info.hbmMask, width, height, mask)) return QImage();

  // A single non-zero alpha settles it for the whole icon. With none, the alpha is filled in
  // below, or the icon would come out fully transparent.
  bool carriesAlpha = false;
  for (int y = 0; hasColour && !carriesAlpha && y < height; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < width && !carriesAlpha; ++x) carriesAlpha = qAlpha(row[x]) != 0;
  }
  for (int y = 0; y < height; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      if (hasMask && MaskBitSet(mask, width, x, y)) {
        row[x] = 0;
      } else if (!carriesAlpha) {
        row[x] |= 0xFF000000u;
      }
    }
  }
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
