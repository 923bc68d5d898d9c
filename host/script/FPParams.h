// FPParams: the argument list of one published function call, positional
// arguments first, then every keyword argument in the order the function
// declares them (defaults filled in by the caller). Reading an argument that
// is not there throws MaxSDK::OutOfRangeException with the host's text
// "Argument index out of bounds, passed into a MaxSDK::Array::at()".
#pragma once

#include "FPValue.h"

class FPParams {
public:
  FPParams() = default;
  FPParams(std::initializer_list<FPValue> values) : params(values) {}

  int Count() const { return static_cast<int>(params.length()); }

  MaxSDK::Array<FPValue> params;
};
