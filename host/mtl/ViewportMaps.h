// The part id of the message a material's dependents hear when the map shown
// in its viewport changes (Interface::ActivateTexture, DeActivateTexture).
#pragma once

#include "refs/RefTypes.h"

constexpr PartID kViewportMapPart = 0x40;
