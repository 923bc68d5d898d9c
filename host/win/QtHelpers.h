// The host's Qt bridge: its multi-resolution icon resources, handed out as
// icon handles. The host holds none of its own; a host program or a test
// registers them by name.
#pragma once

#include "Gdi.h"

#include <string>
#include <vector>

namespace QtHelpers {

// New icon handles, one per size of the icon registered under name, in an
// array the caller releases with delete[] after destroying each handle
// (DestroyIcon). Null, with count 0, for a name nobody registered.
HICON* CreateHIconsFromMultiResIcon(const wchar_t* name, int& count);

} // namespace QtHelpers

// Makes sizes the icon named name from now on (no sizes: removes it).
void RegisterMultiResIcon(const std::wstring& name, std::vector<IconPicture> sizes);
