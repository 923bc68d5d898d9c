// Icon handles and the bitmaps behind them, as plug-ins read them: an icon is
// an optional 32-bit colour bitmap and a 1-bit mask bitmap (a set mask bit is
// transparent; a monochrome icon's mask is twice its height, the AND mask over
// the XOR mask). Handles are ids of this model; a stale handle finds nothing.
// Bitmaps and device contexts are GDI objects, counted against a quota that
// tests may lower, as the platform's per-process limit would.
#pragma once

#include "core/HostTypes.h"

#include <vector>

struct HICON__;
using HICON = HICON__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct HDC__;
using HDC = HDC__*;
using HGDIOBJ = void*;
using LPVOID = void*;

struct ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
};

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight; // negative: rows top-down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;

// Fills info with new copies of the icon's bitmaps (hbmColor null for a
// monochrome icon), which the caller deletes. FALSE for a stale handle or when
// the copies would pass the GDI quota (then nothing is left behind).
BOOL GetIconInfo(HICON icon, ICONINFO* info);
// A bitmap's description into buffer (at least sizeof(BITMAP) bytes; bmBits
// null): answers the bytes written, 0 for anything but a live bitmap.
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
// The screen's device context (any window gives the same kind); null past the
// GDI quota. ReleaseDC answers 1 when dc was live.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// Copies scan lines start .. start + lines - 1 of the DIB that info describes
// (1 or 32 bits per pixel, BI_RGB, one plane, the bitmap's width, at most its
// height: the bitmap's top rows) into bits, rows padded to 4 bytes, in the
// DIB's order (top-down for a negative height). 1 to 32 bits: a set bit is
// white 0x00FFFFFF, a clear one black; 32 to 1 bit: white pixels are set.
// A 1-bit read also writes its two-colour table (black, white) right after
// the header, so info needs room for two RGBQUADs. Answers the lines copied,
// 0 for a stale dc or bitmap, a null bits or a description it cannot serve.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage);
// FALSE for anything but a live bitmap.
BOOL DeleteObject(HGDIOBJ object);
// FALSE for a stale handle.
BOOL DestroyIcon(HICON icon);

// One size of an icon as a host resource holds it, rows top-down. colour
// holds width x height pixels 0xAARRGGBB, or nothing for a monochrome icon;
// mask holds width x height flags, true where the icon is transparent. A
// monochrome icon's XOR half is clear (black where opaque).
struct IconPicture {
  int width = 0;
  int height = 0;
  std::vector<DWORD> colour;
  std::vector<bool> mask;
};
// A new icon handle drawn from picture (the host's own resources use it);
// null when the picture's sizes disagree.
HICON CreateIconFromPicture(const IconPicture& picture);

// What is alive now: icons, bitmaps and device contexts (tests' reading).
int GetLiveIconCount();
int GetLiveBitmapCount();
int GetLiveDcCount();
// At most quota bitmaps and device contexts alive together; below 0 (the
// default) no limit. Objects already alive stay.
void SetGdiObjectQuota(int quota);
