// Small text utilities on the names of scene objects and records.
#pragma once

#include "core/WStr.h"

// The text up to, not including, its first ":"; the whole text when it has
// none. Sub-animatable names of materials and maps carry a ": <detail>" tail
// that must not take part in path matching.
WStr GetNameBeforeColon(const WStr& text);
