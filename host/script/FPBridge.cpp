/*
 * Carries values and calls between scripts and published interfaces. A call goes from script
 * arguments through FromScript into an FPParams list, through Invoke, and back through ToScript;
 * property access takes the same path with one value at most. ResultOf serves the case where no
 * target type is declared and picks one from the value itself. Failures of any of these steps are
 * raised as ScriptErrors, with FPStatus codes translated on the way. No state is kept between
 * calls.
 */
#include "FPBridge.h"

#include "ScriptError.h"

#include <algorithm>

namespace {

std::wstring TypeName(ParamType2 type) {
  switch (type) {
  case TYPE_FLOAT: return L"Float";
  case TYPE_INT: return L"Integer";
  case TYPE_BOOL: return L"Boolean";
  case TYPE_STRING:
  case TYPE_TSTR:
  case TYPE_TSTR_BV: return L"String";
  case TYPE_NAME: return L"Name";
  case TYPE_COLOR_BV: return L"Color";
  case TYPE_INODE: return L"node";
  case TYPE_REFTARG: return L"MAXWrapper";
  case TYPE_INDEX: return L"index";
  case TYPE_BITARRAY: return L"BitArray";
  case TYPE_INTERFACE: return L"Interface";
  case TYPE_POINT3: return L"Point3";
  case TYPE_RGBA: return L"Color";
  case TYPE_INODE_TAB: return L"array of nodes";
  case TYPE_REFTARG_TAB: return L"array of MAXWrappers";
  case TYPE_INT_TAB: return L"array of Integers";
  case TYPE_INDEX_TAB: return L"array of indexes";
  default: return L"type " + std::to_wstring(type);
  }
}

// The value, the wanted type and the parameter end up in one message, which closes for instance
// with "to type: index for index of getXRefFileName".
[[noreturn]] void Mismatch(const ScriptValue& v, ParamType2 type, std::wstring_view what) {
  ThrowScriptError(L"Unable to convert: " + v.Repr() + L" to type: " + TypeName(type) + L" for " + std::wstring(what));
}

// Runs a conversion that may raise a type error of its own, reporting it
// with the parameter's name.
template <class F>
auto Converted(const ScriptValue& v, ParamType2 type, std::wstring_view what, F convert) {
  // Only a ScriptError is replaced, and its own text is dropped; other exceptions pass through
  // unchanged.
  try {
    return convert();
  } catch (const ScriptError&) {
    Mismatch(v, type, what);
  }
}

// Calls item with 0 to n - 1 in order; a count of zero gives an empty array, not an undefined
// value.
ScriptValue ArrayOf(int n, const auto& item) {
  ScriptValue::ArrayData items;
  for (int i = 0; i < n; ++i) items.push_back(item(i));
  return ScriptValue::Array(std::move(items));
}

} // namespace

namespace FPBridge {

// Goes by the type tag the value carries. A null string, color, bit array, point or table becomes
// a default ScriptValue, whereas TYPE_VOID becomes Ok.
ScriptValue ToScript(const FPValue& v) {
  switch (v.type) {
  case TYPE_VOID: return ScriptValue::Ok();
  case TYPE_FLOAT: return v.f;
  case TYPE_INT: return v.i;
  case TYPE_BOOL: return v.i != 0;
  case TYPE_INDEX: return v.i + 1;
  case TYPE_STRING:
  case TYPE_TSTR:
  case TYPE_NAME:
  case TYPE_TSTR_BV: return v.s ? ScriptValue(v.s) : ScriptValue();
  case TYPE_COLOR_BV: return v.clr ? ScriptValue(*v.clr) : ScriptValue();
  case TYPE_INODE: return ScriptValue::FromNode(v.n);
  case TYPE_REFTARG: return ScriptValue::FromRefTarget(v.r);
  case TYPE_INTERFACE: return ScriptValue(v.fpi);
  case TYPE_BITARRAY: return v.bits ? ScriptValue(*v.bits) : ScriptValue();
  case TYPE_POINT3: return v.p ? ScriptValue(*v.p) : ScriptValue();
  case TYPE_RGBA: return v.clr ? ScriptValue(*v.clr) : ScriptValue();
  case TYPE_INODE_TAB:
  case TYPE_INODE_TAB_BV:
    if (!v.n_tab) return {};
    return ArrayOf(v.n_tab->Count(), [&](int i) { return ScriptValue::FromNode((*v.n_tab)[i]); });
  case TYPE_REFTARG_TAB:
    if (!v.r_tab) return {};
    return ArrayOf(v.r_tab->Count(), [&](int i) { return ScriptValue::FromRefTarget((*v.r_tab)[i]); });
  case TYPE_INT_TAB:
  case TYPE_INDEX_TAB: {
    if (!v.i_tab) return {};
    // Both tables hold ints and differ only in this shift: {0, 4} reads as 1 and 5 from an index
    // table and as 0 and 4 from an integer table.
    const int offset = v.type == TYPE_INDEX_TAB ? 1 : 0;
    return ArrayOf(v.i_tab->Count(), [&](int i) { return ScriptValue((*v.i_tab)[i] + offset); });
  }
  default: ThrowScriptError(L"Unsupported published value type: " + std::to_wstring(v.type));
  }
}

// Each case either loads out with the requested type or throws, so a caller never gets a
// half-converted value. For nodes, reference targets, interfaces, bit arrays and tables undefined
// is accepted and loaded as a null pointer; the other types leave it to the As... call to accept
// or refuse it.
FPValue FromScript(const ScriptValue& v, ParamType2 type, std::wstring_view what) {
  using K = ScriptValue::Kind;
  FPValue out;
  const bool undefined = v.IsUndefined();
  switch (type) {
  case TYPE_FLOAT: out.LoadFloat(Converted(v, type, what, [&] { return v.AsFloat(); })); break;
  case TYPE_INT: out.LoadInt(Converted(v, type, what, [&] { return v.AsInt(); })); break;
  case TYPE_BOOL: out.LoadBool(Converted(v, type, what, [&] { return v.AsBool(); }) ? TRUE : FALSE); break;
  // Script index 1 becomes 0. There is no range check here: 0 becomes -1 and large numbers pass,
  // so the called function has to test its bounds, as the xrefs interface does.
  case TYPE_INDEX: out.LoadIndex(Converted(v, type, what, [&] { return v.AsInt(); }) - 1); break;
  case TYPE_STRING:
  case TYPE_TSTR:
  case TYPE_NAME:
  // The temporary string lives until the end of this statement, so the pointer is valid throughout
  // LoadString. The type is handed on because four string types share this case.
  case TYPE_TSTR_BV: out.LoadString(Converted(v, type, what, [&] { return v.AsText(); }).c_str(), type); break;
  case TYPE_COLOR_BV: out.LoadColorByValue(Converted(v, type, what, [&] { return v.AsColor(); })); break;
  case TYPE_INODE:
    // Being a host object is not enough: one without a node is refused here, and one without a
    // reference target is refused in the next case.
    if (!undefined && !(v.Is(K::HostObject) && v.AsHostObject().node)) Mismatch(v, type, what);
    out.LoadNode(undefined ? nullptr : v.AsHostObject().node);
    break;
  case TYPE_REFTARG:
    if (!undefined && !(v.Is(K::HostObject) && v.AsHostObject().ref)) Mismatch(v, type, what);
    out.LoadRefTarg(undefined ? nullptr : v.AsHostObject().ref);
    break;
  case TYPE_INTERFACE:
    if (!undefined && !v.Is(K::Interface)) Mismatch(v, type, what);
    out.LoadInterface(undefined ? nullptr : v.AsInterface());
    break;
  case TYPE_POINT3: out.LoadPoint3(Converted(v, type, what, [&] { return v.AsPoint3(); })); break;
  case TYPE_RGBA: out.LoadColor(Converted(v, type, what, [&] { return v.AsColor(); })); break;
  case TYPE_BITARRAY: {
    if (undefined) { out.LoadBitArray(nullptr); break; }
    if (v.Is(K::BitArray)) { out.LoadBitArray(&v.AsBitArray()); break; }
    if (!v.Is(K::Array)) Mismatch(v, type, what);
    // An array is read as a list of one-based bit numbers: 1 and 3 set bits 0 and 2, and a
    // repeated number changes nothing. A number below 1 is refused before it can become a negative
    // bit position, and the error then shows the whole array rather than the item.
    BitArray bits;
    for (const auto& item : *v.AsArray()) {
      const int i = Converted(item, type, what, [&] { return item.AsInt(); });
      if (i < 1) Mismatch(v, type, what);
      bits.Set(i - 1);
    }
    out.LoadBitArray(&bits);
    break;
  }
  case TYPE_INODE_TAB:
  case TYPE_REFTARG_TAB:
  case TYPE_INT_TAB:
  case TYPE_INDEX_TAB: {
    // Undefined loads a null table, which the called function can tell from the empty table that
    // an empty array gives.
    if (undefined) {
      if (type == TYPE_INODE_TAB) out.LoadNodeTab(nullptr);
      else if (type == TYPE_REFTARG_TAB) out.LoadRefTargTab(nullptr);
      else if (type == TYPE_INT_TAB) out.LoadIntTab(nullptr);
      else out.LoadIndexTab(nullptr);
      break;
    }
    if (!v.Is(K::Array)) Mismatch(v, type, what);
    const auto items = v.AsArray();
    if (type == TYPE_INT_TAB || type == TYPE_INDEX_TAB) {
      Tab<int> tab;
      // Items 1 and 5 are stored as 0 and 4 for an index table and unchanged for an integer table.
      for (const auto& item : *items)
        tab.Append(Converted(item, type, what, [&] { return item.AsInt(); }) - (type == TYPE_INDEX_TAB ? 1 : 0));
      type == TYPE_INT_TAB ? out.LoadIntTab(&tab) : out.LoadIndexTab(&tab);
    } else if (type == TYPE_INODE_TAB) {
      Tab<INode*> tab;
      for (const auto& item : *items) {
        // Undefined is accepted in place of a whole table but not as an item in one, so the table
        // built here holds no null nodes. One bad item rejects the whole array.
        if (!item.Is(K::HostObject) || !item.AsHostObject().node) Mismatch(v, type, what);
        tab.Append(item.AsHostObject().node);
      }
      out.LoadNodeTab(&tab);
    } else {
      Tab<ReferenceTarget*> tab;
      for (const auto& item : *items) {
        if (!item.Is(K::HostObject) || !item.AsHostObject().ref) Mismatch(v, type, what);
        tab.Append(item.AsHostObject().ref);
      }
      out.LoadRefTargTab(&tab);
    }
    break;
  }
  default: ThrowScriptError(L"Unsupported published value type: " + std::to_wstring(type) + L" for " + std::wstring(what));
  }
  return out;
}

// Kinds without a case, and host objects with neither a node nor a reference target, leave out as
// it was constructed; that is not an error.
FPValue ResultOf(const ScriptValue& v) {
  using K = ScriptValue::Kind;
  FPValue out;
  switch (v.GetKind()) {
  case K::Bool: out.LoadBool(v.AsBool() ? TRUE : FALSE); break;
  case K::Integer: out.LoadInt(v.AsInt()); break;
  case K::Float: out.LoadFloat(v.AsFloat()); break;
  case K::String:
  case K::Name: out.LoadString(v.AsText().c_str()); break;
  case K::Point3: out.LoadPoint3(v.AsPoint3()); break;
  case K::Color: out.LoadColor(v.AsColor()); break;
  case K::BitArray: out.LoadBitArray(&v.AsBitArray()); break;
  case K::Interface: out.LoadInterface(v.AsInterface()); break;
  case K::HostObject: {
    const HostObject& obj = v.AsHostObject();
    // The node is tested first, so an object that has both is answered as a node.
    if (obj.node) out.LoadNode(obj.node);
    else if (obj.ref) out.LoadRefTarg(obj.ref);
    break;
  }
  case K::Array: {
    const auto items = v.AsArray();
    auto all = [&](auto test) { return std::all_of(items->begin(), items->end(), test); };
    // The tests run from here down and the first match decides. all_of is true for an empty range,
    // so an empty array becomes an integer table without entries. A mixed array such as 1 and 2.5
    // matches none of them and leaves out unloaded.
    if (all([](const ScriptValue& i) { return i.Is(K::Integer); })) {
      out = FromScript(v, TYPE_INT_TAB, L"result");
    } else if (all([](const ScriptValue& i) { return i.Is(K::HostObject) && i.AsHostObject().node; })) {
      out = FromScript(v, TYPE_INODE_TAB, L"result");
    } else if (all([](const ScriptValue& i) { return i.Is(K::HostObject) && i.AsHostObject().ref; })) {
      out = FromScript(v, TYPE_REFTARG_TAB, L"result");
    }
    break;
  }
  default: break;
  }
  return out;
}

// Checks the whole argument list before converting anything, then builds the parameters in
// declaration order, because the dispatch reads them by position and not by name.
ScriptValue CallFunction(FPInterface* fpi, const FPFunctionDef& def, ScriptArgs& args) {
  const std::wstring name = def.internal_name.str();
  args.CheckCount(name, static_cast<std::size_t>(def.PositionalCount()));
  // The loop further down only looks up declared keywords, so without this check a misspelled one
  // would be ignored and the default used. Naming a positional parameter as a keyword is refused
  // as well.
  for (const auto& [key, value] : args.keywords) {
    bool known = false;
    for (const auto& p : def.params) known = known || (p.keyword && SameName(p.internal_name.str(), key));
    if (!known) ThrowScriptError(L"Unknown keyword argument: " + key + L" in call to " + name);
  }
  FPParams params;
  // Counts positional arguments only, so it moves independently of the position in def.params.
  // CheckCount has already matched the number given to the number declared, which keeps the index
  // in range.
  std::size_t next = 0;
  for (const FPParamDef& p : def.params) {
    const std::wstring what = p.internal_name.str() + L" of " + name;
    if (!p.keyword) {
      params.params.append(FromScript(args.positional[next++], p.type, what));
    } else if (const ScriptValue* given = args.Keyword(p.internal_name.str())) {
      params.params.append(FromScript(*given, p.type, what));
    } else {
      // The default is passed on unconverted, so an index default must be declared zero-based.
      params.params.append(p.defaultValue);
    }
  }
  FPValue result;
  const FPStatus status = fpi->Invoke(def.ID, 0, result, &params);
  if (status == FPS_NO_SUCH_FUNCTION) ThrowScriptError(L"No such function: " + name);
  if (status != FPS_OK) ThrowScriptError(L"Function failed: " + name);
  // A function declared void answers Ok whatever it loaded; one that declares a result but loads
  // none gives a default ScriptValue. Otherwise ToScript follows the type the function loaded, not
  // the declared one: an index loaded with LoadInt would not be shifted to one-based.
  if (def.result_type == TYPE_VOID) return ScriptValue::Ok();
  if (result.type == TYPE_VOID) return {};
  return ToScript(result);
}

ScriptValue GetProperty(FPInterface* fpi, const FPPropDef& prop) {
  const std::wstring name = prop.internal_name.str();
  if (prop.getter_ID == FP_NO_FUNCTION) ThrowScriptError(L"Cannot get property: " + name);
  FPValue result;
  // Invoke replaces the null list by an empty one, so the getter's dispatch still receives a valid
  // pointer.
  const FPStatus status = fpi->Invoke(prop.getter_ID, 0, result, nullptr);
  if (status == FPS_NO_SUCH_FUNCTION) ThrowScriptError(L"Cannot get property: " + name);
  if (status != FPS_OK) ThrowScriptError(L"Function failed: " + name);
  return result.type == TYPE_VOID ? ScriptValue() : ToScript(result);
}

void SetProperty(FPInterface* fpi, const FPPropDef& prop, const ScriptValue& value) {
  const std::wstring name = prop.internal_name.str();
  if (prop.setter_ID == FP_NO_FUNCTION) ThrowScriptError(L"Cannot set read-only property: " + name);
  // The conversion comes before the call, so a value that does not fit raises its error without
  // the setter having run. The setter finds the value as its only parameter, zero-based if the
  // property is an index.
  FPParams params{FromScript(value, prop.prop_type, name)};
  FPValue ignored;
  const FPStatus status = fpi->Invoke(prop.setter_ID, 0, ignored, &params);
  if (status == FPS_NO_SUCH_FUNCTION) ThrowScriptError(L"Cannot set property: " + name);
  if (status != FPS_OK) ThrowScriptError(L"Function failed: " + name);
}

} // namespace FPBridge
