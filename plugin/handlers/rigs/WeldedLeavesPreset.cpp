/*
 * Writes each path as its own nested block, even when paths share leading branches, and joins the
 * blocks without a separator.
 */
#include "handlers/rigs/WeldedLeavesPreset.h"

namespace {

// Appends text to out as UTF-16LE code units (surrogate pairs above U+FFFF).
void AppendUtf16(std::vector<BYTE>& out, const wchar_t* text) {
  auto unit = [&out](unsigned u) {
    out.push_back(static_cast<BYTE>(u & 0xFF));
    out.push_back(static_cast<BYTE>((u >> 8) & 0xFF));
  };
  for (const wchar_t* c = text; *c; ++c) {
    const auto code = static_cast<unsigned long>(*c);
    // U+1F600 leaves 0xF600 after the subtraction and becomes D83D DE00; where wchar_t has 16
    // bits, existing surrogates pass through below unchanged.
    if (code > 0xFFFF && code <= 0x10FFFF) {
      unit(static_cast<unsigned>(0xD800 + ((code - 0x10000) >> 10)));
      unit(static_cast<unsigned>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      unit(static_cast<unsigned>(code & 0xFFFF));
    }
  }
}

} // namespace

std::vector<BYTE> WeldedLeavesPresetBytes(const BranchPaths& paths) {
  std::vector<BYTE> bytes;
  for (const BranchPath& path : paths) {
    for (const WStr& name : path) {
      AppendUtf16(bytes, L"Branch \"");
      AppendUtf16(bytes, name.data());
      AppendUtf16(bytes, L"\" { ");
    }
    AppendUtf16(bytes, L"Value \"WeldedLeaves\" 0 ");
    // One closing brace per name keeps the nesting balanced; an empty path yields the bare Value
    // entry.
    for (std::size_t i = 0; i < path.size(); ++i) AppendUtf16(bytes, L"} ");
  }
  return bytes;
}

