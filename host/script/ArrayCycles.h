// Frees script arrays that only hold one another.
//
// Arrays are shared by counting their holders, so an array that holds itself,
// directly or through other arrays (`append a a`), would outlive every
// variable that named it. Each array is registered when it is made; a
// collection finds the arrays that something outside the registered arrays
// still holds (a variable, a scope, a value the host keeps), keeps whatever
// those reach, and empties the rest, which breaks their cycles and frees them.
#pragma once

#include "ScriptValue.h"

#include <cstddef>
#include <memory>

namespace ScriptArrays {

// Makes a registered array of items.
std::shared_ptr<ScriptValue::ArrayData> Make(ScriptValue::ArrayData items);

// Frees every array no outside holder reaches. Answers how many it freed.
// Safe at any moment: an array something still holds is never touched.
std::size_t CollectCycles();

} // namespace ScriptArrays
