// The host's user-interface colours by number, as red, green and blue in
// 0..1. Scripts and tests may change them (SetUIColor); an unknown number
// answers black.
#pragma once

#include "core/Point3.h"

Point3 GetUIColor(int which);
void SetUIColor(int which, const Point3& color);
