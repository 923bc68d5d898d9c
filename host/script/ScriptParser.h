// Builds the syntax tree of a script from its tokens. Line breaks end an
// expression where it is complete and end the arguments of a call; inside
// ( ... ) they separate expressions like ";". Internal to the script engine.
#pragma once

#include "ScriptAst.h"

#include <string_view>

// Throws a syntax ScriptError naming the line where the script stops making
// sense.
std::shared_ptr<ScriptProgram> ParseScript(std::wstring_view text);
