/*
 * Reads and edits INI files as lists of lines and keeps nothing between calls. ReadFile decodes
 * the file, SectionOf and EntryOf tell what a line is, and the public functions walk the lines
 * while noting whether they are inside the wanted section. SetValue changes or inserts an entry
 * and carries the other lines over, comments included; WriteLines then replaces the whole file, in
 * UTF-8 with plain newlines whatever the encoding read.
 */
#include "IniFile.h"

#include "HostPaths.h"
#include "core/WStr.h"

#include <cwctype>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Ignores case character by character, by the rules of the current C locale.
bool SameText(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  return true;
}

std::wstring Trim(std::wstring_view s) {
  const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r'; };
  std::size_t a = 0, b = s.size();
  while (a < b && blank(s[a])) ++a;
  while (b > a && blank(s[b - 1])) --b;
  return std::wstring(s.substr(a, b - a));
}

// The file's lines; none for a file that does not exist; nothing at all for
// one that exists but cannot be read (a write must then leave it alone
// rather than replace it by the one entry it knows).
std::optional<std::vector<std::wstring>> ReadFile(const std::wstring& path) {
  const fs::path native = ToNativePath(path);
  std::error_code ec;
  const fs::file_status status = fs::status(native, ec);
  // Tested before ec, because a missing file may set ec as well and must still count as an empty
  // list.
  if (status.type() == fs::file_type::not_found) return std::vector<std::wstring>{};
  if (ec || status.type() != fs::file_type::regular) return std::nullopt;
  std::ifstream in(native, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  // The iterators read the stream's buffer directly, so a read error can arrive as an exception;
  // it must not pass for a short file.
  try {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    return std::nullopt;
  }
  std::wstring text;
  // FF FE marks UTF-16 with the low byte first; an odd last byte is dropped.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const unsigned unit = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
      if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
        const unsigned low = static_cast<unsigned char>(bytes[i + 2]) | (static_cast<unsigned char>(bytes[i + 3]) << 8);
        if (low >= 0xDC00 && low < 0xE000) {
          // A surrogate pair becomes one wide character: D83D DE00 gives 0x10000 + (0x3D << 10) +
          // 0x200 = 0x1F600.
          text += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
          i += 2;
          continue;
        }
      }
      text += static_cast<wchar_t>(unit);
    }
  } else {
    // The mark must go, or a header on the first line would not begin with its bracket.
    const bool bom = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    text = WStr::FromUTF8(std::string_view(bytes).substr(bom ? 3 : 0)).str();
  }
  std::vector<std::wstring> lines;
  std::wstring line;
  for (wchar_t c : text) {
    if (c == L'\n') {
      if (!line.empty() && line.back() == L'\r') line.pop_back();
      lines.push_back(std::move(line));
      line.clear();
    } else {
      line += c;
    }
  }
  // A last line without a newline still counts, while a closing newline adds no empty line.
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// For the reading functions an unreadable file is the same as an empty one; SetValue calls
// ReadFile itself because it must tell them apart.
std::vector<std::wstring> ReadLines(const std::wstring& path) { return ReadFile(path).value_or(std::vector<std::wstring>{}); }

// The section name when the line is a section header.
std::optional<std::wstring> SectionOf(const std::wstring& line) {
  const std::wstring t = Trim(line);
  if (t.size() >= 2 && t.front() == L'[' && t.back() == L']') return Trim(std::wstring_view(t).substr(1, t.size() - 2));
  return std::nullopt;
}

// The key and value when the line is an entry (not a comment).
std::optional<std::pair<std::wstring, std::wstring>> EntryOf(const std::wstring& line) {
  const std::wstring t = Trim(line);
  if (t.empty() || t.front() == L';' || t.front() == L'#') return std::nullopt;
  // The first equals sign divides, so a value may hold more of them: "a = b=c" gives "a" and
  // "b=c".
  const std::size_t eq = t.find(L'=');
  if (eq == std::wstring::npos) return std::nullopt;
  return std::make_pair(Trim(std::wstring_view(t).substr(0, eq)), Trim(std::wstring_view(t).substr(eq + 1)));
}

bool WriteLines(const std::wstring& path, const std::vector<std::wstring>& lines) {
  const fs::path target = ToNativePath(path);
  std::error_code ec;
  // The result is not looked at here: if the folder is still missing, opening the temporary file
  // fails.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  std::string bytes;
  for (const auto& line : lines) bytes += WStr(line).ToUTF8() + "\n";
  // Written beside the target and renamed over it, so a reader sees the old file or the new one
  // whole, and a failed write leaves the old one. It must stay in the same folder, as a rename
  // cannot cross file systems; the process id keeps two processes' files apart.
  fs::path temp = target;
  temp += ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushed before the test, or an error on the last buffered bytes would show only on closing,
    // after the check.
    out.flush();
    if (!out) {
      out.close();
      fs::remove(temp, ec);
      return false;
    }
  }
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

// Such a name would not read back as written: a line break starts another line, brackets can make
// a header and an equals sign moves the split.
bool UnsafeName(const std::wstring& s) { return s.find_first_of(L"\r\n=[]") != std::wstring::npos || Trim(s).empty(); }

} // namespace

namespace IniFile {

std::optional<std::wstring> GetValue(const std::wstring& path, const std::wstring& section, const std::wstring& key) {
  bool inSection = false;
  // The first match in file order wins, and a section that appears again further down is searched
  // too.
  for (const auto& line : ReadLines(path)) {
    if (auto s = SectionOf(line)) {
      inSection = SameText(*s, section);
    } else if (inSection) {
      if (auto e = EntryOf(line); e && SameText(e->first, key)) return e->second;
    }
  }
  return std::nullopt;
}

bool SetValue(const std::wstring& path, const std::wstring& section, const std::wstring& key,
              const std::wstring& value) {
  if (UnsafeName(section) || UnsafeName(key) || value.find_first_of(L"\r\n") != std::wstring::npos) return false;
  auto read = ReadFile(path);
  if (!read) return false;
  std::vector<std::wstring> lines = std::move(*read);
  const std::wstring entry = Trim(key) + L"=" + value;
  bool inSection = false;
  std::optional<std::size_t> insertAt; // after the section's last non-blank line
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (auto s = SectionOf(lines[i])) {
      // Ends with the first section of that name, so a new key lands where GetValue looks first.
      if (inSection) break;
      inSection = SameText(*s, section);
      if (inSection) insertAt = i + 1;
    } else if (inSection) {
      if (auto e = EntryOf(lines[i]); e && SameText(e->first, key)) {
        // Keeps the key as the file spells it; blanks around the equals sign go.
        lines[i] = e->first + L"=" + value;
        return WriteLines(path, lines);
      }
      // For "[A]", "x=1", "", "[B]" this stops at 2, so a new key follows x=1 and the blank line
      // still parts the sections.
      if (!Trim(lines[i]).empty()) insertAt = i + 1;
    }
  }
  if (insertAt) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*insertAt), entry);
  } else {
    // A new section is set off by one blank line, unless the file is empty or already ends with
    // one.
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
    lines.push_back(L"[" + Trim(section) + L"]");
    lines.push_back(entry);
  }
  return WriteLines(path, lines);
}

std::vector<std::wstring> GetSections(const std::wstring& path) {
  std::vector<std::wstring> out;
  for (const auto& line : ReadLines(path))
    if (auto s = SectionOf(line)) out.push_back(*s);
  return out;
}

// Gathers keys in file order from every section of that name; a repeated key is listed again.
std::vector<std::wstring> GetKeys(const std::wstring& path, const std::wstring& section) {
  std::vector<std::wstring> out;
  bool inSection = false;
  for (const auto& line : ReadLines(path)) {
    if (auto s = SectionOf(line)) inSection = SameText(*s, section);
    else if (inSection)
      if (auto e = EntryOf(line)) out.push_back(e->first);
  }
  return out;
}

} // namespace IniFile
