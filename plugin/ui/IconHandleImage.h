// Icon handles as Qt images, for the Qt builds that have no conversion of
// their own.
#pragma once

#include "win/Gdi.h"

#include <QImage>

// The icon's pixels in format ARGB32_Premultiplied: its colour bitmap with
// the alpha it carries, else opaque, transparent wherever the mask is set; a
// monochrome icon is black where opaque, half its mask's height. Null when
// the handle, its bitmaps or the screen cannot be read. The handle stays the
// caller's.
QImage ImageFromIconHandle(HICON icon);
