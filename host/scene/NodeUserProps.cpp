// INode's user-defined properties: a text of "key = value" lines that users
// edit freely and scripts read and write by key.
#include "INode.h"
#include "notify/Notify.h"

#include <cwctype>
#include <string>
#include <vector>

namespace {

// Copies s without the white space at either end. A text of nothing but white space leaves b equal
// to e, so the result is empty.
std::wstring Trim(const std::wstring& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::iswspace(static_cast<wint_t>(s[b]))) ++b;
  while (e > b && std::iswspace(static_cast<wint_t>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Keys match without regard to case, so "Mass" finds "mass". Callers trim both sides first.
bool SameKey(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  return true;
}

// The lines of the text, without their line ends ("\r\n" or "\n").
std::vector<std::wstring> Lines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(start, end - start);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    lines.push_back(std::move(line));
    // Steps past the line end. A text that ends in one gives no extra empty line, while blank
    // lines inside it are kept: "a\r\n\r\nb\r\n" gives "a", "" and "b".
    start = end + 1;
  }
  return lines;
}

// The index of the line whose key is key, or -1.
int FindKey(const std::vector<std::wstring>& lines, const std::wstring& key) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t eq = lines[i].find(L'=');
    // The first '=' ends the key. Lines without one are passed over, and of two lines with the
    // same key the first wins.
    if (eq != std::wstring::npos && SameKey(Trim(lines[i].substr(0, eq)), key)) return static_cast<int>(i);
  }
  return -1;
}

} // namespace

void INode::SetUserPropBuffer(const MSTR& buf) {
  ChangeProperties([&](NodeProperties& p) { p.userProps = buf; }, 0, 0, NOTIFY_NODE_USER_PROPS_CHANGED);
}

BOOL INode::GetUserPropString(const MSTR& key, MSTR& value) const {
  const std::vector<std::wstring> lines = Lines(props_.userProps.str());
  const int i = FindKey(lines, Trim(key.str()));
  if (i < 0) return FALSE;
  const std::wstring& line = lines[static_cast<std::size_t>(i)];
  // Cuts at the first '=' only, so "a = b=c" reads as "b=c". A missing key has already returned,
  // with value untouched.
  value = MSTR(Trim(line.substr(line.find(L'=') + 1)));
  return TRUE;
}

BOOL INode::UserPropExists(const MSTR& key) const {
  return FindKey(Lines(props_.userProps.str()), Trim(key.str())) >= 0 ? TRUE : FALSE;
}

void INode::SetUserPropString(const MSTR& key, const MSTR& value) {
  const std::wstring k = Trim(key.str());
  std::vector<std::wstring> lines = Lines(props_.userProps.str());
  const std::wstring line = k + L" = " + value.str();
  const int i = FindKey(lines, k);
  // The line keeps its place among the others; only a new key goes to the end.
  if (i >= 0) lines[static_cast<std::size_t>(i)] = line;
  else lines.push_back(line);
  std::wstring text;
  // Each line is written back with "\r\n", whichever line end it was read with.
  for (const std::wstring& l : lines) text += l + L"\r\n";
  SetUserPropBuffer(MSTR(text));
}
