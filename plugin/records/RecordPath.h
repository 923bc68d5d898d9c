// The two parallel lists that address an animatable below a record's root
// animatable: one sub-animatable name and one path-child number per level,
// outermost first. The names decide where a path leads; a number is only the
// first place to look. Both lists are plain values: whoever holds one owns it.
#pragma once

#include "core/Tab.h"
#include "core/WStr.h"

#include <span>

using PathNames = Tab<WStr>;
using PathNumbers = Tab<int>;
// Names read where they are, for a path whose names are kept elsewhere than
// in a PathNames (the record-making walk keeps a block per depth).
using PathNamesView = std::span<const WStr>;

inline PathNamesView ViewOf(const PathNames& names) { return PathNamesView(names.begin(), names.end()); }
