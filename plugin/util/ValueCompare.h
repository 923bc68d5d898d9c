// Exact comparisons of values that records store and compare with the scene
// to tell whether the user changed them.
#pragma once

#include "core/Matrix3.h"
#include "core/Tab.h"

// All twelve values equal as floats, exactly; a NaN makes them unequal. The
// flags word is not compared.
bool EqualMatrices(const Matrix3& a, const Matrix3& b);
// Same count and equal entries in order; two empty tables are equal.
bool EqualIntTabs(const Tab<int>& a, const Tab<int>& b);
