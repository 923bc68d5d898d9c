// Path children: how a node, a chain of derived objects, a parameter block 2
// with its tables, and the singled-out classes show their children; finding
// a child by name with the stored number as a hint.
#include "records/AnimPath.h"

#include "host/support/TestAnimatables.h"
#include "anim/KeyControl.h"
#include "entry/PluginEntry.h"
#include "objects/BendModifier.h"
#include "objects/BoxObject.h"
#include "objects/IDerivedObject.h"
#include "objects/ParamBlockOwner.h"
#include "objects/TaperModifier.h"
#include "params/IParamBlock2.h"
#include "records/RefAnim.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "undo/Hold.h"
#include "undo/RestoreObj.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A modifier whose one block shows every kind of parameter the path rules
// tell apart.
class GizmoModifier : public ParamBlockOwner<OSModifier> {
public:
  enum : ParamID { kStrength = 10, kUnnamed, kTargets, kCache, kLabel, kWeights };
  GizmoModifier() { ReplaceReference(BlockRef(), CreateParameterBlock2(&Desc(), this)); }
  Class_ID ClassID() override { return Class_ID(0x48537499, 1); }
  void GetClassName(MSTR& s, bool) override { s = L"Gizmo"; }

  static ParamBlockDesc2& Desc() {
    static ParamBlockDesc2 desc(0, L"GizmoParams", 0, nullptr, 0, 0,
                                {ParamDef(kStrength, L"strength", TYPE_FLOAT, P_ANIMATABLE),
                                 ParamDef(kUnnamed, L"", TYPE_FLOAT, P_ANIMATABLE),
                                 ParamDef(kTargets, L"targets", TYPE_INODE_TAB, 0).TabSize(3),
                                 ParamDef(kCache, L"cache", TYPE_FLOAT, P_ANIMATABLE | P_TRANSIENT),
                                 ParamDef(kLabel, L"label", TYPE_STRING, 0),
                                 ParamDef(kWeights, L"weights", TYPE_FLOAT_TAB, P_ANIMATABLE).TabSize(2)});
    return desc;
  }
  IParamBlock2* Block() { return pblock_; }
};

struct Child {
  Animatable* anim;
  std::wstring name;
};

class AnimPathTest : public ::testing::Test {
protected:
  void SetUp() override {
    DllMain(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH, nullptr);
    GetCOREInterface()->ResetScene();
    theHold.ClearUndoBuffer();
  }
  void TearDown() override {
    // Targets held by references go with their holders; the rest are freed
    // here.
    for (AnimHandle h : made_)
      if (auto* m = dynamic_cast<ReferenceMaker*>(Animatable::GetAnimByHandle(h))) m->DeleteAllRefsFromMe();
    for (AnimHandle h : made_)
      if (Animatable* a = Animatable::GetAnimByHandle(h)) a->DeleteThis();
    GetCOREInterface()->ResetScene();
    theHold.ClearUndoBuffer();
  }

  template <class T>
  T& Keep(T* anim) {
    made_.push_back(Animatable::GetHandleByAnim(anim));
    return *anim;
  }
  TestAnim& Make(SClass_ID sc, Class_ID id) {
    auto& anim = Keep(new TestAnim);
    anim.SetSuperClass(sc).SetClass(id);
    return anim;
  }
  TestControl& Controller(SClass_ID sc, Class_ID id) {
    auto& control = Keep(new TestControl);
    control.SetSuperClass(sc).SetClass(id);
    return control;
  }

  // Every child is also asked for as the record walks ask, naming only
  // present children: the same child, the same name when it is there, the
  // name left as it was when it is not.
  static std::vector<Child> Children(Animatable* anim, Animatable* context, int tableIndex = -1) {
    std::vector<Child> out;
    const int n = NumPathSubs(anim, context, tableIndex);
    for (int i = 0; i < n; ++i) {
      MSTR name;
      Animatable* child = GetPathSub(anim, context, i, name, tableIndex);
      const std::wstring before = L"left from before";
      MSTR presentName(before.c_str());
      EXPECT_EQ(GetCountedPathSub(anim, context, i, presentName, tableIndex, EmptyChildName::Unwritten), child)
          << i;
      EXPECT_EQ(presentName.str(), child ? name.str() : before) << i;
      out.push_back({child, name.str()});
    }
    return out;
  }

  // box <- inner derived object (bend at the bottom, taper above) <- outer
  // derived object (gizmo), in a node.
  void BuildStack() {
    box = new BoxObject;
    inner = CreateDerivedObject(box);
    bend = new BendModifier;
    taper = new TaperModifier;
    inner->AddModifier(bend);
    inner->AddModifier(taper); // index 0: the top of the inner stack
    outer = CreateDerivedObject(inner);
    gizmo = new GizmoModifier;
    outer->AddModifier(gizmo);
    node = GetCOREInterface()->CreateObjectNode(outer);
  }

  std::vector<AnimHandle> made_;
  BoxObject* box = nullptr;
  IDerivedObject* inner = nullptr;
  IDerivedObject* outer = nullptr;
  BendModifier* bend = nullptr;
  TaperModifier* taper = nullptr;
  GizmoModifier* gizmo = nullptr;
  INode* node = nullptr;
};

TEST_F(AnimPathTest, NodeShowsItsPseudoLevels) {
  BuildStack();
  Control* vis = NewLinearFloat();
  Control* blur = NewLinearFloat();
  Control* onOff = NewLinearFloat();
  ASSERT_TRUE(node->SetVisController(vis));
  ASSERT_TRUE(node->SetImageBlurMultController(blur));
  ASSERT_TRUE(node->SetMotBlurOnOffController(onOff));

  const std::vector<Child> children = Children(node, nullptr);
  ASSERT_EQ(children.size(), 8u);
  const std::vector<std::wstring> names = {L"CAC", L"Vis", L"Mods", L"TM", L"BO", L"", L"IMBM", L"MBO"};
  const std::vector<Animatable*> anims = {nullptr, vis, outer, node->GetTMController(), box, nullptr, blur, onOff};
  for (std::size_t i = 0; i < children.size(); ++i) {
    EXPECT_EQ(children[i].name, names[i]) << i;
    EXPECT_EQ(children[i].anim, anims[i]) << i;
  }
  // Below another level a node has no children at all.
  EXPECT_EQ(NumPathSubs(node, box, -1), 0);
  MSTR name;
  EXPECT_EQ(GetPathSub(node, box, 1, name, -1), nullptr);
  EXPECT_EQ(name.str(), L"");
}

TEST_F(AnimPathTest, NodeWithoutModifiersAndWithSpaceWarps) {
  auto* plain = new BoxObject;
  INode* bare = GetCOREInterface()->CreateObjectNode(plain);
  MSTR name;
  EXPECT_EQ(GetPathSub(bare, nullptr, 2, name, -1), nullptr);
  EXPECT_EQ(name.str(), L"Mods");
  EXPECT_EQ(GetPathSub(bare, nullptr, 4, name, -1), plain);

  // The world-space derived object sits on top: "Mods" shows it, "BO" still
  // reaches the base object below.
  IDerivedObject* ws = bare->CreateWSMDerivedObject();
  EXPECT_EQ(GetPathSub(bare, nullptr, 2, name, -1), ws);
  EXPECT_EQ(GetPathSub(bare, nullptr, 4, name, -1), plain);
  EXPECT_EQ(name.str(), L"BO");
}

TEST_F(AnimPathTest, ModifiersCountFromTheBottomOfTheChain) {
  BuildStack();
  // Under its node the top derived object shows the modifiers only.
  const std::vector<Child> underNode = Children(outer, node);
  ASSERT_EQ(underNode.size(), 4u);
  EXPECT_EQ(underNode[0].name, L"CAC");
  EXPECT_EQ(underNode[1].anim, bend);
  EXPECT_EQ(underNode[2].anim, taper);
  EXPECT_EQ(underNode[3].anim, gizmo);
  EXPECT_EQ(underNode[1].name, bend->GetName(true).str());
  EXPECT_EQ(underNode[3].name, L"Gizmo");

  // Reached at the top it shows the base object first.
  const std::vector<Child> atTop = Children(outer, nullptr);
  ASSERT_EQ(atTop.size(), 5u);
  EXPECT_EQ(atTop[1].anim, box);
  EXPECT_EQ(atTop[1].name, L"BO");
  EXPECT_EQ(atTop[2].anim, bend);
  EXPECT_EQ(atTop[4].anim, gizmo);
  // Past the last modifier: empty.
  MSTR name;
  EXPECT_EQ(GetPathSub(outer, node, 4, name, -1), nullptr);
  EXPECT_EQ(name.str(), L"");

  // A renamed modifier goes by its new name.
  taper->SetName(L"Narrow");
  EXPECT_EQ(Children(outer, node)[2].name, L"Narrow");
}

TEST_F(AnimPathTest, ModifiersOfADeepChainCountFromItsBottom) {
  // A dozen levels, each with one modifier but the bottom one with two: the
  // order holds however deep the chain.
  Animatable* below = new BoxObject;
  std::vector<Modifier*> fromBottom;
  IDerivedObject* top = nullptr;
  for (int level = 0; level < 12; ++level) {
    top = CreateDerivedObject(static_cast<Object*>(below));
    for (int m = 0; m < (level == 0 ? 2 : 1); ++m) {
      auto* mod = new BendModifier;
      top->AddModifier(mod);
      fromBottom.push_back(mod);
    }
    below = top;
  }
  node = GetCOREInterface()->CreateObjectNode(top);
  const std::vector<Child> children = Children(top, node);
  ASSERT_EQ(children.size(), fromBottom.size() + 1);
  for (std::size_t k = 0; k < fromBottom.size(); ++k) EXPECT_EQ(children[k + 1].anim, fromBottom[k]) << k;
}

TEST_F(AnimPathTest, ParameterBlockParametersAndTables) {
  BuildStack();
  IParamBlock2* block = gizmo->Block();
  INode* target = GetCOREInterface()->CreateObjectNode(new BoxObject);
  ASSERT_TRUE(block->SetValue(GizmoModifier::kTargets, 0, target, 1));
  Control* strength = NewLinearFloat();
  ASSERT_TRUE(block->SetController(GizmoModifier::kStrength, 0, strength));
  Control* weight = NewLinearFloat();
  ASSERT_TRUE(block->SetController(GizmoModifier::kWeights, 1, weight));

  // The modifier: its own block is not shown as a sub-animatable but as
  // the block child, named by the block's internal name.
  const std::vector<Child> mod = Children(gizmo, outer);
  ASSERT_EQ(mod.size(), 3u);
  EXPECT_EQ(mod[1].anim, nullptr);
  EXPECT_EQ(mod[1].name, L"");
  EXPECT_EQ(mod[2].anim, block);
  EXPECT_EQ(mod[2].name, L"GizmoParams");

  const std::vector<Child> params = Children(block, gizmo);
  ASSERT_EQ(params.size(), 7u);
  EXPECT_EQ(params[1].anim, strength);
  EXPECT_EQ(params[1].name, L"strength");
  EXPECT_EQ(params[2].anim, nullptr); // no controller yet
  EXPECT_EQ(params[2].name, L"unnamed");
  EXPECT_EQ(params[3].anim, block); // a table: the block again
  EXPECT_EQ(params[3].name, L"targets");
  EXPECT_EQ(params[4].anim, nullptr); // transient
  EXPECT_EQ(params[4].name, L"cache");
  EXPECT_EQ(params[5].anim, nullptr); // a text has nothing to follow
  EXPECT_EQ(params[6].anim, block);

  // One level further the table's elements, counted from 0.
  const std::vector<Child> targets = Children(block, gizmo, 2);
  ASSERT_EQ(targets.size(), 3u);
  EXPECT_EQ(targets[0].anim, nullptr);
  EXPECT_EQ(targets[1].anim, target);
  EXPECT_EQ(targets[1].name, L"TabItem");
  const std::vector<Child> weights = Children(block, gizmo, 5);
  ASSERT_EQ(weights.size(), 2u);
  EXPECT_EQ(weights[1].anim, weight);
  EXPECT_EQ(weights[0].name, L"TabItem");
}

TEST_F(AnimPathTest, FindingAChildByName) {
  BuildStack();
  struct Row {
    const char* what;
    Animatable* anim;
    Animatable* context;
    int hint;
    std::wstring name;
    int tableIndex;
    int index;
    Animatable* child;
  };
  const std::vector<Row> rows = {
      {"the hint holds", outer, node, 2, taper->GetName(true).str(), -1, 2, taper},
      {"the hint is stale: the name decides", outer, node, 1, L"Gizmo", -1, 3, gizmo},
      {"the hint is past the end", outer, node, 9, L"Gizmo", -1, 3, gizmo},
      {"no such name", outer, node, 3, L"gizmo", -1, -1, nullptr},
      {"a pseudo-level", node, nullptr, 0, L"BO", -1, 4, box},
      {"an empty child matches no name", node, nullptr, 5, L"IMBM", -1, 6, nullptr},
      {"a table element by its number", gizmo->Block(), gizmo, 1, L"TabItem", 2, 1, nullptr},
      {"an element past the table is not scanned for", gizmo->Block(), gizmo, 3, L"TabItem", 2, -1, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Animatable* child = reinterpret_cast<Animatable*>(this);
    EXPECT_EQ(FindPathSub(child, row.anim, row.context, row.hint, row.name, row.tableIndex), row.index);
    EXPECT_EQ(child, row.child);
  }
}

// Restore record that asks for a path child while the host undoes.
class AskWhileRestoring : public RestoreObj {
public:
  explicit AskWhileRestoring(std::function<void()> ask) : ask_(std::move(ask)) {}
  void Restore(int) override { ask_(); }
  void Redo() override { ask_(); }
  int Size() override { return 1; }

private:
  std::function<void()> ask_;
};

TEST_F(AnimPathTest, SingledOutClasses) {
  auto& sub = Make(REF_TARGET_CLASS_ID, {3, 3});
  auto& mtl = Make(MATERIAL_CLASS_ID, {3, 3});
  MSTR name;

  // A map class whose seventh child is hidden.
  auto& map = Make(TEXMAP_CLASS_ID, {0x6EC3730C, 0});
  for (int i = 0; i < 8; ++i) map.AddSubPlain((L"Map " + std::to_wstring(i)).c_str(), &sub);
  EXPECT_EQ(GetPathSub(&map, nullptr, 7, name, -1), nullptr);
  EXPECT_EQ(name.str(), L"");
  EXPECT_EQ(GetPathSub(&map, nullptr, 8, name, -1), &sub);
  // Map and material sub names are cut before ":".
  EXPECT_EQ(name.str(), L"Map 7");
  auto& shader = Make(MATERIAL_CLASS_ID, {4, 4}).AddSubPlain(L"Diffuse: Bitmap", &sub);
  EXPECT_EQ(GetPathSub(&shader, nullptr, 1, name, -1), &sub);
  EXPECT_EQ(name.str(), L"Diffuse");

  // Materials below other animatables are not followed, except below a
  // multi-material.
  auto& holder = Make(GEOMOBJECT_CLASS_ID, {3, 3}).AddSubPlain(L"Material", &mtl);
  EXPECT_EQ(GetPathSub(&holder, nullptr, 1, name, -1), nullptr);
  auto& multi = Make(MATERIAL_CLASS_ID, {0x200, 0}).AddSubPlain(L"Slot: 1", &mtl);
  EXPECT_EQ(GetPathSub(&multi, nullptr, 1, name, -1), &mtl);
  EXPECT_EQ(name.str(), L"Slot");

  // A missing sub-animatable keeps its name in general, but not in a custom
  // attribute.
  auto& sparse = Make(GEOMOBJECT_CLASS_ID, {3, 3}).AddSubPlain(L"Hole", nullptr);
  EXPECT_EQ(GetPathSub(&sparse, nullptr, 1, name, -1), nullptr);
  EXPECT_EQ(name.str(), L"Hole");
  auto& attribute = Make(CUST_ATTRIB_CLASS_ID, {3, 3}).AddSubPlain(L"Hole", nullptr);
  EXPECT_EQ(GetPathSub(&attribute, nullptr, 1, name, -1), nullptr);
  EXPECT_EQ(name.str(), L"");

  // A morph modifier shows its hundred references, whatever its
  // sub-animatables.
  auto& morph = Make(OSM_CLASS_ID, {0x17BB6854, 0xA5CBA2A3}).SetRef(4, &sub);
  EXPECT_EQ(NumPathSubs(&morph, nullptr, -1), 101);
  EXPECT_EQ(GetPathSub(&morph, nullptr, 5, name, -1), &sub);
  EXPECT_EQ(GetPathSub(&morph, nullptr, 60, name, -1), nullptr);

  // Layered controllers show references named "L".
  auto& layers =
      Controller(0x9008, {0x18D026A1, 0x347D1CF3}).SetRef(1, &sub).AddSubPlain(L"A", nullptr).AddSubPlain(L"B", nullptr);
  EXPECT_EQ(GetPathSub(&layers, nullptr, 2, name, -1), &sub);
  EXPECT_EQ(name.str(), L"L");

  // A list controller shows its sub-animatables, never its blocks.
  BaseInterface listAnswer;
  auto& list = Controller(0x9003, {3, 3}).Answer(Interface_ID(0x444E7687, 0x722E6E36), &listAnswer);
  // A block slot that holds nothing still counts for other classes.
  list.AddSubPlain(L"Entry", &sub).AddParamBlockRef(0);
  EXPECT_EQ(NumPathSubs(&list, nullptr, -1), 2);

  // A missing animation layer, asked while the host undoes, is named for
  // the layer.
  auto& layer = Controller(0x9003, {0x742D30AC, 0x37984F09}).AddSubPlain(L"Base Layer", nullptr);
  EXPECT_EQ(GetPathSub(&layer, nullptr, 1, name, -1), nullptr);
  EXPECT_EQ(name.str(), L"Base Layer");
  std::wstring asked;
  theHold.Begin();
  theHold.Put(new AskWhileRestoring([&] {
    MSTR during;
    GetPathSub(&layer, nullptr, 1, during, -1);
    asked = during.str();
  }));
  theHold.Accept(L"Layer");
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(asked, L"Animation Layer");
}

TEST_F(AnimPathTest, CustomAttributesAreChildZeroAndItsItems) {
  BuildStack();
  // Nothing is made by asking: an animatable without attributes has an
  // empty container child.
  MSTR name;
  EXPECT_EQ(GetPathSub(box, node, 0, name, -1), nullptr);
  EXPECT_EQ(name.str(), L"CAC");
}

TEST_F(AnimPathTest, Predicates) {
  BuildStack();
  EXPECT_TRUE(IsLeafAnim(&Make(OSM_CLASS_ID, {3, 3})));
  EXPECT_FALSE(IsLeafAnim(bend)); // its block
  EXPECT_FALSE(IsLeafAnim(nullptr));
  EXPECT_TRUE(HasDynamicSubAnims(gizmo->Block(), gizmo));
  EXPECT_TRUE(HasDynamicSubAnims(&Make(0x9003, {0x40585238, 0x2503240D}), nullptr));
  EXPECT_TRUE(HasDynamicSubAnims(&Make(0x9008, {0x18D026A1, 0x347D1CF3}), nullptr));
  EXPECT_FALSE(HasDynamicSubAnims(&Make(0x9008, {0x40585238, 0x2503240D}), nullptr));
  EXPECT_FALSE(HasDynamicSubAnims(outer, node));
}

// What a path resolves to.
struct Resolved {
  BOOL ok;
  Animatable* found;
  Animatable* parent;
  int subIndex;
  int tabIndex;
  std::vector<int> used;
};

Resolved Resolve(RefAnim& record, Animatable* root, const std::vector<std::wstring>& names,
                 const std::vector<int>& numbers) {
  PathNames pathNames;
  for (const std::wstring& n : names) pathNames.Append(WStr(n));
  PathNumbers pathNumbers;
  for (int n : numbers) pathNumbers.Append(n);
  Resolved r{FALSE, nullptr, nullptr, -2, -2, {}};
  PathNumbers used;
  r.ok = record.FindAnimByPath(root, pathNames, pathNumbers, r.found, r.parent, r.subIndex, r.tabIndex, used);
  for (int n : used) r.used.push_back(n);
  return r;
}

TEST_F(AnimPathTest, ResolvingPaths) {
  BuildStack();
  IParamBlock2* block = gizmo->Block();
  INode* target = GetCOREInterface()->CreateObjectNode(new BoxObject);
  ASSERT_TRUE(block->SetValue(GizmoModifier::kTargets, 0, target, 1));
  const std::wstring bendName = bend->GetName(true).str();
  auto* record = new RefAnim;

  struct Row {
    const char* what;
    std::vector<std::wstring> names;
    std::vector<int> numbers;
    Resolved expected;
  };
  const std::vector<Row> rows = {
      {"a pseudo-level", {L"BO"}, {4}, {TRUE, box, node, 4, -1, {4}}},
      {"down the stack", {L"Mods", bendName}, {2, 1}, {TRUE, bend, outer, 1, -1, {2, 1}}},
      {"a stale number: the name decides", {L"Mods", L"Gizmo"}, {2, 1}, {TRUE, gizmo, outer, 3, -1, {2, 3}}},
      {"a number past the end", {L"Mods", L"Gizmo"}, {2, 40}, {TRUE, gizmo, outer, 3, -1, {2, 3}}},
      {"a name no child has at the last level", {L"Mods", L"Twist"}, {2, 3}, {FALSE, nullptr, outer, -1, -1, {2, 0}}},
      {"a name no child has earlier", {L"Modifiers", L"Gizmo"}, {2, 3}, {FALSE, nullptr, nullptr, -1, -1, {0, 0}}},
      {"a table element: the block stays, the parameter's index is reported",
       {L"Mods", L"Gizmo", L"GizmoParams", L"targets", L"TabItem"},
       {2, 3, 2, 3, 1},
       {TRUE, target, block, 1, 2, {2, 3, 2, 3, 1}}},
      {"a table found by name under a stale number",
       {L"Mods", L"Gizmo", L"GizmoParams", L"targets", L"TabItem"},
       {2, 3, 2, 1, 1},
       {TRUE, target, block, 1, 2, {2, 3, 2, 3, 1}}},
      {"an element past the table", {L"Mods", L"Gizmo", L"GizmoParams", L"targets", L"TabItem"},
       {2, 3, 2, 3, 3},
       {FALSE, nullptr, block, -1, 2, {2, 3, 2, 3, 0}}},
      {"an empty slot at the end", {L"Vis"}, {1}, {TRUE, nullptr, node, 1, -1, {1}}},
      {"an empty slot on the way", {L"Vis", L"CAC"}, {1, 0}, {FALSE, nullptr, nullptr, -1, -1, {1, 0}}},
      {"names and numbers disagree", {L"BO"}, {4, 0}, {FALSE, nullptr, nullptr, -1, -1, {0}}},
      {"no path", {}, {}, {FALSE, nullptr, nullptr, -1, -1, {}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Resolved r = Resolve(*record, node, row.names, row.numbers);
    EXPECT_EQ(r.ok, row.expected.ok);
    EXPECT_EQ(r.found, row.expected.found);
    EXPECT_EQ(r.parent, row.expected.parent);
    EXPECT_EQ(r.subIndex, row.expected.subIndex);
    if (row.expected.ok) {
      EXPECT_EQ(r.tabIndex, row.expected.tabIndex);
    }
    EXPECT_EQ(r.used, row.expected.used);
  }
  record->MaybeAutoDelete();
}

TEST_F(AnimPathTest, APathAnotherRecordOfTheOwnerHoldsIsADuplicate) {
  BuildStack();
  auto& owner = Make(REFRECORD_SUPER_CLASS_ID, {1, 1});
  auto& otherOwner = Make(REFRECORD_SUPER_CLASS_ID, {1, 2});
  PathNumbers four;
  four.Append(4);

  auto* holder = new RefAnim;
  holder->SetOwner(&owner);
  holder->SetAnim(box);
  holder->SetPathByNumber(four, FALSE);
  auto* sameOwner = new RefAnim;
  sameOwner->SetOwner(&owner);
  auto* elsewhere = new RefAnim;
  elsewhere->SetOwner(&otherOwner);

  // The outputs are filled all the same.
  const Resolved dup = Resolve(*sameOwner, node, {L"BO"}, {4});
  EXPECT_FALSE(dup.ok);
  EXPECT_EQ(dup.found, box);
  EXPECT_EQ(dup.parent, node);
  // The holder itself, a record of another owner, and other numbers are no
  // duplicates.
  EXPECT_TRUE(Resolve(*holder, node, {L"BO"}, {4}).ok);
  EXPECT_TRUE(Resolve(*elsewhere, node, {L"BO"}, {4}).ok);
  PathNumbers other;
  other.Append(5);
  holder->SetPathByNumber(other, FALSE);
  EXPECT_TRUE(Resolve(*sameOwner, node, {L"BO"}, {4}).ok);

  holder->DeleteAllRefsFromMe();
  for (RefAnim* r : {holder, sameOwner, elsewhere}) r->MaybeAutoDelete();
}

} // namespace
