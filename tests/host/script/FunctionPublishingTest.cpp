// Published interfaces driven from scripts and from C++: positional and
// keyword arguments with their defaults, one-based indexes in scripts and
// zero-based ones inside, properties, unknown ids, missing arguments, and an
// object's mixin reached through the object.
#include "refs/Animatable.h"
#include "script/CoreInterfaces.h"
#include "script/ScriptEngine.h"
#include "script/ScriptGlobals.h"

#include <gtest/gtest.h>

namespace {

// What the last call received, as the dispatch read it.
struct Received {
  std::wstring name;
  int count = 0;
  BOOL flag = FALSE;
  // Zero-based as the dispatch sees it, whatever the script wrote.
  int index = 0;
  std::vector<int> indexes;
  // Kept apart from bitsSet, because a null table and an empty one would both count 0.
  bool bitsNull = false;
  int bitsSet = 0;
};

// A published interface whose dispatch notes its arguments in got, level and nothingCalls, so a
// test can compare what a script wrote with what arrived. The constructor describes the functions,
// _dispatch_fn carries them out, and the ids tie the two together.
class TestInterface : public FPStaticInterface {
public:
  // An id must appear both in the constructor's descriptions and in the dispatch switch; one that
  // is missing from the switch answers FPS_NO_SUCH_FUNCTION.
  enum : FunctionID { kAdd = 0, kDescribe = 1, kIndexes = 2, kNothing = 3, kBits = 4, kFail = 5, kPlace = 6, kGetLevel = 10, kSetLevel = 11 };

  TestInterface() : FPStaticInterface(Interface_ID(0x4B56FF01, 0x2), L"KVTestInterface", 0, nullptr, FP_CORE) {
    // A property is two function ids behind one name: reading Level dispatches kGetLevel, and
    // assigning to it dispatches kSetLevel with the new value as parameter 0.
    AppendProperty({kGetLevel, kSetLevel, L"Level", TYPE_INT});
    // The last FPValue is the default used when the script leaves the keyword out, so Add 1
    // computes 1 + 10.
    AppendFunction({kAdd, L"Add", 0, TYPE_INT,
                    {FPParamDef::Positional(L"a", TYPE_INT), FPParamDef::Keyword(L"b", TYPE_INT, FPValue(TYPE_INT, 10))}});
    AppendFunction({kDescribe, L"Describe", 0, TYPE_STRING,
                    {FPParamDef::Positional(L"name", TYPE_STRING),
                     FPParamDef::Keyword(L"count", TYPE_INT, FPValue(TYPE_INT, 2)),
                     FPParamDef::Keyword(L"flag", TYPE_BOOL, FPValue(TYPE_BOOL, TRUE)),
                     FPParamDef::Keyword(L"idx", TYPE_INDEX, FPValue(TYPE_INDEX, 0))}});
    AppendFunction({kIndexes, L"Indexes", 0, TYPE_INDEX_TAB, {FPParamDef::Positional(L"array of indices", TYPE_INDEX_TAB)}});
    AppendFunction({kNothing, L"Nothing", 0, TYPE_VOID, {}});
    AppendFunction({kFail, L"Fail", 0, TYPE_VOID, {}});
    // The default is a bit array value without a table, which is why the dispatch has to expect a
    // null pointer.
    AppendFunction({kBits, L"Bits", 0, TYPE_INT, {FPParamDef::Keyword(L"bits", TYPE_BITARRAY, FPValue(TYPE_BITARRAY))}});
    // Scripts have no matrix value: no argument converts.
    AppendFunction({kPlace, L"Place", 0, TYPE_VOID, {FPParamDef::Positional(L"matrix", TYPE_MATRIX3_BV)}});
  }

  Received got;
  int level = 0;
  int nothingCalls = 0;

protected:
  // Parameters arrive in the order they were appended, positional and keyword alike, with script
  // defaults already filled in. Changing the order in the constructor therefore means changing the
  // indexes here.
  FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
    switch (fid) {
    case kAdd: result.LoadInt(p->params[0].i + p->params[1].i); return FPS_OK;
    case kDescribe: {
      // Copied into a std::wstring, so that the test can read it after the call's arguments are
      // gone.
      got.name = p->params[0].s;
      got.count = p->params[1].i;
      got.flag = p->params[2].i;
      got.index = p->params[3].i;
      result.LoadString((got.name + L"x" + std::to_wstring(got.count)).c_str());
      return FPS_OK;
    }
    case kIndexes: {
      got.indexes.assign(p->params[0].i_tab->begin(), p->params[0].i_tab->end());
      // Returns the zero-based indexes it was given; the script side adds one again, so #(1, 3)
      // arrives as 0 and 2 and prints as #(1, 3).
      result.LoadIndexTab(p->params[0].i_tab);
      return FPS_OK;
    }
    case kNothing: ++nothingCalls; return FPS_OK;
    case kBits:
      got.bitsNull = p->params[0].bits == nullptr;
      // The null test must come before NumberSet, since a call without the bits keyword brings no
      // table.
      got.bitsSet = got.bitsNull ? 0 : p->params[0].bits->NumberSet();
      result.LoadInt(got.bitsSet);
      return FPS_OK;
    // Throws the host's own exception type, not a ScriptError, to exercise the translation between
    // them.
    case kFail: throw MAXException(L"inner failure");
    case kGetLevel: result.LoadInt(level); return FPS_OK;
    case kSetLevel: level = p->params[0].i; return FPS_OK;
    default: return FPS_NO_SUCH_FUNCTION;
    }
  }
};

// Repr gives the printed form, so strings come back in quotes and escaped.
std::wstring Printed(const wchar_t* script) { return ScriptEngine::Run(script).Repr(); }

TEST(FunctionPublishing, CoreInterfaceIsFoundByIdAndByName) {
  TestInterface fi;
  EXPECT_EQ(GetCOREInterface(Interface_ID(0x4B56FF01, 0x2)), &fi);
  // The lookup by name ignores case; the one by id needs both halves to match, as the next check
  // shows.
  EXPECT_EQ(GetCOREInterfaceByName(L"kvtestinterface"), &fi);
  EXPECT_EQ(GetCOREInterface(Interface_ID(0x4B56FF01, 0x3)), nullptr);
}

TEST(FunctionPublishing, DescriptorLeavesTheRegistryWhenDestroyed) {
  { TestInterface fi; }
  // The instance in the inner block is already destroyed, so a pointer found here would dangle.
  // Scripts then see the name as an ordinary unset variable.
  EXPECT_EQ(GetCOREInterfaceByName(L"KVTestInterface"), nullptr);
  EXPECT_EQ(Printed(L"KVTestInterface"), L"undefined");
}

TEST(FunctionPublishing, ScriptDrivesAnInterfaceWithPositionalAndKeywordArguments) {
  TestInterface fi;
  // One script covers the calling forms: default and given keywords, names in another case, a
  // property assignment, an index table and a call without arguments. The array at the end
  // collects the results for a single comparison.
  const std::wstring result = Printed(
      L"r1 = KVTestInterface.Add 1\n"
      L"r2 = kvtestinterface.add 1 b:5\n"
      L"d = KVTestInterface.Describe \"box\" flag:false idx:3\n"
      L"KVTestInterface.Level = 7\n"
      L"ix = KVTestInterface.Indexes #(1, 3)\n"
      L"v = KVTestInterface.Nothing()\n"
      L"#(r1, r2, d, KVTestInterface.Level, ix, v)");
  // 11 is 1 plus the default 10, and 6 is 1 plus the given 5. The last item prints OK because
  // Nothing returns no value.
  EXPECT_EQ(result, L"#(11, 6, \"boxx2\", 7, #(1, 3), OK)");
  EXPECT_EQ(fi.got.name, L"box");
  EXPECT_EQ(fi.got.count, 2);        // keyword default
  EXPECT_EQ(fi.got.flag, FALSE);     // keyword given
  EXPECT_EQ(fi.got.index, 2);        // one-based 3 arrives zero-based
  EXPECT_EQ(fi.got.indexes, (std::vector<int>{0, 2}));
  EXPECT_EQ(fi.level, 7);
  EXPECT_EQ(fi.nothingCalls, 1);
}

TEST(FunctionPublishing, MissingKeywordTableArrivesNullAndArraysBecomeBitArrays) {
  TestInterface fi;
  EXPECT_EQ(Printed(L"KVTestInterface.Bits()"), L"0");
  EXPECT_TRUE(fi.got.bitsNull);
  EXPECT_EQ(Printed(L"KVTestInterface.Bits bits:#{1..4}"), L"4");
  // The array lists bit numbers, so #(2, 5) turns into two set bits, not into a bit array of two
  // entries.
  EXPECT_EQ(Printed(L"KVTestInterface.Bits bits:#(2, 5)"), L"2");
  EXPECT_FALSE(fi.got.bitsNull);
}

TEST(FunctionPublishing, ScriptCallErrorsNameTheFunction) {
  TestInterface fi;
  // Message() carries the text without the kind and line prefix, so the expectations hold just the
  // wording. The fallback string makes a script that wrongly succeeds fail the comparison.
  auto error = [](const wchar_t* script) {
    try {
      ScriptEngine::Run(script);
    } catch (const ScriptError& e) {
      return e.Message();
    }
    return std::wstring(L"no error");
  };
  // Wanted counts the positional parameters alone: b has a default and is not missed.
  EXPECT_EQ(error(L"KVTestInterface.Add()"), L"Argument count error: Add wanted 1, got 0");
  EXPECT_EQ(error(L"KVTestInterface.Add 1 c:2"), L"Unknown keyword argument: c in call to Add");
  EXPECT_EQ(error(L"KVTestInterface.Add \"one\""), L"Unable to convert: \"one\" to type: Integer for a of Add");
  // The parameter's type is refused during conversion, so the dispatch, which has no case for
  // kPlace, is not reached.
  EXPECT_EQ(error(L"KVTestInterface.Place 1"), L"Unsupported published value type: 8212 for matrix of Place");
  EXPECT_EQ(error(L"KVTestInterface.Missing 1"), L"Unknown property: \"Missing\" in <Interface:KVTestInterface>");
}

TEST(FunctionPublishing, DispatchAnswersUnknownIdsAndRaisesOnMissingArguments) {
  TestInterface fi;
  FPValue result;
  EXPECT_EQ(fi.Invoke(99, result), FPS_NO_SUCH_FUNCTION);
  try {
    // Invoke from C++ does not go through the script's argument count check, so the lack of
    // arguments shows up as an OutOfRangeException when the dispatch reads its first parameter.
    fi.Invoke(TestInterface::kAdd, result); // no argument list at all
    FAIL() << "a missing argument must raise";
  } catch (const MaxSDK::OutOfRangeException& e) {
    EXPECT_EQ(e.ErrorMessage(), L"Argument index out of bounds, passed into a MaxSDK::Array::at()");
  }
  // From C++ both values are given by position: a is 2 and b is 3, hence 5.
  FPParams args{FPValue(TYPE_INT, 2), FPValue(TYPE_INT, 3)};
  EXPECT_EQ(fi.Invoke(TestInterface::kAdd, result, &args), FPS_OK);
  EXPECT_EQ(result.type, TYPE_INT);
  EXPECT_EQ(result.i, 5);
}

TEST(FunctionPublishing, HostExceptionsInADispatchBecomeCatchableScriptErrors) {
  TestInterface fi;
  // The MAXException must have become a script error by the time it reaches the script's catch,
  // which then sees the plain message.
  EXPECT_EQ(Printed(L"try (KVTestInterface.Fail()) catch (getCurrentException())"), L"\"inner failure\"");
  try {
    ScriptEngine::Run(L"\nKVTestInterface.Fail()");
    FAIL() << "the host exception must surface";
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.FullText(), L"-- Runtime error in line 2: inner failure");
  }
}

TEST(FPValues, CopiesOwnTheirTablesAndStrings) {
  FPValue a;
  Tab<int> tab{1, 2};
  a.LoadIndexTab(&tab);
  FPValue b = a;
  // Grows the source table after the copy was taken. The copy must still count 2, and the
  // differing pointers confirm that a and b do not share a table.
  tab.Append(3);
  ASSERT_NE(a.i_tab, b.i_tab);
  EXPECT_EQ(b.i_tab->Count(), 2);
  FPValue s(TYPE_STRING, L"text");
  FPValue moved = std::move(s);
  // A moved-from value reads as void, so the string has one owner.
  EXPECT_EQ(s.type, TYPE_VOID);
  EXPECT_STREQ(moved.s, L"text");
  // Assigns a table over a value that holds a string, so the old content has to give way to
  // another type.
  moved = b;
  EXPECT_EQ(moved.type, TYPE_INDEX_TAB);
}

// ---- mixins through objects

class Gadget : public Animatable {
public:
  SClass_ID SuperClassID() override { return HELPER_CLASS_ID; }
};

// A mixin has one descriptor for the class and separate state in each instance: Desc() describes
// the functions and reloads belongs to the object.
class GadgetMixin : public FPMixinInterface {
public:
  static FPInterfaceDesc& Desc() {
    static FPInterfaceDesc desc(Interface_ID(0x4B56FF02, 0x1), L"GadgetOps", 0, nullptr, FP_MIXIN);
    static bool filled = false;
    // The descriptor is a function static shared by later calls; without this flag each call to
    // Desc() would append the two functions again.
    if (!filled) {
      filled = true;
      desc.AppendFunction({0, L"Reload", 0, TYPE_INT, {}});
      desc.AppendFunction({1, L"Scale", 0, TYPE_INT,
                           {FPParamDef::Positional(L"by", TYPE_INT), FPParamDef::Keyword(L"twice", TYPE_BOOL, FPValue(TYPE_BOOL, FALSE))}});
    }
    return desc;
  }
  FPInterfaceDesc* GetDesc() override { return &Desc(); }
  int reloads = 0;

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
    // Counts before returning, so the first Reload gives 1. Scale multiplies by 2, or by 4 with
    // twice:true, so 3 gives 6 or 12.
    if (fid == 0) result.LoadInt(++reloads);
    else if (fid == 1) result.LoadInt(p->params[0].i * (p->params[1].i ? 4 : 2));
    else return FPS_NO_SUCH_FUNCTION;
    return FPS_OK;
  }
};

// Connects the gadget to the script engine, which asks these hooks about an object's properties,
// interfaces and printed form. An empty answer means the object is not theirs or the name is
// unknown to them.
struct GadgetHooks : HostObjectHooks {
  Gadget* gadget = nullptr;
  GadgetMixin* mixin = nullptr;
  std::optional<ScriptValue> GetProperty(const HostObject& obj, std::wstring_view name) override {
    // Answers just this one name; for Reload or GadgetOps the engine has to go on to the
    // interfaces.
    if (obj.anim == gadget && SameName(name, L"name")) return ScriptValue(L"gadget01");
    return std::nullopt;
  }
  std::vector<FPInterface*> GetInterfaces(const HostObject& obj) override {
    if (obj.anim == gadget) return {mixin};
    return {};
  }
  std::optional<std::wstring> Describe(const HostObject& obj) override {
    if (obj.anim == gadget) return L"$gadget01";
    return std::nullopt;
  }
};

TEST(FunctionPublishing, ObjectMixinIsReachedThroughTheObject) {
  Gadget gadget;
  GadgetMixin mixin;
  GadgetHooks hooks;
  hooks.gadget = &gadget;
  hooks.mixin = &mixin;
  // The hooks live on this test's stack and are registered by pointer, so they must be
  // unregistered before the test ends.
  RegisterHostObjectHooks(&hooks);
  // The function captures the local gadget by reference, so it too must be removed before the
  // gadget goes.
  RegisterScriptFunction(L"kvTestGadget", [&](ScriptArgs&) { return ScriptValue::FromAnimatable(&gadget); });

  // Reload is called twice directly and once through the interface name. All three reach the same
  // mixin, so the counts run 1, 2, 3.
  EXPECT_EQ(Printed(L"g = kvTestGadget(); #(g.name, g.Reload(), g.Reload(), g.Scale 3, g.Scale 3 twice:true, "
                L"g.GadgetOps.Reload(), g)"),
            L"#(\"gadget01\", 1, 2, 6, 12, 3, $gadget01)");
  EXPECT_EQ(mixin.reloads, 3);

  UnregisterHostObjectHooks(&hooks);
  RemoveScriptGlobal(L"kvTestGadget");
  // The script stored the gadget in the global g, which would outlive the local object.
  RemoveScriptGlobal(L"g");
}

} // namespace
