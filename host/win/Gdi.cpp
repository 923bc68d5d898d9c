/*
 * Models icons, bitmaps and device contexts in memory, as entries of one process-wide Model.
 * CreateIconFromPicture packs a picture into an icon's bitmaps; GetIconInfo copies them out as
 * bitmaps of their own, which GetObjectW describes, GetDIBits reads through a live device context
 * and DeleteObject removes. The three kinds draw their ids from one rising counter, so a deleted
 * handle is not given out again soon and finds nothing. The model takes no lock, so callers must
 * not use it from several threads at once.
 */
#include "Gdi.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace {

// Rows top-down, each padded to 4 bytes.
struct Bitmap {
  LONG width = 0;
  LONG height = 0;
  WORD bitsPerPixel = 0;
  std::vector<BYTE> bits;

  // Rounds a row up to whole 32-bit words: 33 one-bit pixels take (33 + 31) / 32 * 4 = 8 bytes, 32
  // take 4.
  static LONG Stride(LONG width, WORD bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }
  LONG Stride() const { return Stride(width, bitsPerPixel); }

  // The pixel as 0x00RRGGBB (alpha kept for 32 bits), 1 bit giving white or black.
  DWORD Pixel(LONG x, LONG y) const {
    const BYTE* row = bits.data() + static_cast<size_t>(y) * Stride();
    // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 shifted right by 5.
    if (bitsPerPixel == 1) return (row[x / 8] >> (7 - x % 8)) & 1 ? 0x00FFFFFFu : 0u;
    DWORD pixel;
    std::memcpy(&pixel, row + x * 4, 4);
    return pixel;
  }
};

struct Icon {
  std::optional<Bitmap> colour;
  Bitmap mask;
};

struct Model {
  UINT_PTR nextId = 0x1000;
  std::unordered_map<UINT_PTR, Bitmap> bitmaps;
  std::unordered_set<UINT_PTR> dcs;
  std::unordered_map<UINT_PTR, Icon> icons;
  int quota = -1;

  bool HasRoomFor(int objects) const {
    // Icons do not count. With a quota of 3 and two objects alive, one more fits, but the pair a
    // colour icon needs does not.
    return quota < 0 || static_cast<int>(bitmaps.size() + dcs.size()) + objects <= quota;
  }
};

Model& TheModel() {
  static Model model;
  return model;
}

UINT_PTR Id(const void* handle) { return reinterpret_cast<UINT_PTR>(handle); }

// Does not look at the quota: the caller must have asked HasRoomFor for all the bitmaps it is
// about to add.
HBITMAP AddBitmap(Model& model, Bitmap bitmap) {
  const UINT_PTR id = model.nextId++;
  model.bitmaps.emplace(id, std::move(bitmap));
  return reinterpret_cast<HBITMAP>(id);
}

const Bitmap* FindBitmap(const void* handle) {
  Model& model = TheModel();
  const auto it = model.bitmaps.find(Id(handle));
  return it == model.bitmaps.end() ? nullptr : &it->second;
}

// Sets bits but does not clear them, so the buffer must start zeroed. The bit order must match the
// one Pixel reads.
void SetBit(std::vector<BYTE>& bits, size_t rowStart, LONG x, bool set) {
  if (set) bits[rowStart + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
}

} // namespace

BOOL GetIconInfo(HICON icon, ICONINFO* info) {
  Model& model = TheModel();
  const auto it = model.icons.find(Id(icon));
  if (it == model.icons.end() || !info) return FALSE;
  const Icon& found = it->second;
  // Asked for both copies before either is made, so a refusal leaves no lone mask behind.
  if (!model.HasRoomFor(found.colour ? 2 : 1)) return FALSE;
  // A monochrome mask stacks two halves, so a 32 x 64 mask belongs to an icon 32 high and its
  // hotspot is 16, 16.
  const LONG height = found.colour ? found.mask.height : found.mask.height / 2;
  *info = ICONINFO{TRUE, static_cast<DWORD>(found.mask.width / 2), static_cast<DWORD>(height / 2), nullptr, nullptr};
  info->hbmMask = AddBitmap(model, found.mask);
  if (found.colour) info->hbmColor = AddBitmap(model, *found.colour);
  return TRUE;
}

int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
  const Bitmap* bitmap = FindBitmap(object);
  if (!bitmap || !buffer || size < static_cast<int>(sizeof(BITMAP))) return 0;
  const BITMAP description{0, bitmap->width, bitmap->height, bitmap->Stride(), 1, bitmap->bitsPerPixel, nullptr};
  std::memcpy(buffer, &description, sizeof description);
  return sizeof description;
}

HDC GetDC(HWND) {
  Model& model = TheModel();
  if (!model.HasRoomFor(1)) return nullptr;
  const UINT_PTR id = model.nextId++;
  model.dcs.insert(id);
  return reinterpret_cast<HDC>(id);
}

int ReleaseDC(HWND, HDC dc) { return TheModel().dcs.erase(Id(dc)) ? 1 : 0; }

int GetDIBits(HDC dc, HBITMAP handle, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage) {
  const Bitmap* bitmap = FindBitmap(handle);
  if (!TheModel().dcs.count(Id(dc)) || !bitmap || !bits || !info || usage != DIB_RGB_COLORS) return 0;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  const LONG height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 || header.biCompression != BI_RGB ||
      (header.biBitCount != 1 && header.biBitCount != 32) || header.biWidth != bitmap->width || height == 0 ||
      height > bitmap->height || start >= static_cast<UINT>(height)) {
    return 0;
  }
  const UINT count = std::min<UINT>(lines, static_cast<UINT>(height) - start);
  const LONG stride = Bitmap::Stride(header.biWidth, header.biBitCount);
  // Starts at zero because SetBit cannot clear, and so that the padding of a row comes out as 0.
  std::vector<BYTE> out(static_cast<size_t>(stride) * count, 0);
  for (UINT line = 0; line < count; ++line) {
    const UINT scan = start + line;
    const LONG y = header.biHeight < 0 ? static_cast<LONG>(scan) : height - 1 - static_cast<LONG>(scan);
    const size_t rowStart = static_cast<size_t>(line) * stride;
    for (LONG x = 0; x < bitmap->width; ++x) {
      const DWORD pixel = bitmap->Pixel(x, y);
      if (header.biBitCount == 32) {
        std::memcpy(out.data() + rowStart + x * 4, &pixel, 4);
      } else {
        // Alpha is masked off first; a colour even slightly off white gives a clear bit.
        SetBit(out, rowStart, x, (pixel & 0x00FFFFFFu) == 0x00FFFFFFu);
      }
    }
  }
  std::memcpy(bits, out.data(), out.size());
  if (header.biBitCount == 1) {
    const RGBQUAD table[2] = {{0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0}};
    // Placed by biSize rather than the struct's size, so the table follows a longer header instead
    // of overwriting it.
    std::memcpy(reinterpret_cast<BYTE*>(info) + header.biSize, table, sizeof table);
  }
  return static_cast<int>(count);
}

BOOL DeleteObject(HGDIOBJ object) { return TheModel().bitmaps.erase(Id(object)) ? TRUE : FALSE; }

BOOL DestroyIcon(HICON icon) { return TheModel().icons.erase(Id(icon)) ? TRUE : FALSE; }

HICON CreateIconFromPicture(const IconPicture& picture) {
  const LONG w = picture.width, h = picture.height;
  const size_t pixels = static_cast<size_t>(w) * h;
  if (w <= 0 || h <= 0 || picture.mask.size() != pixels || (!picture.colour.empty() && picture.colour.size() != pixels)) {
    return nullptr;
  }
  Icon icon;
  const bool monochrome = picture.colour.empty();
  // A monochrome 16 x 16 picture gets a 16 x 32 mask; the loop below fills the upper 16 rows and
  // the lower ones stay zero.
  icon.mask = Bitmap{w, monochrome ? 2 * h : h, 1, {}};
  icon.mask.bits.assign(static_cast<size_t>(icon.mask.Stride()) * icon.mask.height, 0);
  for (LONG y = 0; y < h; ++y) {
    for (LONG x = 0; x < w; ++x) SetBit(icon.mask.bits, static_cast<size_t>(y) * icon.mask.Stride(), x, picture.mask[y * w + x]);
  }
  if (!monochrome) {
    icon.colour = Bitmap{w, h, 32, {}};
    icon.colour->bits.resize(pixels * 4);
    // One copy serves for all rows because 32-bit rows have no padding: Stride is exactly w * 4.
    std::memcpy(icon.colour->bits.data(), picture.colour.data(), pixels * 4);
  }
  Model& model = TheModel();
  const UINT_PTR id = model.nextId++;
  model.icons.emplace(id, std::move(icon));
  return reinterpret_cast<HICON>(id);
}

int GetLiveIconCount() { return static_cast<int>(TheModel().icons.size()); }
int GetLiveBitmapCount() { return static_cast<int>(TheModel().bitmaps.size()); }
int GetLiveDcCount() { return static_cast<int>(TheModel().dcs.size()); }

void SetGdiObjectQuota(int quota) { TheModel().quota = quota; }
