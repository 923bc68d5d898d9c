// The syntax tree of a script, as the parser builds it and the evaluator
// walks it. Every node keeps the line it starts on for error texts. Internal
// to the script engine.
#pragma once

#include "ScriptValue.h"

#include <memory>
#include <string>
#include <vector>

struct AstNode;
using AstPtr = std::unique_ptr<AstNode>;

struct AstNode {
  enum class Kind {
    Literal, ArrayLit, BitArrayLit, Point3Lit, Var, Path, Property, Index, Call, Unary, Binary, As, Assign,
    Block, If, ForLoop, While, FnDef, Try, Throw, Declare, Return, Context,
  };
  AstNode(Kind k, int l) : kind(k), line(l) {}
  virtual ~AstNode() = default;
  const Kind kind;
  const int line;
};

struct LiteralNode : AstNode {
  LiteralNode(int l, ScriptValue v) : AstNode(Kind::Literal, l), value(std::move(v)) {}
  ScriptValue value;
};

struct ArrayLitNode : AstNode {
  explicit ArrayLitNode(int l) : AstNode(Kind::ArrayLit, l) {}
  std::vector<AstPtr> items;
};

// #{1..3, 5}: each range has a first and, for a..b, a last.
struct BitArrayLitNode : AstNode {
  explicit BitArrayLitNode(int l) : AstNode(Kind::BitArrayLit, l) {}
  std::vector<std::pair<AstPtr, AstPtr>> ranges;
};

struct Point3LitNode : AstNode {
  explicit Point3LitNode(int l) : AstNode(Kind::Point3Lit, l) {}
  AstPtr x, y, z;
};

struct VarNode : AstNode {
  VarNode(int l, std::wstring n) : AstNode(Kind::Var, l), name(std::move(n)) {}
  std::wstring name;
};

struct PathNode : AstNode {
  PathNode(int l, std::wstring p) : AstNode(Kind::Path, l), path(std::move(p)) {}
  std::wstring path;
};

struct PropertyNode : AstNode {
  PropertyNode(int l, AstPtr o, std::wstring n) : AstNode(Kind::Property, l), object(std::move(o)), name(std::move(n)) {}
  AstPtr object;
  std::wstring name;
};

struct IndexNode : AstNode {
  IndexNode(int l, AstPtr o, AstPtr i) : AstNode(Kind::Index, l), object(std::move(o)), index(std::move(i)) {}
  AstPtr object;
  AstPtr index;
};

struct CallNode : AstNode {
  CallNode(int l, AstPtr c) : AstNode(Kind::Call, l), callee(std::move(c)) {}
  AstPtr callee;
  std::vector<AstPtr> positional;
  std::vector<std::pair<std::wstring, AstPtr>> keywords;
};

struct UnaryNode : AstNode {
  UnaryNode(int l, std::wstring o, AstPtr e) : AstNode(Kind::Unary, l), op(std::move(o)), operand(std::move(e)) {}
  std::wstring op; // "-" or "not"
  AstPtr operand;
};

struct BinaryNode : AstNode {
  BinaryNode(int l, std::wstring o, AstPtr a, AstPtr b)
      : AstNode(Kind::Binary, l), op(std::move(o)), left(std::move(a)), right(std::move(b)) {}
  std::wstring op; // + - * / ^ == != < > <= >= and or
  AstPtr left, right;
};

struct AsNode : AstNode {
  AsNode(int l, AstPtr e, std::wstring c) : AstNode(Kind::As, l), operand(std::move(e)), className(std::move(c)) {}
  AstPtr operand;
  std::wstring className;
};

struct AssignNode : AstNode {
  AssignNode(int l, std::wstring o, AstPtr t, AstPtr v)
      : AstNode(Kind::Assign, l), op(std::move(o)), target(std::move(t)), value(std::move(v)) {}
  std::wstring op; // = += -= *= /=
  AstPtr target;   // Var, Property or Index
  AstPtr value;
};

struct BlockNode : AstNode {
  explicit BlockNode(int l) : AstNode(Kind::Block, l) {}
  std::vector<AstPtr> body;
};

struct IfNode : AstNode {
  explicit IfNode(int l) : AstNode(Kind::If, l) {}
  AstPtr condition, then, otherwise; // otherwise may be null
};

struct ForLoopNode : AstNode {
  explicit ForLoopNode(int l) : AstNode(Kind::ForLoop, l) {}
  std::wstring var;
  AstPtr from, to, by; // for var = from to to [by by]
  AstPtr sequence;     // for var in sequence
  AstPtr where;        // may be null
  AstPtr body;
  bool collect = false;
};

struct WhileNode : AstNode {
  explicit WhileNode(int l) : AstNode(Kind::While, l) {}
  AstPtr condition, body;
};

struct FnDefNode : AstNode {
  explicit FnDefNode(int l) : AstNode(Kind::FnDef, l) {}
  std::wstring name;
  std::vector<std::wstring> params;
  std::vector<std::pair<std::wstring, AstPtr>> keywordParams; // with their defaults
  AstPtr body;
};

struct TryNode : AstNode {
  explicit TryNode(int l) : AstNode(Kind::Try, l) {}
  AstPtr body, handler;
};

struct ThrowNode : AstNode {
  explicit ThrowNode(int l) : AstNode(Kind::Throw, l) {}
  AstPtr message; // null: throw the error being handled again
};

// local a, b = 1 / global c
struct DeclareNode : AstNode {
  DeclareNode(int l, bool g) : AstNode(Kind::Declare, l), global(g) {}
  bool global;
  std::vector<std::pair<std::wstring, AstPtr>> names; // initial values may be null
};

struct ReturnNode : AstNode {
  explicit ReturnNode(int l) : AstNode(Kind::Return, l) {}
  AstPtr value; // may be null
};

// A context expression: `undo on <body>`, `undo "label" off <body>`,
// `with animate on <body>`, `at time 10 <body>`. The context's handler
// (RegisterScriptContext) runs the body.
struct ContextNode : AstNode {
  explicit ContextNode(int l) : AstNode(Kind::Context, l) {}
  std::wstring name; // "undo", "animate", "at time", ...
  AstPtr label;      // may be null
  AstPtr setting;
  AstPtr body;
};

// A parsed script: its top-level expressions. Functions defined in it keep
// the whole program alive, since their bodies live in it.
struct ScriptProgram {
  std::vector<AstPtr> body;
};
