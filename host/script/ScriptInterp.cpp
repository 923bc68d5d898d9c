/*
 * Computes the value of a script by walking its syntax tree. Eval is the way into each node: it
 * counts the step, lets EvalNode act by node kind, and puts a line on errors; EvalNode calls Eval
 * for the children. A null scope means top level, where new names become globals, while blocks,
 * loops and function calls open scopes linked to a parent. Failures travel as ScriptError and a
 * return as ReturnSignal, both as C++ exceptions. Run starts the walk and manages the state that
 * nested runs share, such as the step count.
 */
#include "ScriptInterp.h"

#include "ArrayCycles.h"
#include "CoreInterfaces.h"
#include "HostObjectAccess.h"
#include "ScriptError.h"

#include <cmath>
#include <cstdint>
#include <cwctype>

namespace {

// Calls nest no deeper than this; a runaway recursion becomes a script error
// instead of overflowing the stack.
constexpr int kMaxCallDepth = 200;
// No index or bit position beyond this: a typo must not allocate gigabytes.
constexpr int kMaxIndex = 1 << 24;

using K = ScriptValue::Kind;
using AK = AstNode::Kind;

// Thrown by a return expression and caught by UserFunction::Call, or by Run when no function is
// active. It derives from no exception class, so the handlers in Eval and in a script's try let it
// pass.
struct ReturnSignal {
  ScriptValue value;
};

// Counts script functions only, across nested runs; native functions do not raise it.
int callDepth = 0;
// The step budget (0: none), the steps the outermost run has taken, and how
// many runs are open (a script may start another through a host call).
unsigned long long stepBudget = 0;
unsigned long long stepsTaken = 0;
int openRuns = 0;
// Messages of the errors whose handlers are running, innermost last. The try expression pushes and
// pops them; throw without a message and CurrentException read the last one.
std::vector<std::wstring> handledErrors;

std::wstring Lower(std::wstring_view name) {
  std::wstring k(name);
  for (auto& c : k) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return k;
}

// Keeps the low 32 bits, so 2147483647 + 1 becomes -2147483648. The way through unsigned types
// avoids signed overflow, which C++ leaves undefined.
int Wrap(long long v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned long long>(v))); }

ScriptValue Eval(const AstNode& n, const ScopePtr& scope);

// ---- variables

ScriptValue* FindLocal(const ScopePtr& scope, const std::wstring& key) {
  // Goes from the innermost scope outwards, so an inner name hides an outer one. The key must be
  // lower-case already, as the scopes store their names that way.
  for (ScriptScope* s = scope.get(); s; s = s->parent.get()) {
    auto it = s->vars.find(key);
    if (it != s->vars.end()) return &it->second;
  }
  return nullptr;
}

ScriptValue GetVar(const ScopePtr& scope, const std::wstring& name) {
  const std::wstring key = Lower(name);
  // Locals hide globals, and globals hide core interfaces. A name found nowhere reads as undefined
  // and raises no error.
  if (ScriptValue* v = FindLocal(scope, key)) return *v;
  if (auto v = GetScriptGlobal(name)) return *v;
  if (FPInterface* fpi = GetCOREInterfaceByName(name.c_str())) return ScriptValue(fpi);
  return {};
}

// Sets an existing local or global; a new name becomes a global at top level
// and a local of the innermost scope elsewhere.
void SetVar(const ScopePtr& scope, const std::wstring& name, ScriptValue value) {
  const std::wstring key = Lower(name);
  if (ScriptValue* v = FindLocal(scope, key)) {
    *v = std::move(value);
  } else if (!scope || GetScriptGlobal(name)) {
    // A read-only global counts as existing too, so assigning to it inside a block raises an error
    // instead of making a local that hides it.
    SetScriptGlobal(name, std::move(value));
  } else {
    scope->vars[key] = std::move(value);
  }
}

// ---- operators

[[noreturn]] void NoOperator(const std::wstring& op, const ScriptValue& a) {
  ThrowScriptError(L"No \"" + op + L"\" function for " + a.Repr());
}

bool IsNumber(const ScriptValue& v) { return v.Is(K::Integer) || v.Is(K::Float); }

ScriptValue Arithmetic(const std::wstring& op, const ScriptValue& a, const ScriptValue& b) {
  // Two integers stay integers: 7 / 2 is 3 and -7 / 2 is -3. With one float among them both are
  // taken as floats, so 7 / 2.0 is 3.5. A pair or operator that no branch handles falls through to
  // the error at the end.
  if (a.Is(K::Integer) && b.Is(K::Integer)) {
    const long long x = a.AsInt(), y = b.AsInt();
    if (op == L"+") return Wrap(x + y);
    if (op == L"-") return Wrap(x - y);
    if (op == L"*") return Wrap(x * y);
    if (op == L"/") {
      if (y == 0) ThrowScriptError(L"Divide by zero");
      // Divided as long long, since -2147483648 / -1 does not fit an int; the quotient wraps back
      // to -2147483648.
      return Wrap(x / y);
    }
    // A negative exponent goes on to the float branch, so 2 ^ -1 is 0.5.
    if (op == L"^" && y >= 0) {
      std::uint32_t result = 1, base = static_cast<std::uint32_t>(x);
      // Squares the base for each bit of the exponent and multiplies it in where the bit is set.
      // For 3 ^ 5 the result goes 1, 3, 243 while the base goes 3, 9, 81. The unsigned type makes
      // overflow wrap as in the other integer operators.
      for (long long e = y; e > 0; e >>= 1, base *= base)
        if (e & 1) result *= base;
      return static_cast<std::int32_t>(result);
    }
  }
  if (IsNumber(a) && IsNumber(b)) {
    const float x = a.AsFloat(), y = b.AsFloat();
    if (op == L"+") return x + y;
    if (op == L"-") return x - y;
    if (op == L"*") return x * y;
    if (op == L"/") {
      if (y == 0.0f) ThrowScriptError(L"Divide by zero");
      return x / y;
    }
    if (op == L"^") return ToScriptFloat(std::pow(static_cast<double>(x), static_cast<double>(y)));
  }
  if (a.Is(K::String) && b.Is(K::String) && op == L"+") return a.AsString() + b.AsString();
  if (a.Is(K::Point3) && b.Is(K::Point3)) {
    if (op == L"+") return a.AsPoint3() + b.AsPoint3();
    if (op == L"-") return a.AsPoint3() - b.AsPoint3();
  }
  if (a.Is(K::Point3) && IsNumber(b)) {
    if (op == L"*") return a.AsPoint3() * b.AsFloat();
    if (op == L"/") {
      if (b.AsFloat() == 0.0f) ThrowScriptError(L"Divide by zero");
      return a.AsPoint3() / b.AsFloat();
    }
  }
  if (IsNumber(a) && b.Is(K::Point3) && op == L"*") return b.AsPoint3() * a.AsFloat();
  if (a.Is(K::Color) && b.Is(K::Color)) {
    const ::Point3 x = a.AsColor(), y = b.AsColor();
    if (op == L"+") return ::Color(x + y);
    if (op == L"-") return ::Color(x - y);
  }
  NoOperator(op, a);
}

// Only the sign of the answer counts: a string comparison may give more than 1 or less than -1.
// Strings compare by character code, so case matters; other pairs of kinds raise an error.
int Compare(const std::wstring& op, const ScriptValue& a, const ScriptValue& b) {
  if (IsNumber(a) && IsNumber(b)) {
    if (a.Is(K::Integer) && b.Is(K::Integer)) return a.AsInt() < b.AsInt() ? -1 : a.AsInt() > b.AsInt();
    return a.AsFloat() < b.AsFloat() ? -1 : a.AsFloat() > b.AsFloat();
  }
  if (a.Is(K::String) && b.Is(K::String)) return a.AsString().compare(b.AsString());
  NoOperator(op, a);
}

ScriptValue Binary(const std::wstring& op, const ScriptValue& a, const ScriptValue& b) {
  // Equality is defined for every pair of values through Equals, whereas the order operators
  // accept just two numbers or two strings.
  if (op == L"==") return a.Equals(b);
  if (op == L"!=") return !a.Equals(b);
  if (op == L"<") return Compare(op, a, b) < 0;
  if (op == L">") return Compare(op, a, b) > 0;
  if (op == L"<=") return Compare(op, a, b) <= 0;
  if (op == L">=") return Compare(op, a, b) >= 0;
  return Arithmetic(op, a, b);
}

// ---- members and indexes

int CheckedIndex(const ScriptValue& index) {
  // Script indexes start at 1, so 0 is refused like a negative one; callers subtract 1 for the C++
  // position. The upper limit is 16777216.
  const int i = index.AsInt();
  if (i < 1 || i > kMaxIndex) ThrowScriptError(L"Index out of range: " + index.Repr());
  return i;
}

ScriptValue GetMember(const ScriptValue& obj, const std::wstring& name) {
  auto is = [&](const wchar_t* n) { return SameName(name, n); };
  // A break leaves the switch for the shared error at the end, so kinds that do not know the name
  // fail with the same message.
  switch (obj.GetKind()) {
  case K::Array:
    if (is(L"count")) return static_cast<int>(obj.AsArray()->size());
    break;
  case K::String:
    if (is(L"count")) return static_cast<int>(obj.AsString().size());
    break;
  case K::BitArray:
    if (is(L"count")) return obj.AsBitArray().GetSize();
    if (is(L"numberSet")) return obj.AsBitArray().NumberSet();
    break;
  case K::Point3: {
    const ::Point3 p = obj.AsPoint3();
    if (is(L"x")) return p.x;
    if (is(L"y")) return p.y;
    if (is(L"z")) return p.z;
    break;
  }
  case K::Color: {
    const ::Color c = obj.AsColor();
    // Channels are held as 0 to 1 and shown to scripts as 0 to 255, so a stored 0.5 reads as
    // 127.5.
    if (is(L"r")) return c.r * 255.0f;
    if (is(L"g")) return c.g * 255.0f;
    if (is(L"b")) return c.b * 255.0f;
    break;
  }
  case K::HostObject: return HostObjectAccess::GetProperty(obj.AsHostObject(), name);
  case K::Interface:
    if (auto v = HostObjectAccess::GetInterfaceMember(obj.AsInterface(), name)) return *v;
    break;
  default: break;
  }
  ThrowScriptError(L"Unknown property: \"" + name + L"\" in " + obj.Repr());
}

// Sets a member. Answers the changed value for values that are copies
// (point3, colour), which the caller stores back; undefined otherwise.
std::optional<ScriptValue> SetMember(const ScriptValue& obj, const std::wstring& name, const ScriptValue& v) {
  auto is = [&](const wchar_t* n) { return SameName(name, n); };
  switch (obj.GetKind()) {
  case K::Point3: {
    ::Point3 p = obj.AsPoint3();
    if (is(L"x")) p.x = v.AsFloat();
    else if (is(L"y")) p.y = v.AsFloat();
    else if (is(L"z")) p.z = v.AsFloat();
    else break;
    return ScriptValue(p);
  }
  case K::Color: {
    ::Color c = obj.AsColor();
    // The inverse of the scaling in GetMember: assigning 51 stores 0.2.
    if (is(L"r")) c.r = v.AsFloat() / 255.0f;
    else if (is(L"g")) c.g = v.AsFloat() / 255.0f;
    else if (is(L"b")) c.b = v.AsFloat() / 255.0f;
    else break;
    return ScriptValue(c);
  }
  case K::HostObject: HostObjectAccess::SetProperty(obj.AsHostObject(), name, v); return std::nullopt;
  case K::Interface:
    if (HostObjectAccess::SetInterfaceProperty(obj.AsInterface(), name, v)) return std::nullopt;
    break;
  default: break;
  }
  ThrowScriptError(L"Unknown property: \"" + name + L"\" in " + obj.Repr());
}

// The first item of a named-item array whose name is name (case ignored),
// or undefined.
ScriptValue ItemNamed(const ScriptValue::ArrayData& items, const std::wstring& name) {
  for (const ScriptValue& item : items) {
    // Deleted objects are passed over before their name is asked for.
    if (!item.Is(K::HostObject) || item.IsDeleted()) continue;
    const ScriptValue itemName = HostObjectAccess::GetProperty(item.AsHostObject(), L"name");
    if (itemName.Is(K::String) && SameName(itemName.AsString(), name)) return item;
  }
  return {};
}

ScriptValue GetIndex(const ScriptValue& obj, const ScriptValue& index) {
  switch (obj.GetKind()) {
  case K::Array: {
    const auto items = obj.AsArray();
    // Text works as an index only on arrays marked namedItems; on other arrays it goes on to the
    // numeric check.
    if (items->namedItems && (index.Is(K::Name) || index.Is(K::String))) return ItemNamed(*items, index.AsText());
    const int i = CheckedIndex(index);
    // Reading past the end gives undefined: #(1, 2)[5] is undefined, while index 0 raises an error
    // in CheckedIndex.
    return i <= static_cast<int>(items->size()) ? (*items)[static_cast<std::size_t>(i - 1)] : ScriptValue();
  }
  case K::String: {
    const std::wstring& s = obj.AsString();
    const int i = index.AsInt();
    // Stricter than an array: an index past the end of a string is an error.
    if (i < 1 || i > static_cast<int>(s.size())) ThrowScriptError(L"Index out of range: " + index.Repr());
    return std::wstring(1, s[static_cast<std::size_t>(i - 1)]);
  }
  case K::BitArray: return obj.AsBitArray()[CheckedIndex(index) - 1] != 0;
  case K::Point3: {
    const int i = index.AsInt();
    if (i < 1 || i > 3) ThrowScriptError(L"Index out of range: " + index.Repr());
    return obj.AsPoint3()[i - 1];
  }
  case K::HostObject:
    for (HostObjectHooks* h : ScriptGlobalsAccess::Hooks())
      if (auto v = h->GetIndex(obj.AsHostObject(), index)) return *v;
    ThrowScriptError(L"Cannot index " + obj.Repr());
  default: ThrowScriptError(L"Cannot index " + obj.Repr());
  }
}

// Like SetMember: answers the changed copy for bit arrays and point3s.
std::optional<ScriptValue> SetIndex(const ScriptValue& obj, const ScriptValue& index, const ScriptValue& v) {
  switch (obj.GetKind()) {
  case K::Array: {
    const auto items = obj.AsArray();
    // The check comes before the resize, so its upper limit also bounds how far one assignment can
    // grow the array.
    const auto i = static_cast<std::size_t>(CheckedIndex(index));
    // The gap is filled with undefined: setting item 4 of #(1) gives four items, the second and
    // third undefined. The storage is shared with the script's value, so nothing has to be stored
    // back.
    if (items->size() < i) items->resize(i);
    (*items)[i - 1] = v;
    return std::nullopt;
  }
  case K::BitArray: {
    ::BitArray bits = obj.AsBitArray();
    bits.Set(CheckedIndex(index) - 1, v.AsBool());
    return ScriptValue(bits);
  }
  case K::Point3: {
    ::Point3 p = obj.AsPoint3();
    const int i = index.AsInt();
    if (i < 1 || i > 3) ThrowScriptError(L"Index out of range: " + index.Repr());
    p[i - 1] = v.AsFloat();
    return ScriptValue(p);
  }
  case K::HostObject:
    for (HostObjectHooks* h : ScriptGlobalsAccess::Hooks())
      if (h->SetIndex(obj.AsHostObject(), index, v)) return std::nullopt;
    ThrowScriptError(L"Cannot set an index of " + obj.Repr());
  default: ThrowScriptError(L"Cannot set an index of " + obj.Repr());
  }
}

// ---- properties of animatable properties

// `x.prop.controller`: what x's property prop holds is a value, but the
// controller belongs to the property itself, so the hooks are asked for the
// dotted name "prop.controller" of x first. Answers nothing when x is no
// host object or no hook knows the name; the plain reading then applies.
std::optional<ScriptValue> GetSubAnimMember(const PropertyNode& p, const ScopePtr& scope) {
  // Applies only where `controller` follows another property. For `$b.height.controller` the owner
  // is `$b` and the hooks are asked for "height.controller".
  if (!SameName(p.name, L"controller") || p.object->kind != AK::Property) return std::nullopt;
  const auto& inner = static_cast<const PropertyNode&>(*p.object);
  const ScriptValue owner = Eval(*inner.object, scope);
  if (!owner.Is(K::HostObject)) return std::nullopt;
  const std::wstring dotted = inner.name + L".controller";
  for (HostObjectHooks* h : ScriptGlobalsAccess::Hooks())
    if (auto v = h->GetProperty(owner.AsHostObject(), dotted)) return v;
  return std::nullopt;
}

// The writing counterpart of GetSubAnimMember. False sends AssignTo on to the ordinary property
// assignment.
bool SetSubAnimMember(const PropertyNode& p, const ScriptValue& value, const ScopePtr& scope) {
  if (!SameName(p.name, L"controller") || p.object->kind != AK::Property) return false;
  const auto& inner = static_cast<const PropertyNode&>(*p.object);
  const ScriptValue owner = Eval(*inner.object, scope);
  if (!owner.Is(K::HostObject)) return false;
  const std::wstring dotted = inner.name + L".controller";
  for (HostObjectHooks* h : ScriptGlobalsAccess::Hooks())
    if (h->SetProperty(owner.AsHostObject(), dotted, value)) return true;
  return false;
}

// ---- assignment

void AssignTo(const AstNode& target, ScriptValue value, const ScopePtr& scope) {
  // Works outwards through values that are copies. For `n.pos.x = 5` with a point3 in pos,
  // SetMember answers a changed point3, which is then assigned to `n.pos`; the host object n takes
  // it and answers nothing, which ends the recursion.
  switch (target.kind) {
  case AK::Var: SetVar(scope, static_cast<const VarNode&>(target).name, std::move(value)); return;
  case AK::Property: {
    const auto& p = static_cast<const PropertyNode&>(target);
    if (SetSubAnimMember(p, value, scope)) return;
    const ScriptValue obj = Eval(*p.object, scope);
    if (auto changed = SetMember(obj, p.name, value)) AssignTo(*p.object, std::move(*changed), scope);
    return;
  }
  case AK::Index: {
    const auto& ix = static_cast<const IndexNode&>(target);
    const ScriptValue obj = Eval(*ix.object, scope);
    const ScriptValue index = Eval(*ix.index, scope);
    // A changed copy is stored back in the expression it came from: with p as [1,2,3], `p[2] = 7`
    // assigns [1,7,3] to p.
    if (auto changed = SetIndex(obj, index, value)) AssignTo(*ix.object, std::move(*changed), scope);
    // A property's array is a copy of what its owner holds (a table
    // parameter's entries): the changed array goes back through the property.
    else if (obj.Is(K::Array) && ix.object->kind == AK::Property) AssignTo(*ix.object, obj, scope);
    return;
  }
  default: ThrowScriptError(L"Cannot assign to this expression");
  }
}

// ---- functions

// A script function. It sees the locals of the block it was defined in only
// while that block runs: it holds its scope weakly, since the scope in turn
// holds the function by name and a strong hold would keep both alive forever.
class UserFunction : public ScriptCallable {
public:
  UserFunction(std::shared_ptr<ScriptProgram> program, const FnDefNode& def, const ScopePtr& closure)
      : program_(std::move(program)), def_(def), closure_(closure), local_(closure != nullptr) {}

  std::wstring Name() const override { return def_.name; }

  ScriptValue Call(ScriptArgs& args) override {
    args.CheckCount(def_.name, def_.params.size());
    // Keywords are checked before a scope is made or a default evaluated, so a misspelt one fails
    // before the function has had any effect.
    for (const auto& [key, value] : args.keywords) {
      bool known = false;
      for (const auto& kp : def_.keywordParams) known = known || SameName(kp.first, key);
      if (!known) ThrowScriptError(L"Unknown keyword argument: " + key + L" in call to " + def_.name);
    }
    if (callDepth >= kMaxCallDepth) ThrowScriptError(L"Stack overflow: calls nested too deeply in " + def_.name);
    // Lowers the count on every way out, including a script error or a return signal passing
    // through.
    struct DepthGuard {
      DepthGuard() { ++callDepth; }
      ~DepthGuard() { --callDepth; }
    } guard;
    auto scope = std::make_shared<ScriptScope>();
    // The parent is the scope of the definition, not the caller's, so a function does not see the
    // locals of whoever calls it. The strong pointer keeps that scope alive for the length of the
    // call.
    scope->parent = closure_.lock();
    if (local_ && !scope->parent)
      ThrowScriptError(L"Function " + def_.name + L" was defined in a block that has ended");
    for (std::size_t i = 0; i < def_.params.size(); ++i) scope->vars[Lower(def_.params[i])] = args.positional[i];
    // Positional parameters are bound first and keywords in their order, so a default can use any
    // of the earlier names: with a given as 3, a default of a * 2 yields 6. A default is evaluated
    // anew in each call that omits its keyword.
    for (const auto& [name, fallback] : def_.keywordParams) {
      const ScriptValue* given = args.Keyword(name);
      scope->vars[Lower(name)] = given ? *given : Eval(*fallback, scope);
    }
    // A return ends just the innermost running function. Without one, the value of the body is the
    // result.
    try {
      return Eval(*def_.body, scope);
    } catch (ReturnSignal& r) {
      return std::move(r.value);
    }
  }

private:
  std::shared_ptr<ScriptProgram> program_; // keeps def_ alive
  const FnDefNode& def_;
  std::weak_ptr<ScriptScope> closure_;
  // Whether the function had a scope when defined. It tells a top-level function, which rightly
  // has no parent, from one whose block has ended and left closure_ expired.
  bool local_;
};

std::shared_ptr<ScriptProgram> currentProgram;

// ---- loops

ScriptValue RunLoop(const ForLoopNode& n, const ScopePtr& scope) {
  // One scope serves all passes and the loop variable is overwritten in it. Since it is not null,
  // a new name assigned directly in the body stays local to the loop even at top level.
  auto loopScope = std::make_shared<ScriptScope>();
  loopScope->parent = scope;
  const std::wstring var = Lower(n.var);
  ScriptValue::ArrayData collected;
  auto step = [&](ScriptValue item) {
    loopScope->vars[var] = std::move(item);
    // A pass refused by where adds nothing to the collected array: for 1 to 4 where i > 2,
    // collecting i * i gives #(9, 16).
    if (n.where && !Eval(*n.where, loopScope).AsBool()) return;
    ScriptValue v = Eval(*n.body, loopScope);
    if (n.collect) collected.push_back(std::move(v));
  };
  if (n.sequence) {
    // Evaluated in the outer scope and once, so it may use an outer variable with the same name as
    // the loop variable.
    const ScriptValue seq = Eval(*n.sequence, scope);
    if (seq.Is(K::Array)) {
      const ScriptValue::ArrayData items = *seq.AsArray(); // the body may change the array
      for (const auto& item : items) step(item);
    } else if (seq.Is(K::BitArray)) {
      // Loops over a copy, as for arrays. Bit positions start at 0 and script numbers at 1, so
      // #{1..3, 5} visits 1, 2, 3 and 5.
      const ::BitArray bits = seq.AsBitArray();
      for (int i = 0; i < bits.GetSize(); ++i)
        if (bits[i]) step(i + 1);
    } else {
      ThrowScriptError(L"Cannot loop over " + seq.Repr());
    }
  } else {
    const ScriptValue from = Eval(*n.from, scope), to = Eval(*n.to, scope);
    const ScriptValue by = n.by ? Eval(*n.by, scope) : ScriptValue(1);
    if (from.Is(K::Integer) && to.Is(K::Integer) && by.Is(K::Integer)) {
      const long long b = by.AsInt();
      if (b == 0) ThrowScriptError(L"Loop step is zero");
      // The counter is wider than int, so a loop up to 2147483647 can step past its end and stop.
      // From 5 to 1 by -2 visits 5, 3 and 1; with a positive step a start above the end runs no
      // pass.
      for (long long i = from.AsInt(); b > 0 ? i <= to.AsInt() : i >= to.AsInt(); i += b) step(static_cast<int>(i));
    } else {
      // One float among the three makes the whole loop count in double, with each item narrowed to
      // float: 0 to 1 by 0.25 visits five values, both ends included.
      const double b = by.AsFloat(), last = to.AsFloat();
      if (b == 0 || !std::isfinite(b)) ThrowScriptError(L"Loop step is zero");
      for (double i = from.AsFloat(); b > 0 ? i <= last : i >= last; i += b) step(ToScriptFloat(i));
    }
  }
  return n.collect ? ScriptValue::Array(std::move(collected)) : ScriptValue::Ok();
}

// ---- the node walk

ScriptValue EvalNode(const AstNode& node, const ScopePtr& scope) {
  switch (node.kind) {
  case AK::Literal: return static_cast<const LiteralNode&>(node).value;
  case AK::ArrayLit: {
    ScriptValue::ArrayData items;
    for (const auto& item : static_cast<const ArrayLitNode&>(node).items) items.push_back(Eval(*item, scope));
    return ScriptValue::Array(std::move(items));
  }
  case AK::BitArrayLit: {
    ::BitArray bits;
    for (const auto& [first, last] : static_cast<const BitArrayLitNode&>(node).ranges) {
      const int a = CheckedIndex(Eval(*first, scope));
      const int b = last ? CheckedIndex(Eval(*last, scope)) : a;
      // A range whose last is below its first sets no bits, so #{5..3} is empty.
      for (int i = a; i <= b; ++i) bits.Set(i - 1);
    }
    return bits;
  }
  case AK::Point3Lit: {
    const auto& p = static_cast<const Point3LitNode&>(node);
    return ::Point3(Eval(*p.x, scope).AsFloat(), Eval(*p.y, scope).AsFloat(), Eval(*p.z, scope).AsFloat());
  }
  case AK::Var: return GetVar(scope, static_cast<const VarNode&>(node).name);
  case AK::Path: return ScriptGlobalsAccess::ResolvePath(static_cast<const PathNode&>(node).path);
  case AK::Property: {
    const auto& p = static_cast<const PropertyNode&>(node);
    if (auto v = GetSubAnimMember(p, scope)) return *v;
    return GetMember(Eval(*p.object, scope), p.name);
  }
  case AK::Index: {
    const auto& ix = static_cast<const IndexNode&>(node);
    const ScriptValue obj = Eval(*ix.object, scope);
    return GetIndex(obj, Eval(*ix.index, scope));
  }
  case AK::Call: {
    const auto& c = static_cast<const CallNode&>(node);
    const ScriptValue callee = Eval(*c.callee, scope);
    // Class values are functions too, so calling one reaches ScriptClass::Call and its constructor
    // by this same path.
    if (!callee.Is(K::Function)) ThrowScriptError(L"Call needs a function, got: " + callee.Repr());
    ScriptArgs args;
    for (const auto& a : c.positional) args.positional.push_back(Eval(*a, scope));
    for (const auto& [key, a] : c.keywords) args.keywords.emplace_back(key, Eval(*a, scope));
    return callee.AsFunction()->Call(args);
  }
  case AK::Unary: {
    const auto& u = static_cast<const UnaryNode&>(node);
    const ScriptValue v = Eval(*u.operand, scope);
    if (u.op == L"not") return !v.AsBool();
    // Widened before negating, because the negative of -2147483648 does not fit an int; it wraps
    // back to itself.
    if (v.Is(K::Integer)) return Wrap(-static_cast<long long>(v.AsInt()));
    if (v.Is(K::Float)) return -v.AsFloat();
    if (v.Is(K::Point3)) return -v.AsPoint3();
    NoOperator(L"-", v);
  }
  case AK::Binary: {
    const auto& b = static_cast<const BinaryNode&>(node);
    // The right side is evaluated only if the left has not decided the result, so it may rely on a
    // test made on the left. The answer is a boolean, not one of the operands.
    if (b.op == L"and") return Eval(*b.left, scope).AsBool() && Eval(*b.right, scope).AsBool();
    if (b.op == L"or") return Eval(*b.left, scope).AsBool() || Eval(*b.right, scope).AsBool();
    // Stored in its own statement to fix the order left before right; C++ does not fix it for the
    // arguments of one call.
    const ScriptValue left = Eval(*b.left, scope);
    return Binary(b.op, left, Eval(*b.right, scope));
  }
  case AK::As: {
    const auto& a = static_cast<const AsNode&>(node);
    return ScriptInterp::Convert(Eval(*a.operand, scope), a.className);
  }
  case AK::Assign: {
    const auto& a = static_cast<const AssignNode&>(node);
    ScriptValue value = Eval(*a.value, scope);
    // Takes the operator off the front: for `a += 2` with a as 5 it computes 5 + 2 and then
    // assigns 7. The new value is also the value of the expression, so assignments can be chained.
    if (a.op != L"=") value = Binary(a.op.substr(0, 1), Eval(*a.target, scope), value);
    AssignTo(*a.target, value, scope);
    return value;
  }
  case AK::Block: {
    // Names first assigned in the block live in this scope and go with it. The value is that of
    // the last expression, or undefined for an empty block.
    auto inner = std::make_shared<ScriptScope>();
    inner->parent = scope;
    ScriptValue last;
    for (const auto& e : static_cast<const BlockNode&>(node).body) last = Eval(*e, inner);
    return last;
  }
  case AK::If: {
    const auto& i = static_cast<const IfNode&>(node);
    if (Eval(*i.condition, scope).AsBool()) return Eval(*i.then, scope);
    return i.otherwise ? Eval(*i.otherwise, scope) : ScriptValue();
  }
  case AK::Context: {
    const auto& c = static_cast<const ContextNode&>(node);
    const ScriptContextHandler* handler = ScriptGlobalsAccess::Context(c.name);
    if (!handler) ThrowScriptError(L"Unknown context: " + c.name);
    ScriptContextCall call;
    call.setting = Eval(*c.setting, scope);
    if (c.label) call.label = Eval(*c.label, scope);
    // Captures this frame by reference, so the handler has to run the body before it returns and
    // must not keep it for later.
    call.body = [&] { return Eval(*c.body, scope); };
    return (*handler)(call);
  }
  case AK::ForLoop: return RunLoop(static_cast<const ForLoopNode&>(node), scope);
  case AK::While: {
    const auto& w = static_cast<const WhileNode&>(node);
    while (Eval(*w.condition, scope).AsBool()) Eval(*w.body, scope);
    return {};
  }
  case AK::FnDef: {
    const auto& f = static_cast<const FnDefNode&>(node);
    ScriptValue fn = ScriptValue::Function(std::make_shared<UserFunction>(currentProgram, f, scope));
    // Defines the name in the innermost scope without looking for an outer one, so it hides an
    // outer function where an assignment would replace it.
    if (scope) scope->vars[Lower(f.name)] = fn;
    else SetScriptGlobal(f.name, fn);
    return fn;
  }
  case AK::Try: {
    const auto& t = static_cast<const TryNode&>(node);
    try {
      // Catching ScriptError is enough: Eval has turned host and standard exceptions from the body
      // into that type on their way here.
      return Eval(*t.body, scope);
    } catch (const ScriptError& e) {
      handledErrors.push_back(e.Message());
      // Takes the message off even if the handler throws, so an enclosing handler finds its own
      // error on top again.
      struct Pop {
        ~Pop() { handledErrors.pop_back(); }
      } pop;
      return Eval(*t.handler, scope);
    }
  }
  case AK::Throw: {
    const auto& t = static_cast<const ThrowNode&>(node);
    if (t.message) ThrowScriptError(Eval(*t.message, scope).ToText());
    if (handledErrors.empty()) ThrowScriptError(L"throw without an error to throw again");
    // Raises a new error with the same message; it carries the line of this throw, not the line of
    // the first failure.
    ThrowScriptError(handledErrors.back());
  }
  case AK::Declare: {
    const auto& d = static_cast<const DeclareNode&>(node);
    ScriptValue last;
    for (const auto& [name, init] : d.names) {
      // The initial value is computed before the name exists here, so `local x = x + 1` with an
      // outer x of 4 gives a local 5.
      last = init ? Eval(*init, scope) : ScriptValue();
      if (d.global || !scope) {
        // A global declared without a value keeps the one it already has. At top level a local
        // declaration also lands here, as there is no scope to hold it.
        if (init || !GetScriptGlobal(name)) SetScriptGlobal(name, last);
      } else {
        scope->vars[Lower(name)] = last;
      }
    }
    return last;
  }
  case AK::Return: {
    const auto& r = static_cast<const ReturnNode&>(node);
    throw ReturnSignal{r.value ? Eval(*r.value, scope) : ScriptValue()};
  }
  }
  ThrowScriptError(L"Unknown expression");
}

std::wstring Widen(const char* s) {
  std::wstring out;
  // Each byte becomes one character; the cast through unsigned char keeps bytes above 127 from
  // turning negative first. A null pointer gives an empty text.
  for (; s && *s; ++s) out += static_cast<wchar_t>(static_cast<unsigned char>(*s));
  return out;
}

ScriptValue Eval(const AstNode& n, const ScopePtr& scope) {
  try {
    // Counted before the node runs, so that a try's handler spends a step
    // too and cannot catch the budget's error for good.
    if (stepBudget && ++stepsTaken > stepBudget)
      ThrowScriptError(FormatWide(L"Script stopped: it took more than %llu steps", stepBudget));
    return EvalNode(n, scope);
  } catch (ScriptError& e) {
    // ScriptError derives from MAXException, so this handler must stay first, or each level would
    // wrap the error again. The innermost node sees it first, and its line is the one that stays.
    e.SetLineIfUnknown(n.line);
    throw;
  } catch (const MAXException& e) {
    throw ScriptError(ScriptError::Kind::Runtime, e.ErrorMessage().str(), n.line);
  } catch (const std::exception& e) {
    throw ScriptError(ScriptError::Kind::Runtime, Widen(e.what()), n.line);
  }
}

// Reads a whole text as a number: blanks around it, a sign, digits, an
// optional fraction and exponent. Anything else is no number.
std::optional<double> ParseNumber(const std::wstring& text) {
  std::size_t a = 0, b = text.size();
  while (a < b && std::iswspace(static_cast<wint_t>(text[a]))) ++a;
  while (b > a && std::iswspace(static_cast<wint_t>(text[b - 1]))) --b;
  const std::wstring s = text.substr(a, b - a);
  std::size_t i = 0;
  if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) ++i;
  // Counts digits on both sides of the point, so "5." and ".5" are numbers and "." is not.
  std::size_t digits = 0;
  while (i < s.size() && std::iswdigit(static_cast<wint_t>(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == L'.') {
    ++i;
    while (i < s.size() && std::iswdigit(static_cast<wint_t>(s[i]))) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == L'e' || s[i] == L'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == L'+' || s[j] == L'-')) ++j;
    // An exponent needs a digit: "1e+5" passes, "1e" and "1e+" do not.
    if (j >= s.size() || !std::iswdigit(static_cast<wint_t>(s[j]))) return std::nullopt;
    while (j < s.size() && std::iswdigit(static_cast<wint_t>(s[j]))) ++j;
    i = j;
  }
  // Anything left over makes the text no number, such as "12abc". The scan also rules out "inf"
  // and "0x10", which wcstod would accept.
  if (i != s.size()) return std::nullopt;
  return std::wcstod(s.c_str(), nullptr);
}

} // namespace

namespace ScriptInterp {

ScriptValue Run(const std::shared_ptr<ScriptProgram>& program, bool idleBetween) {
  struct ProgramGuard {
    // A script can start another run through a host call; the saved program comes back when the
    // inner run ends, also by an exception.
    std::shared_ptr<ScriptProgram> saved = currentProgram;
    ~ProgramGuard() { currentProgram = saved; }
  } guard;
  currentProgram = program;
  struct RunGuard {
    RunGuard() {
      // Only the outermost run resets the count, so nested runs draw on the same budget and cannot
      // renew it.
      if (openRuns++ == 0) stepsTaken = 0;
    }
    // Arrays left holding only one another are freed once no script runs,
    // when no half-built value can be in flight.
    ~RunGuard() {
      if (--openRuns == 0) ScriptArrays::CollectCycles();
    }
  } runGuard;
  ScriptValue last;
  try {
    for (const auto& e : program->body) {
      // The null scope marks top level: names first assigned here become globals and outlive the
      // run.
      last = Eval(*e, nullptr);
      if (idleBetween) ScriptGlobalsAccess::RunIdleHandler();
    }
  } catch (const ReturnSignal&) {
    throw ScriptError(ScriptError::Kind::Runtime, L"return outside a function");
  }
  return last;
}

// Eval reads the budget at each step, so a change applies at once, even to a run already under
// way.
void SetStepBudget(unsigned long long steps) { stepBudget = steps; }

unsigned long long GetStepBudget() { return stepBudget; }

std::optional<std::wstring> CurrentException() {
  if (handledErrors.empty()) return std::nullopt;
  return handledErrors.back();
}

ScriptValue Convert(const ScriptValue& v, const std::wstring& className) {
  if (SameName(className, L"string")) return v.ToText();
  const bool toInt = SameName(className, L"integer");
  if (!toInt && !SameName(className, L"float")) ThrowScriptError(L"Unknown class for 'as': " + className);
  double number = 0;
  if (v.Is(K::Integer)) {
    number = v.AsInt();
  } else if (v.Is(K::Float)) {
    number = v.AsFloat();
  } else if (v.Is(K::String)) {
    const auto parsed = ParseNumber(v.AsString());
    // Text that is no number converts to undefined, which a script can test for, while a value of
    // another kind raises an error.
    if (!parsed) return {};
    number = *parsed;
  } else {
    ThrowScriptError(L"Cannot convert " + v.Repr() + L" to " + className);
  }
  if (!toInt) return ToScriptFloat(number);
  // Checked as a double, because casting a value out of range to int is undefined in C++. Values
  // in range are cut towards zero: 2.9 becomes 2 and -2.9 becomes -2.
  if (!std::isfinite(number) || number >= 2147483648.0 || number < -2147483648.0)
    ThrowScriptError(L"Cannot convert " + v.Repr() + L" to integer: out of range");
  return static_cast<int>(number);
}

} // namespace ScriptInterp
