/*
 * Builds the syntax tree of a script by recursive descent over the tokens of TokenizeScript. Expr
 * picks the forms that open with a keyword or a context; the rest passes down a chain from
 * Assignment over the operators, loosest first, to CallExpr, Operand and Primary. The parsing
 * methods share the cursor pos_ and leave it on the first token they did not use. A line break is
 * a token that ends an expression, so within one it is skipped only where more must follow. The
 * first error throws, with no attempt to go on.
 */
#include "ScriptParser.h"

#include "ScriptError.h"
#include "ScriptLexer.h"

#include <cwctype>

namespace {

using TK = ScriptToken::Kind;

// Words that are never variable names.
bool IsReserved(const std::wstring& w) {
  // max, at and time are not in the list and stay usable as variables; Expr and AtContext tell
  // them apart by the word that follows.
  static const wchar_t* const words[] = {L"if", L"then", L"else", L"do", L"for", L"in", L"to", L"by", L"where",
                                         L"collect", L"while", L"fn", L"function", L"and", L"or", L"not", L"true",
                                         L"false", L"on", L"off", L"undefined", L"ok", L"try", L"catch", L"throw",
                                         L"local", L"global", L"as", L"return", L"with"};
  for (const wchar_t* word : words)
    if (SameName(w, word)) return true;
  return false;
}

class Parser {
public:
  // The list must end with End: Cur reads t_[pos_] unchecked, and PeekWordAcrossLines scans past
  // line breaks until something else turns up.
  explicit Parser(std::vector<ScriptToken> tokens) : t_(std::move(tokens)) {}

  std::shared_ptr<ScriptProgram> Program() {
    auto program = std::make_shared<ScriptProgram>();
    Sequence(program->body, /*closing*/ L"");
    if (!At(TK::End)) Unexpected();
    return program;
  }

private:
  // ---- token helpers
  const ScriptToken& Cur() const { return t_[pos_]; }
  const ScriptToken& Next() const { return t_[pos_ + 1 < t_.size() ? pos_ + 1 : pos_]; }
  bool At(TK k) const { return Cur().kind == k; }
  bool AtPunct(const wchar_t* p) const { return Cur().kind == TK::Punct && Cur().text == p; }
  bool AtWord(const wchar_t* w) const { return Cur().kind == TK::Identifier && SameName(Cur().text, w); }
  void Advance() {
    if (pos_ + 1 < t_.size()) ++pos_;
  }
  void SkipNewlines() {
    while (At(TK::Newline)) Advance();
  }
  // Answers whether the word comes next, possibly on a later line; consumes
  // the line breaks only when it does.
  bool PeekWordAcrossLines(const wchar_t* w) {
    std::size_t p = pos_;
    while (t_[p].kind == TK::Newline) ++p;
    if (t_[p].kind == TK::Identifier && SameName(t_[p].text, w)) {
      // The cursor now stands on the word, not behind it, so the caller still has to Advance.
      pos_ = p;
      return true;
    }
    // The breaks stay unread: when no else follows, the one after "if a then b" must still end
    // that expression.
    return false;
  }

  static std::wstring Describe(const ScriptToken& t) {
    switch (t.kind) {
    case TK::End: return L"end of script";
    case TK::Newline: return L"end of line";
    case TK::String: return L"\"" + t.text + L"\"";
    case TK::Name: return L"#" + t.text;
    case TK::Path: return L"$" + t.text;
    case TK::Integer: return std::to_wstring(t.integer);
    case TK::Float: return ScriptValue(ToScriptFloat(t.number)).ToText();
    default: return L"'" + t.text + L"'";
    }
  }
  [[noreturn]] void Fail(const std::wstring& message) const {
    throw ScriptError(ScriptError::Kind::Syntax, message, Cur().line);
  }
  [[noreturn]] void Unexpected() const { Fail(L"unexpected " + Describe(Cur())); }
  void ExpectPunct(const wchar_t* p) {
    if (!AtPunct(p)) Fail(std::wstring(L"expected '") + p + L"', got " + Describe(Cur()));
    Advance();
  }
  void ExpectWord(const wchar_t* w) {
    if (!PeekWordAcrossLines(w)) Fail(std::wstring(L"expected '") + w + L"', got " + Describe(Cur()));
    Advance();
    SkipNewlines();
  }
  std::wstring ExpectIdentifier(const wchar_t* what) {
    if (!At(TK::Identifier) || IsReserved(Cur().text))
      Fail(std::wstring(L"expected ") + what + L", got " + Describe(Cur()));
    std::wstring name = Cur().text;
    Advance();
    return name;
  }

  // ---- sequences: expressions separated by line breaks and ";"
  void Sequence(std::vector<AstPtr>& out, const wchar_t* closing) {
    while (true) {
      while (At(TK::Newline) || AtPunct(L";")) Advance();
      if (At(TK::End) || (*closing && AtPunct(closing))) return;
      out.push_back(Expr());
      // Two expressions need a separator: in "1 2" the literal takes no arguments, so the 2 is
      // refused here.
      if (!(At(TK::Newline) || AtPunct(L";") || At(TK::End) || (*closing && AtPunct(closing)))) Unexpected();
    }
  }

  // Nesting is bounded so a pathological script cannot overflow the stack.
  struct DepthGuard {
    // If this throws, the destructor does not run and depth_ stays one too high, which no longer
    // matters as the error leaves the parser.
    explicit DepthGuard(Parser& p) : parser(p) {
      if (++parser.depth_ > kMaxDepth) parser.Fail(L"expressions nested too deeply");
    }
    ~DepthGuard() { --parser.depth_; }
    Parser& parser;
  };
  // One parenthesis level takes three guards, from Expr, Not and Unary: ((1)) needs nine, so 49
  // levels around a 1 fit in 150 and the 50th fails.
  static constexpr int kMaxDepth = 150;

  // ---- expressions
  AstPtr Expr() {
    DepthGuard guard(*this);
    const int line = Cur().line;
    if (AtWord(L"if")) return If();
    if (AtWord(L"for")) return For();
    if (AtWord(L"while")) return While();
    if (AtWord(L"fn") || AtWord(L"function")) return FnDef();
    if (AtWord(L"try")) return Try();
    if (AtWord(L"throw")) {
      Advance();
      auto node = std::make_unique<ThrowNode>(line);
      // The value may be absent, here and for return. A line break right after the word ends the
      // expression too, so a value has to start on the same line.
      if (!EndsExpression()) node->message = Expr();
      return node;
    }
    if (AtWord(L"return")) {
      Advance();
      auto node = std::make_unique<ReturnNode>(line);
      if (!EndsExpression()) node->value = Expr();
      return node;
    }
    if (AtWord(L"local") || AtWord(L"global")) return Declare();
    // max before a number or parenthesis, as in "max 3 4", falls through to an ordinary call.
    if (AtWord(L"max") && Next().kind == TK::Identifier) return MaxCommand();
    if (AtContext()) return Context();
    return Assignment();
  }

  // Context expressions: `[with] <name> ["label"] on|off|true|false <body>`
  // (with `with`, any operand may stand for the setting) and
  // `at time <operand> <body>`. Without `with`, only on or off after the
  // name (and label) makes a context, since a call could read alike.
  bool AtContext() const {
    if (AtWord(L"with")) return true;
    if (Cur().kind != TK::Identifier || IsReserved(Cur().text)) return false;
    if (SameName(Cur().text, L"at")) return Next().kind == TK::Identifier && SameName(Next().text, L"time");
    // An optional label is stepped over to see the word behind it. So "f on" opens a context and
    // needs a body, while "f true" stays a call.
    std::size_t p = pos_ + 1;
    if (p < t_.size() && t_[p].kind == TK::String) ++p;
    return p < t_.size() && t_[p].kind == TK::Identifier && (SameName(t_[p].text, L"on") || SameName(t_[p].text, L"off"));
  }

  AstPtr Context() {
    auto node = std::make_unique<ContextNode>(Cur().line);
    const bool with = AtWord(L"with");
    if (with) Advance();
    if (AtWord(L"at")) {
      Advance();
      Advance(); // time
      node->name = L"at time";
      // Only an operand, since the body follows with no separator: in "at time t (x)", a full
      // expression would take (x) as an argument of t.
      node->setting = Operand();
    } else {
      node->name = ExpectIdentifier(L"a context name");
      for (auto& c : node->name) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
      if (At(TK::String)) node->label = Operand();
      node->setting = Operand();
    }
    SkipNewlines();
    node->body = Expr();
    return node;
  }

  // `max <command>`: a host command by name, run as the call max #command.
  AstPtr MaxCommand() {
    const int line = Cur().line;
    auto node = std::make_unique<CallNode>(line, std::make_unique<VarNode>(line, Cur().text));
    Advance();
    node->positional.push_back(std::make_unique<LiteralNode>(line, ScriptValue::Name(Cur().text)));
    Advance();
    return node;
  }

  // else and catch are here so that "if a then return else b" reads as a return without a value.
  bool EndsExpression() const {
    return At(TK::Newline) || At(TK::End) || AtPunct(L";") || AtPunct(L")") || AtWord(L"else") || AtWord(L"catch");
  }

  AstPtr If() {
    auto node = std::make_unique<IfNode>(Cur().line);
    Advance();
    SkipNewlines();
    // Ends by itself before do or then, as these reserved words do not start an argument: in "if f
    // x then y", f gets x alone.
    node->condition = Expr();
    if (PeekWordAcrossLines(L"do")) {
      Advance();
      SkipNewlines();
      node->then = Expr();
      return node;
    }
    ExpectWord(L"then");
    node->then = Expr();
    // Looked for right after the branch, so an else joins the nearest if: "if a then if b then c
    // else d" gives d to the inner one.
    if (PeekWordAcrossLines(L"else")) {
      Advance();
      SkipNewlines();
      node->otherwise = Expr();
    }
    return node;
  }

  AstPtr For() {
    auto node = std::make_unique<ForLoopNode>(Cur().line);
    Advance();
    node->var = ExpectIdentifier(L"a loop variable");
    if (AtPunct(L"=")) {
      Advance();
      SkipNewlines();
      node->from = Expr();
      ExpectWord(L"to");
      node->to = Expr();
      if (PeekWordAcrossLines(L"by")) {
        Advance();
        SkipNewlines();
        node->by = Expr();
      }
    } else if (AtWord(L"in")) {
      Advance();
      SkipNewlines();
      node->sequence = Expr();
    } else {
      Fail(L"expected '=' or 'in' after the loop variable, got " + Describe(Cur()));
    }
    if (PeekWordAcrossLines(L"where")) {
      Advance();
      SkipNewlines();
      node->where = Expr();
    }
    if (PeekWordAcrossLines(L"collect")) {
      node->collect = true;
    } else if (!PeekWordAcrossLines(L"do")) {
      Fail(L"expected 'do' or 'collect', got " + Describe(Cur()));
    }
    Advance();
    SkipNewlines();
    node->body = Expr();
    return node;
  }

  AstPtr While() {
    auto node = std::make_unique<WhileNode>(Cur().line);
    Advance();
    SkipNewlines();
    node->condition = Expr();
    ExpectWord(L"do");
    node->body = Expr();
    return node;
  }

  AstPtr FnDef() {
    auto node = std::make_unique<FnDefNode>(Cur().line);
    Advance();
    node->name = ExpectIdentifier(L"a function name");
    // The header, up to the =, stays on one line, because a line break is neither a name nor the
    // =. Breaks may follow it.
    while (!AtPunct(L"=")) {
      std::wstring name = ExpectIdentifier(L"a parameter name or '='");
      if (AtPunct(L":")) {
        Advance();
        // The default is an operand, not a call: in "fn f k:a m:2 = b", a call would take m:2 as a
        // keyword argument of a.
        node->keywordParams.emplace_back(std::move(name), Operand());
      } else {
        if (!node->keywordParams.empty()) Fail(L"positional parameter " + name + L" after keyword parameters");
        node->params.push_back(std::move(name));
      }
    }
    Advance();
    SkipNewlines();
    node->body = Expr();
    return node;
  }

  AstPtr Try() {
    auto node = std::make_unique<TryNode>(Cur().line);
    Advance();
    SkipNewlines();
    node->body = Expr();
    ExpectWord(L"catch");
    // A handler must be there, but () is enough, as Block accepts an empty body.
    node->handler = Expr();
    return node;
  }

  AstPtr Declare() {
    auto node = std::make_unique<DeclareNode>(Cur().line, AtWord(L"global"));
    Advance();
    while (true) {
      std::wstring name = ExpectIdentifier(L"a variable name");
      AstPtr init;
      if (AtPunct(L"=")) {
        Advance();
        SkipNewlines();
        init = Expr();
      }
      // init stays null for a name without a value, as for b in "local a = 1, b".
      node->names.emplace_back(std::move(name), std::move(init));
      if (!AtPunct(L",")) break;
      Advance();
      SkipNewlines();
    }
    return node;
  }

  AstPtr Assignment() {
    // The left side is read before it is known to be a target; "f x = 3" gives a call on the left
    // and is refused below.
    AstPtr left = Or();
    static const wchar_t* const ops[] = {L"=", L"+=", L"-=", L"*=", L"/="};
    for (const wchar_t* op : ops) {
      if (!AtPunct(op)) continue;
      const int line = Cur().line;
      if (left->kind != AstNode::Kind::Var && left->kind != AstNode::Kind::Property && left->kind != AstNode::Kind::Index)
        Fail(std::wstring(L"cannot assign to this expression with '") + op + L"'");
      Advance();
      SkipNewlines();
      // Expr on the right makes "a = b = 3" group as a = (b = 3) and lets an if or a loop stand
      // there.
      return std::make_unique<AssignNode>(line, op, std::move(left), Expr());
    }
    return left;
  }

  // Or, And and Not nest by strength: "a or not b and c" groups as a or ((not b) and c).
  AstPtr Or() {
    AstPtr left = And();
    while (AtWord(L"or")) {
      const int line = Cur().line;
      Advance();
      // A break after an operator is passed over, one before it ends the expression. The other
      // BinaryNode levels do the same.
      SkipNewlines();
      left = std::make_unique<BinaryNode>(line, L"or", std::move(left), And());
    }
    return left;
  }

  AstPtr And() {
    AstPtr left = Not();
    while (AtWord(L"and")) {
      const int line = Cur().line;
      Advance();
      SkipNewlines();
      left = std::make_unique<BinaryNode>(line, L"and", std::move(left), Not());
    }
    return left;
  }

  AstPtr Not() {
    DepthGuard guard(*this);
    // not takes a whole comparison: "not a == b" groups as not (a == b).
    if (AtWord(L"not")) {
      const int line = Cur().line;
      Advance();
      return std::make_unique<UnaryNode>(line, L"not", Not());
    }
    return Comparison();
  }

  AstPtr Comparison() {
    AstPtr left = Additive();
    static const wchar_t* const ops[] = {L"==", L"!=", L"<", L">", L"<=", L">="};
    for (bool again = true; again;) {
      again = false;
      for (const wchar_t* op : ops) {
        if (!AtPunct(op)) continue;
        const int line = Cur().line;
        Advance();
        SkipNewlines();
        left = std::make_unique<BinaryNode>(line, op, std::move(left), Additive());
        again = true;
        break;
      }
    }
    return left;
  }

  AstPtr Additive() {
    AstPtr left = Multiplicative();
    // The loop groups to the left, so 9 - 4 - 3 is (9 - 4) - 3. A minus at the start of the next
    // line opens a new expression instead.
    while (AtPunct(L"+") || AtPunct(L"-")) {
      const int line = Cur().line;
      std::wstring op = Cur().text;
      Advance();
      SkipNewlines();
      left = std::make_unique<BinaryNode>(line, op, std::move(left), Multiplicative());
    }
    return left;
  }

  AstPtr Multiplicative() {
    AstPtr left = Power();
    while (AtPunct(L"*") || AtPunct(L"/")) {
      const int line = Cur().line;
      std::wstring op = Cur().text;
      Advance();
      SkipNewlines();
      left = std::make_unique<BinaryNode>(line, op, std::move(left), Power());
    }
    return left;
  }

  AstPtr Power() {
    AstPtr left = AsExpr();
    if (AtPunct(L"^")) {
      const int line = Cur().line;
      Advance();
      SkipNewlines();
      // Recursion on the right groups 2^3^2 as 2^(3^2), 512 rather than 64. A leading minus binds
      // tighter: -2^2 is (-2)^2.
      return std::make_unique<BinaryNode>(line, L"^", std::move(left), Power());
    }
    return left;
  }

  AstPtr AsExpr() {
    AstPtr left = Unary();
    // Binds tighter than arithmetic but looser than a call: "a + f x as float" groups as a + ((f
    // x) as float).
    while (AtWord(L"as")) {
      const int line = Cur().line;
      Advance();
      left = std::make_unique<AsNode>(line, std::move(left), ExpectIdentifier(L"a class name after 'as'"));
    }
    return left;
  }

  AstPtr Unary() {
    DepthGuard guard(*this);
    if (AtPunct(L"-")) {
      const int line = Cur().line;
      Advance();
      return std::make_unique<UnaryNode>(line, L"-", Unary());
    }
    return CallExpr();
  }

  // "f a b key:c": a juxtaposition call, its arguments on the callee's line.
  AstPtr CallExpr() {
    AstPtr callee = Operand();
    // A literal, a block or the result of f() takes no arguments, so "f() x" stops before the x.
    const bool callable = callee->kind == AstNode::Kind::Var || callee->kind == AstNode::Kind::Property ||
                          callee->kind == AstNode::Kind::Index;
    if (!callable || !StartsArgument()) return callee;
    auto call = std::make_unique<CallNode>(callee->line, std::move(callee));
    while (StartsArgument()) {
      if (At(TK::Identifier) && Next().kind == TK::Punct && Next().text == L":") {
        std::wstring key = Cur().text;
        Advance();
        Advance();
        call->keywords.emplace_back(std::move(key), Operand());
      } else if (AtPunct(L"-")) {
        const int line = Cur().line;
        Advance();
        call->positional.push_back(std::make_unique<UnaryNode>(line, L"-", Operand()));
      } else {
        // Operands bind tighter than operators: "f a + b" is (f a) + b, and a nested call needs
        // parentheses, as in "f (g a) b".
        call->positional.push_back(Operand());
      }
    }
    return call;
  }

  bool StartsArgument() const {
    const ScriptToken& t = Cur();
    switch (t.kind) {
    case TK::Integer:
    case TK::Float:
    case TK::String:
    case TK::Name:
    case TK::Path: return true;
    case TK::Identifier:
      // A reserved word stuck to a colon names a keyword argument ("to:f").
      return !IsReserved(t.text) || AtWord(L"true") || AtWord(L"false") || AtWord(L"on") || AtWord(L"off") ||
             AtWord(L"undefined") || AtWord(L"ok") || (!t.spaceAfter && Next().kind == TK::Punct && Next().text == L":");
    case TK::Punct:
      if (t.text == L"(" || t.text == L"#(" || t.text == L"#{") return true;
      // A bracket stuck to its left neighbour has already been taken as an index by Operand: "f
      // [1,2,3]" passes a point, "f[1]" indexes f.
      if (t.text == L"[") return t.spaceBefore;
      // "f -1": a minus stuck to a number after a blank is a negative argument.
      if (t.text == L"-") return t.spaceBefore && !t.spaceAfter && (Next().kind == TK::Integer || Next().kind == TK::Float);
      return false;
    default: return false;
    }
  }

  // An operand: a primary with its .property, [index] and () suffixes.
  AstPtr Operand() {
    AstPtr node = Primary();
    while (true) {
      if (AtPunct(L".") && Next().kind == TK::Identifier) {
        const int line = Cur().line;
        Advance();
        std::wstring name = Cur().text;
        Advance();
        node = std::make_unique<PropertyNode>(line, std::move(node), std::move(name));
      } else if (AtPunct(L"[") && !Cur().spaceBefore) {
        const int line = Cur().line;
        Advance();
        SkipNewlines();
        AstPtr index = Expr();
        SkipNewlines();
        ExpectPunct(L"]");
        node = std::make_unique<IndexNode>(line, std::move(node), std::move(index));
      } else if (AtPunct(L"(") && Next().kind == TK::Punct && Next().text == L")") {
        // Only an empty pair gets here; with content, CallExpr takes the parentheses as an
        // argument. A blank before them changes nothing: "f ()" also calls f.
        const int line = Cur().line;
        Advance();
        Advance();
        node = std::make_unique<CallNode>(line, std::move(node));
      } else {
        return node;
      }
    }
  }

  AstPtr Primary() {
    const ScriptToken& t = Cur();
    const int line = t.line;
    switch (t.kind) {
    case TK::Integer: {
      auto node = std::make_unique<LiteralNode>(line, ScriptValue(static_cast<int>(t.integer)));
      Advance();
      return node;
    }
    case TK::Float: {
      auto node = std::make_unique<LiteralNode>(line, ScriptValue(ToScriptFloat(t.number)));
      Advance();
      return node;
    }
    case TK::String: {
      auto node = std::make_unique<LiteralNode>(line, ScriptValue(t.text));
      Advance();
      return node;
    }
    case TK::Name: {
      auto node = std::make_unique<LiteralNode>(line, ScriptValue::Name(t.text));
      Advance();
      return node;
    }
    case TK::Path: {
      auto node = std::make_unique<PathNode>(line, t.text);
      Advance();
      return node;
    }
    case TK::Identifier: {
      if (AtWord(L"true") || AtWord(L"on")) return Word(ScriptValue(true));
      if (AtWord(L"false") || AtWord(L"off")) return Word(ScriptValue(false));
      if (AtWord(L"undefined")) return Word(ScriptValue());
      if (AtWord(L"ok")) return Word(ScriptValue::Ok());
      // if, for and the like are known to Expr alone: "1 + if a then b" fails here, "1 + (if a
      // then b)" does not.
      if (IsReserved(t.text)) Unexpected();
      auto node = std::make_unique<VarNode>(line, t.text);
      Advance();
      return node;
    }
    case TK::Punct:
      if (t.text == L"(") return Block();
      if (t.text == L"#(") return ArrayLiteral();
      if (t.text == L"#{") return BitArrayLiteral();
      if (t.text == L"[") return Point3Literal();
      Unexpected();
    default: Unexpected();
    }
  }

  AstPtr Word(ScriptValue v) {
    auto node = std::make_unique<LiteralNode>(Cur().line, std::move(v));
    Advance();
    return node;
  }

  // Parentheses serve for grouping too: in (a + b) * c they hold a block of one expression.
  // Inside, line breaks and ; separate, and () gives an empty body.
  AstPtr Block() {
    auto node = std::make_unique<BlockNode>(Cur().line);
    Advance();
    Sequence(node->body, L")");
    ExpectPunct(L")");
    return node;
  }

  AstPtr ArrayLiteral() {
    auto node = std::make_unique<ArrayLitNode>(Cur().line);
    Advance();
    SkipNewlines();
    // Tested again after a comma, so #(1, 2,) is accepted and holds two items; #() never enters
    // the loop.
    while (!AtPunct(L")")) {
      node->items.push_back(Expr());
      SkipNewlines();
      if (AtPunct(L")")) break;
      ExpectPunct(L",");
      SkipNewlines();
    }
    Advance();
    return node;
  }

  AstPtr BitArrayLiteral() {
    auto node = std::make_unique<BitArrayLitNode>(Cur().line);
    Advance();
    SkipNewlines();
    while (!AtPunct(L"}")) {
      // No level below takes "..", so it ends the first number: #{1..3, 5} gives the pairs 1 and
      // 3, then 5 and null.
      AstPtr first = Additive();
      AstPtr last;
      if (AtPunct(L"..")) {
        Advance();
        last = Additive();
      }
      node->ranges.emplace_back(std::move(first), std::move(last));
      SkipNewlines();
      if (AtPunct(L"}")) break;
      ExpectPunct(L",");
      SkipNewlines();
    }
    Advance();
    return node;
  }

  // Takes exactly three parts. Breaks may follow a comma or come before the ], but not stand
  // before a comma.
  AstPtr Point3Literal() {
    auto node = std::make_unique<Point3LitNode>(Cur().line);
    Advance();
    SkipNewlines();
    node->x = Expr();
    ExpectPunct(L",");
    SkipNewlines();
    node->y = Expr();
    ExpectPunct(L",");
    SkipNewlines();
    node->z = Expr();
    SkipNewlines();
    ExpectPunct(L"]");
    return node;
  }

  std::vector<ScriptToken> t_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

} // namespace

// Lexing finishes before parsing starts, so a malformed token near the end is reported ahead of a
// grammar error on the first line.
std::shared_ptr<ScriptProgram> ParseScript(std::wstring_view text) { return Parser(TokenizeScript(text)).Program(); }
