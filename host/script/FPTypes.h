// Codes of function publishing: parameter and result types, function ids,
// dispatch answers and descriptor flags. Published interfaces describe their
// functions with these codes; the script engine converts values by them.
#pragma once

#include "core/HostTypes.h"

using ParamType2 = int;
using FunctionID = short;
using PropertyID = short;
using StringResID = int;
using FPStatus = int;

// Value types. A table type is the element type with TYPE_TAB added.
constexpr ParamType2 TYPE_FLOAT = 0;
constexpr ParamType2 TYPE_INT = 1;
constexpr ParamType2 TYPE_RGBA = 2;
constexpr ParamType2 TYPE_POINT3 = 3;
constexpr ParamType2 TYPE_BOOL = 4;
constexpr ParamType2 TYPE_STRING = 8;
constexpr ParamType2 TYPE_INODE = 17;
constexpr ParamType2 TYPE_REFTARG = 18;
// A position in a list: zero-based in C++, one-based in scripts.
constexpr ParamType2 TYPE_INDEX = 19;
constexpr ParamType2 TYPE_VOID = 46;
// Strings as the host's own string class, and names (a string's text).
constexpr ParamType2 TYPE_TSTR = 57;
constexpr ParamType2 TYPE_NAME = 61;
constexpr ParamType2 TYPE_BITARRAY = 51;
constexpr ParamType2 TYPE_INTERFACE = 59;
constexpr ParamType2 TYPE_TAB = 0x800;
constexpr ParamType2 TYPE_INT_TAB = TYPE_TAB | TYPE_INT;
constexpr ParamType2 TYPE_INODE_TAB = TYPE_TAB | TYPE_INODE;
constexpr ParamType2 TYPE_REFTARG_TAB = TYPE_TAB | TYPE_REFTARG;
constexpr ParamType2 TYPE_INDEX_TAB = TYPE_TAB | TYPE_INDEX;
// By-value forms: the value owns a copy. A by-value type is the plain type
// with TYPE_BY_VAL added.
constexpr ParamType2 TYPE_BY_VAL = 0x2000;
constexpr ParamType2 TYPE_MATRIX3_BV = TYPE_BY_VAL | 20;
constexpr ParamType2 TYPE_TSTR_BV = TYPE_BY_VAL | TYPE_TSTR;
constexpr ParamType2 TYPE_COLOR_BV = TYPE_BY_VAL | 62;
constexpr ParamType2 TYPE_INODE_TAB_BV = TYPE_BY_VAL | TYPE_INODE_TAB;
// By-reference forms: the value points at the caller's variable, which the
// function fills. A by-reference type is the plain type with TYPE_BY_REF
// added.
constexpr ParamType2 TYPE_BY_REF = 0x1000;
constexpr ParamType2 TYPE_INT_BR = TYPE_BY_REF | TYPE_INT;
constexpr ParamType2 TYPE_BOOL_BR = TYPE_BY_REF | TYPE_BOOL;
constexpr ParamType2 TYPE_INDEX_BR = TYPE_BY_REF | TYPE_INDEX;

// Dispatch answers.
constexpr FPStatus FPS_FAIL = 0;
constexpr FPStatus FPS_OK = 1;
constexpr FPStatus FPS_NO_SUCH_FUNCTION = -1;

// A property without a setter (read-only) names this as its setter id.
constexpr FunctionID FP_NO_FUNCTION = -1;

// Descriptor flags.
constexpr ULONG FP_ACTIONS = 0x1;
constexpr ULONG FP_MIXIN = 0x2;
// A core interface: found by id and by name, reachable from scripts by name.
constexpr ULONG FP_CORE = 0x4;
