// A node's value reaches the mixins of its object, as the object's class
// publishes them (descriptors bound to the class descriptor, handed out by
// the object's GetInterface), also under modifiers; an object's own value
// reaches them too. A class without mixins adds nothing.
#include "objects/HelperObject.h"
#include "plugins/ClassDirectory.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "script/FPInterface.h"
#include "script/ScriptEngine.h"
#include "script/ScriptGlobals.h"

#include <gtest/gtest.h>

namespace {

// Builds a helper object class with a mixin and checks that scripts can call the mixin through the
// scene node that holds the object. A script call on the node leads to the object's GetInterface,
// which hands out its GizmoOps part, and the dispatch there changes or reads the object's own
// state. The mixin descriptor is bound to the class descriptor, so both are made on first use by
// functions. The fixture registers the class once, then gives each test a fresh scene with one
// node named Gizmo01.
constexpr Class_ID kGizmoClassID(0x4B56FF10, 0x1);
constexpr Interface_ID kGizmoOpsID(0x4B56FF10, 0x2);

// Declared early because the mixin descriptor needs the class descriptor, whose class can be
// defined only after Gizmo.
ClassDesc2* TheGizmoDesc();

FPInterfaceDesc& GizmoOpsDesc() {
  // The lambda runs once, on the first call, so the functions are appended a single time. d is
  // static as well, which keeps the returned reference valid.
  static FPInterfaceDesc& desc = []() -> FPInterfaceDesc& {
    static FPInterfaceDesc d(kGizmoOpsID, L"GizmoOps", 0, TheGizmoDesc(), FP_MIXIN);
    d.AppendFunction(FPFunctionDef::Make(0, L"Reload", TYPE_INT));
    d.AppendFunction(FPFunctionDef::Make(
        1, L"NumParts", TYPE_INT, {FPParamDef::Keyword(L"twice", TYPE_BOOL, FPValue(TYPE_BOOL, FALSE))}));
    return d;
  }();
  return desc;
}

class GizmoOps : public FPMixinInterface {
public:
  FPInterfaceDesc* GetDesc() override { return &GizmoOpsDesc(); }
  int reloads = 0;

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
    // Reload counts up in the instance, so results show whether two calls met the same object.
    // NumParts gives 3, or 6 with twice:true.
    if (fid == 0) result.LoadInt(++reloads);
    else if (fid == 1) result.LoadInt(p->params.at(0).i ? 6 : 3);
    else return FPS_NO_SUCH_FUNCTION;
    return FPS_OK;
  }
};

class Gizmo : public HelperObject, public GizmoOps {
public:
  Class_ID ClassID() override { return kGizmoClassID; }
  using HelperObject::GetInterface;
  // An override hides the base class's other GetInterface overloads, so the using declaration
  // above has to stay. Ids other than the mixin's go on to HelperObject.
  BaseInterface* GetInterface(Interface_ID id) override {
    // Gizmo has two bases, so the cast picks the GizmoOps part, whose address may differ from that
    // of the object.
    if (id == kGizmoOpsID) return static_cast<GizmoOps*>(this);
    return HelperObject::GetInterface(id);
  }
  ObjectState Eval(TimeValue) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Gizmo"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override { return REF_SUCCEED; }
};

class GizmoClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 0; }
  // The cast to Animatable comes before the conversion to void*, which loses the type: whoever
  // casts back to Animatable then gets the right address despite the two bases.
  void* Create(BOOL) override { return static_cast<Animatable*>(new Gizmo()); }
  const MCHAR* ClassName() override { return L"KVTestGizmo"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return HELPER_CLASS_ID; }
  Class_ID ClassID() override { return kGizmoClassID; }
  const MCHAR* Category() override { return L"Test"; }
};

ClassDesc2* TheGizmoDesc() {
  static GizmoClassDesc desc;
  return &desc;
}

class NodeMixinTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The class directory outlives a single test, so the class is added just the first time.
    if (!GetClassDirectory().FindClass(HELPER_CLASS_ID, kGizmoClassID)) {
      std::wstring whyNot;
      ASSERT_TRUE(GetClassDirectory().AddClass(TheGizmoDesc(), whyNot));
    }
    // Makes sure the mixin descriptor exists before a script looks for its functions.
    GizmoOpsDesc();
    GetCOREInterface()->ResetScene();
    gizmo_ = new Gizmo();
    node_ = GetCOREInterface()->CreateObjectNode(gizmo_);
    node_->SetName(L"Gizmo01");
  }
  void TearDown() override {
    GetCOREInterface()->ResetScene();
    // g holds the node from a scene that has just been reset; removing it keeps the value from
    // reaching later tests.
    RemoveScriptGlobal(L"g");
  }
  static std::wstring Printed(const wchar_t* script) { return ScriptEngine::Run(script).Repr(); }

  Gizmo* gizmo_ = nullptr;
  INode* node_ = nullptr;
};

TEST_F(NodeMixinTest, ANodeCallsItsObjectsMixinByFunctionAndByInterfaceName) {
  // Reload is called once by its own name and once through GizmoOps, giving 1 and 2 on one
  // counter. The node's own property, name, still works beside the mixin.
  EXPECT_EQ(Printed(L"g = $Gizmo01\n#(g.Reload(), g.NumParts(), g.NumParts twice:true, g.GizmoOps.Reload(), g.name)"),
            L"#(1, 3, 6, 2, \"Gizmo01\")");
  EXPECT_EQ(gizmo_->reloads, 2);
}

TEST_F(NodeMixinTest, TheBaseObjectsMixinIsFoundUnderModifiersAndThroughTheObjectValue) {
  EXPECT_EQ(Printed(L"addModifier $Gizmo01 (bend())\n$Gizmo01.Reload()"), L"1");
  // The count goes on from 1 to 2, so the node under a modifier and its baseObject lead to the
  // same Gizmo.
  EXPECT_EQ(Printed(L"$Gizmo01.baseObject.Reload()"), L"2");
  try {
    // The bend itself is asked here, and it must not pass the call down to the object beneath it.
    ScriptEngine::Run(L"$Gizmo01.modifiers[1].Reload()");
    FAIL() << "a modifier publishes no mixin of the base object";
  } catch (const ScriptError& e) {
    EXPECT_NE(e.Message().find(L"Unknown property"), std::wstring::npos);
  }
  try {
    ScriptEngine::Run(L"(box name:\"Crate\").Reload()");
    FAIL() << "an object without mixins has no such method";
  } catch (const ScriptError& e) {
    EXPECT_NE(e.Message().find(L"Unknown property: \"Reload\""), std::wstring::npos);
  }
}

} // namespace
