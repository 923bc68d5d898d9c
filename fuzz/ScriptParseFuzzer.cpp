// Fuzz target: the script parser, on any text (the input as UTF-8, as
// kvhost reads a script file). A script it cannot read is a syntax error
// naming a line, never a crash; nothing runs.
#include "core/WStr.h"
#include "script/ScriptError.h"
#include "script/ScriptParser.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const WStr text = WStr::FromUTF8(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    ParseScript(text.str());
  } catch (const ScriptError&) {
  }
  return 0;
}
