/*
 * Turns script text into a flat token list in one forward pass. Run skips blanks and comments,
 * picks a reader by the next one or two characters and hands it a fresh token; the reader starts
 * at pos_ and leaves pos_ right behind what it took. line_ moves on with each line break passed,
 * in comments and strings too, so tokens and errors carry the right line. The list closes with an
 * End token, which the parser relies on to stop. Malformed text throws, and no partial list comes
 * back.
 */
#include "ScriptLexer.h"

#include "ScriptError.h"

#include <cwctype>

namespace {

bool IsIdentStart(wchar_t c) { return c == L'_' || std::iswalpha(static_cast<wint_t>(c)); }
bool IsIdentChar(wchar_t c) { return c == L'_' || std::iswalnum(static_cast<wint_t>(c)); }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
// The line break is not a blank, as it becomes a token of its own; the carriage return is one, so
// a CR LF pair gives a single Newline.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\f' || c == L'\v'; }

class Lexer {
public:
  explicit Lexer(std::wstring_view text) : s_(text) {}

  std::vector<ScriptToken> Run() {
    while (true) {
      const bool space = SkipBlanksAndComments();
      if (pos_ >= s_.size()) break;
      ScriptToken t;
      t.line = line_;
      t.spaceBefore = space || pos_ == 0;
      const wchar_t c = s_[pos_];
      if (c == L'\n') {
        ++pos_;
        ++line_;
        // Runs of line breaks shrink to one Newline token, blank and comment-only lines included,
        // while line_ still counts each of them.
        if (out_.empty() || out_.back().kind != ScriptToken::Kind::Newline) {
          t.kind = ScriptToken::Kind::Newline;
          out_.push_back(t);
        }
        continue;
      }
      // The order matters: .5 must reach Number before Punct can take the dot, while .. fails both
      // digit tests and goes to Punct.
      if (IsDigit(c) || (c == L'.' && IsDigit(Peek(1)))) Number(t);
      else if (c == L'"') String(t, false);
      else if (c == L'@' && Peek(1) == L'"') { ++pos_; String(t, true); }
      else if (c == L'#' && IsIdentStart(Peek(1))) Name(t);
      else if (c == L'$') Path(t);
      else if (IsIdentStart(c)) Identifier(t);
      else Punct(t);
      t.spaceAfter = pos_ >= s_.size() || IsBlank(s_[pos_]) || s_[pos_] == L'\n';
      out_.push_back(std::move(t));
    }
    ScriptToken end;
    end.line = line_;
    end.spaceBefore = true;
    out_.push_back(end);
    return std::move(out_);
  }

private:
  wchar_t Peek(std::size_t ahead) const { return pos_ + ahead < s_.size() ? s_[pos_ + ahead] : L'\0'; }

  [[noreturn]] void Fail(const std::wstring& message, int line) const {
    throw ScriptError(ScriptError::Kind::Syntax, message, line);
  }

  // Answers whether anything was skipped.
  bool SkipBlanksAndComments() {
    const std::size_t start = pos_;
    while (pos_ < s_.size()) {
      const wchar_t c = s_[pos_];
      if (IsBlank(c)) {
        ++pos_;
      } else if (c == L'-' && Peek(1) == L'-') {
        while (pos_ < s_.size() && s_[pos_] != L'\n') ++pos_;
      } else if (c == L'/' && Peek(1) == L'*') {
        const int startLine = line_;
        pos_ += 2;
        while (pos_ < s_.size() && !(s_[pos_] == L'*' && Peek(1) == L'/')) {
          // Line breaks in here are counted but give no token, so an expression can run on across
          // a block comment.
          if (s_[pos_] == L'\n') ++line_;
          ++pos_;
        }
        if (pos_ >= s_.size()) Fail(L"comment not closed: /* without */", startLine);
        pos_ += 2;
      } else {
        break;
      }
    }
    return pos_ != start;
  }

  void Number(ScriptToken& t) {
    const std::size_t start = pos_;
    // A hex digit must follow the x; a bare 0x is read below as 0 and then refused for the letter
    // stuck to it.
    if (s_[pos_] == L'0' && (Peek(1) == L'x' || Peek(1) == L'X') && std::iswxdigit(static_cast<wint_t>(Peek(2)))) {
      pos_ += 2;
      unsigned long long v = 0;
      while (pos_ < s_.size() && std::iswxdigit(static_cast<wint_t>(s_[pos_]))) {
        const wchar_t d = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(s_[pos_++])));
        v = v * 16 + static_cast<unsigned>(IsDigit(d) ? d - L'0' : d - L'a' + 10);
        // Checked after each digit, so v stays below 2^36 and cannot wrap, whatever the length.
        if (v > 0xffffffffull) Fail(L"number too large: " + std::wstring(s_.substr(start, pos_ - start)), line_);
      }
      t.kind = ScriptToken::Kind::Integer;
      // The 32 bits are taken as signed: 0x10 gives 16, 0xffffffff gives -1.
      t.integer = static_cast<long long>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
      return;
    }
    bool isFloat = false;
    while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
    // "1..3" is a range: the dot belongs to the number only before a digit.
    if (pos_ < s_.size() && s_[pos_] == L'.' && IsDigit(Peek(1))) {
      isFloat = true;
      ++pos_;
      while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
    }
    if (pos_ < s_.size() && (s_[pos_] == L'e' || s_[pos_] == L'E')) {
      std::size_t look = pos_ + 1;
      if (look < s_.size() && (s_[look] == L'+' || s_[look] == L'-')) ++look;
      if (look < s_.size() && IsDigit(s_[look])) {
        isFloat = true;
        pos_ = look;
        while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
      }
    }
    const std::wstring text(s_.substr(start, pos_ - start));
    if (isFloat) {
      t.kind = ScriptToken::Kind::Float;
      t.number = std::wcstod(text.c_str(), nullptr);
    } else {
      // The length test comes first, so wcstoll sees ten digits at most: 2147483647 stays an
      // integer, 2147483648 becomes a float.
      if (text.size() > 10 || std::wcstoll(text.c_str(), nullptr, 10) > 2147483647LL) {
        // Too large for an integer: read as a float, as the language does.
        t.kind = ScriptToken::Kind::Float;
        t.number = std::wcstod(text.c_str(), nullptr);
      } else {
        t.kind = ScriptToken::Kind::Integer;
        t.integer = std::wcstoll(text.c_str(), nullptr, 10);
      }
    }
    if (pos_ < s_.size() && IsIdentStart(s_[pos_]))
      Fail(L"malformed number: " + text + s_[pos_], line_);
  }

  // Expects pos_ on the opening quote; Run has already stepped over the @ of a verbatim string.
  // Line breaks may stand inside, and the error names the line where the string began.
  void String(ScriptToken& t, bool verbatim) {
    const int startLine = line_;
    ++pos_; // opening quote
    std::wstring out;
    while (true) {
      if (pos_ >= s_.size()) Fail(L"string not closed: missing \"", startLine);
      const wchar_t c = s_[pos_++];
      if (c == L'"') break;
      if (c == L'\n') ++line_;
      if (c != L'\\' || verbatim) {
        out += c;
        continue;
      }
      if (pos_ >= s_.size()) Fail(L"string not closed: missing \"", startLine);
      const wchar_t e = s_[pos_++];
      switch (e) {
      case L'"': out += L'"'; break;
      case L'\\': out += L'\\'; break;
      case L'n': out += L'\n'; break;
      case L'r': out += L'\r'; break;
      case L't': out += L'\t'; break;
      default:
        // An unknown escape keeps its backslash.
        out += L'\\';
        out += e;
        if (e == L'\n') ++line_;
      }
    }
    t.kind = ScriptToken::Kind::String;
    t.text = std::move(out);
  }

  void Name(ScriptToken& t) {
    ++pos_;
    const std::size_t start = pos_;
    while (pos_ < s_.size() && IsIdentChar(s_[pos_])) ++pos_;
    t.kind = ScriptToken::Kind::Name;
    t.text = std::wstring(s_.substr(start, pos_ - start));
  }

  void Path(ScriptToken& t) {
    ++pos_;
    t.kind = ScriptToken::Kind::Path;
    if (pos_ < s_.size() && s_[pos_] == L'\'') {
      const int startLine = line_;
      ++pos_;
      const std::size_t start = pos_;
      while (pos_ < s_.size() && s_[pos_] != L'\'' && s_[pos_] != L'\n') ++pos_;
      if (pos_ >= s_.size() || s_[pos_] != L'\'') Fail(L"path name not closed: missing '", startLine);
      t.text = std::wstring(s_.substr(start, pos_ - start));
      ++pos_;
      return;
    }
    const std::size_t start = pos_;
    // A dot ends the bare form, so $box.pos becomes a path and a property; a name with blanks
    // needs the quoted form.
    while (pos_ < s_.size() && (IsIdentChar(s_[pos_]) || s_[pos_] == L'*' || s_[pos_] == L'?' || s_[pos_] == L'/'))
      ++pos_;
    t.text = std::wstring(s_.substr(start, pos_ - start));
  }

  void Identifier(ScriptToken& t) {
    const std::size_t start = pos_;
    while (pos_ < s_.size() && IsIdentChar(s_[pos_])) ++pos_;
    t.kind = ScriptToken::Kind::Identifier;
    t.text = std::wstring(s_.substr(start, pos_ - start));
  }

  void Punct(ScriptToken& t) {
    // Tried before single characters, or == would come out as two = tokens and #( would be refused
    // for its #.
    static const wchar_t* const twoChar[] = {L"==", L"!=", L"<=", L">=", L"+=", L"-=", L"*=", L"/=", L"..", L"#(", L"#{"};
    t.kind = ScriptToken::Kind::Punct;
    for (const wchar_t* op : twoChar) {
      if (s_[pos_] == op[0] && Peek(1) == op[1]) {
        t.text = op;
        pos_ += 2;
        return;
      }
    }
    const wchar_t c = s_[pos_];
    if (std::wstring_view(L"+-*/^=<>()[]{},;:.").find(c) == std::wstring_view::npos)
      Fail(std::wstring(L"unexpected character: ") + c, line_);
    t.text = std::wstring(1, c);
    ++pos_;
  }

  // Only a view: the text must live as long as the lexer. Tokens hold copies and may outlive it.
  std::wstring_view s_;
  std::size_t pos_ = 0;
  int line_ = 1;
  std::vector<ScriptToken> out_;
};

} // namespace

std::vector<ScriptToken> TokenizeScript(std::wstring_view text) { return Lexer(text).Run(); }
