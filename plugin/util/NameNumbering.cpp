/*
 * Counts up the number at the end of a name and takes prefixes off names. MakeUniqueHelperName
 * repeats IncrementNameNumber until no helper has the result; each such step splits the name with
 * NameStem and adds one through AddOne.
 */
#include "util/NameNumbering.h"

#include "scene/INode.h"

#include <string>

namespace {

constexpr int kMinDigits = 3;
constexpr long kMaxAdvances = 10000000;

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// digits + 1, as decimal text of at least the same length.
std::wstring AddOne(std::wstring digits) {
  // Carries from the right: 129 turns its 9 into 0, its 2 into 3 and returns 130. Only a run of
  // nines leaves the loop, as zeros that still need a 1 in front.
  for (auto i = digits.size(); i-- > 0;) {
    if (digits[i] != L'9') {
      ++digits[i];
      return digits;
    }
    digits[i] = L'0';
  }
  return L"1" + digits;
}

bool IsHelperName(const INodeTab& helpers, const WStr& name) {
  for (INode* node : helpers)
    if (name == node->GetName()) return true;
  return false;
}

} // namespace

std::wstring_view NameStem(std::wstring_view name) {
  while (!name.empty() && IsDigit(name.back())) name.remove_suffix(1);
  return name;
}

void IncrementNameNumber(WStr& name) {
  std::wstring text = name.str();
  const std::size_t start = NameStem(text).size();
  const std::size_t width = text.size() - start;
  if (width == 0) {
    name += L"001";
    return;
  }
  std::wstring next = AddOne(text.substr(start));
  // AddOne never shortens the text, so zeros are added only for runs of one or two digits.
  const std::size_t minWidth = width > kMinDigits ? width : kMinDigits;
  if (next.size() < minWidth) next.insert(0, minWidth - next.size(), L'0');
  text.replace(start, std::wstring::npos, next);
  name = WStr(text);
}

WStr MakeUniqueHelperName(const WStr& name, const INodeTab& helpers) {
  WStr current = name;
  if (helpers.empty()) return current;
  for (long advances = 0; advances < kMaxAdvances && IsHelperName(helpers, current); ++advances)
    IncrementNameNumber(current);
  return current;
}

bool StripNamePrefix(const WStr& prefix, WStr& name) {
  if (prefix.isNull()) return false;
  const std::wstring lead = prefix.str() + L"_";
  // compare stops at the end of the name, so a name shorter than the lead simply counts as
  // different.
  if (name.str().compare(0, lead.size(), lead) != 0) return true;
  name = WStr(name.str().substr(lead.size()));
  return false;
}
