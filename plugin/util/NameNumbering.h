// Making names unique by numbering, and taking a reference's name prefix off
// a name. Comparisons are exact and case-sensitive.
#pragma once

#include "core/WStr.h"
#include "scene/Interface.h"

#include <string_view>

// Advances the run of decimal digits at the end of name by one, padded with
// "0" on the left to at least max(3, its length) digits; appends "001" when
// the name does not end in a digit. The digits are counted up as text, so a
// run of any length (a date and time in a name) advances without overflow:
// Box -> Box001, Box9 -> Box010, Box0099 -> Box0100, Box999 -> Box1000.
void IncrementNameNumber(WStr& name);
// name without the run of digits at its end: every name IncrementNameNumber
// reaches from a name keeps that name's stem.
std::wstring_view NameStem(std::wstring_view name);

// name when none of the helper nodes carries it; otherwise the first name
// that IncrementNameNumber reaches from it that none carries. Gives up after
// 10,000,000 advances and answers the last name tried.
WStr MakeUniqueHelperName(const WStr& name, const INodeTab& helpers);

// Takes prefix and "_" off the front of name when name starts with them and
// answers false. Answers true, leaving name alone, when name does not start
// with them; false for an empty prefix (name untouched). The answer means:
// the name lacks the prefix.
bool StripNamePrefix(const WStr& prefix, WStr& name);
