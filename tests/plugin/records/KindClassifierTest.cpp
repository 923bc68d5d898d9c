// The kind classifier: the order of its rules and which one wins, the rules
// that fall through to child counts and references, the parameter-block
// rules by owner, and the predicates.
#include "records/KindClassifier.h"

#include "host/support/TestAnimatables.h"
#include "anim/KeyControl.h"
#include "anim/ListControl.h"
#include "anim/PRSControl.h"
#include "objects/BendModifier.h"
#include "objects/BoxObject.h"
#include "objects/ExtraDataAttrib.h"
#include "objects/ICustAttribContainer.h"
#include "plugins/ParticleFlow.h"
#include "objects/IDerivedObject.h"
#include "params/IParamBlock2.h"
#include "records/EmptyBaseObject.h"
#include "records/EmptyController.h"
#include "records/AnimPath.h"
#include "entry/PluginEntry.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "undo/Hold.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr Interface_ID kCATControl(0x00D83DC1, 0x4C851B6C);
constexpr Interface_ID kListControl(0x444E7687, 0x722E6E36);
constexpr Interface_ID kLayerControl(0x434D7627, 0xA25E6E26);
constexpr Interface_ID kRefsControl(0x25CE0F5C, 0x6C303D2F);
constexpr Interface_ID kRealWorldMapSize(0x09FF44EF, 0x6C050704);

// What an animatable answers for an interface it is said to have.
BaseInterface gAnswer;

class KindClassifierTest : public ::testing::Test {
protected:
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
  TestControl& Controller(SClass_ID sc, Class_ID id, bool replaceable = true) {
    auto& control = Keep(new TestControl);
    control.SetReplaceable(replaceable ? TRUE : FALSE).SetSuperClass(sc).SetClass(id);
    return control;
  }
  // Something for an animatable to reference.
  TestAnim& Target() { return Make(REF_TARGET_CLASS_ID, Class_ID(0x1234, 0x5678)); }
  template <class T>
  T& Holding(T& anim) {
    anim.SetRef(0, &Target());
    return anim;
  }
  INode* Node() { return GetCOREInterface()->CreateObjectNode(new BoxObject); }

  std::vector<AnimHandle> made_;
};

TEST_F(KindClassifierTest, NullGivesZero) { EXPECT_EQ(GetRefAnimKind(nullptr, nullptr), 0); }

// Without copy permission only the listed classes get records; everything else
// is walked through.
TEST_F(KindClassifierTest, UncopyableAnimatables) {
  INode* node = Node();
  auto& other = Make(GEOMOBJECT_CLASS_ID, Class_ID(9, 9));
  // A node whose object is a particle test action, and a helper below it
  // whose particle object answers the test interface.
  INode* testNode = GetCOREInterface()->CreateObjectNode(new PFTestAction);
  auto& testHelper = Keep(new TestObject);
  testHelper.SetCopyPermission(FALSE).Answer(PFTEST_INTERFACE, &gAnswer);

  // The system's own placeholders are neither controllers nor listed.
  auto* placeholder = new EmptyBaseObject;
  EXPECT_EQ(GetRefAnimKind(placeholder, node), 0x20000);
  placeholder->DeleteThis();
  auto* matrixPlaceholder = new EmptyController;
  EXPECT_EQ(GetRefAnimKind(matrixPlaceholder, node), 0x20000);
  matrixPlaceholder->DeleteThis();

  struct Row {
    Animatable* anim;
    Animatable* context;
    int code;
  };
  const std::vector<Row> rows = {
      {&Make(GEOMOBJECT_CLASS_ID, {0x50320C9A, 0}).SetCopyPermission(FALSE), node, 0x30016},
      {&Make(HELPER_CLASS_ID, {0x74F93B03, 0x1EB34300}).SetCopyPermission(FALSE), node, 0x30017},
      {&Make(CUST_ATTRIB_CLASS_ID, {5, 5}).SetCopyPermission(FALSE), &other, 0x30007},
      {&testHelper, testNode, 0x230037},
      // Not below a test action's node.
      {&testHelper, node, 0x20000},
      {&Controller(0x9008, {0x9156, 0}).SetCopyPermission(FALSE), node, 0x1000E},
      {&Controller(0x9008, {0x9154, 0}).SetCopyPermission(FALSE), node, 0x30039},
      // The rig test needs a node above.
      {&Controller(0x9008, {7, 7}).Answer(kCATControl, &gAnswer).SetCopyPermission(FALSE), node, 0xB0033},
      {&Controller(0x9008, {7, 7}).Answer(kCATControl, &gAnswer).SetCopyPermission(FALSE), &other, 0x20000},
      // Biped wins over the rig interface: its rule comes first.
      {&Controller(0x9008, {0x9156, 0}).Answer(kCATControl, &gAnswer).SetCopyPermission(FALSE), node, 0x1000E},
      {&Controller(0x9008, {0x32FB4637, 0x65FD482B}).SetCopyPermission(FALSE), node, 0x30031},
      {&Controller(0x9008, {0xBE380A31, 0x310DC9E4}).SetCopyPermission(FALSE), &other, 0xE0034},
      {&Controller(0x900B, {7, 7}).Answer(kLayerControl, &gAnswer).SetCopyPermission(FALSE), node, 0xB0030},
      {&Controller(0x900B, {7, 7}).Answer(kRefsControl, &gAnswer).SetCopyPermission(FALSE), node, 0x30009},
      // The interface rules ask controllers only.
      {&Make(0x900B, {7, 7}).Answer(kLayerControl, &gAnswer).SetCopyPermission(FALSE), node, 0x20000},
      // Outside a parameter block of the listed owner class: walked, no record.
      {&Controller(0x9003, {0x72930021, 0x06951211}).SetCopyPermission(FALSE), &other, 0},
      {&Controller(0x9005, {0x69F672C0, 0x27927AFA}).SetCopyPermission(FALSE), nullptr, 0},
      {&Controller(0x9003, {7, 7}).SetCopyPermission(FALSE), node, 0x20000},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "row " << i);
    EXPECT_EQ(GetRefAnimKind(rows[i].anim, rows[i].context), rows[i].code);
  }
}

TEST_F(KindClassifierTest, UncopyableControllerInsideTheListedOwnersBlockIsALocalDependency) {
  static ParamBlockDesc2 desc(0, L"Params", 0, nullptr, 0, 0, {ParamDef(1, L"a", TYPE_FLOAT, P_ANIMATABLE)});
  auto& owner = Make(0x900C, {0x848361CB, 0x913CC083});
  auto& stranger = Make(0x900C, {1, 2});
  IParamBlock2* ownedBlock = CreateParameterBlock2(&desc, &owner);
  IParamBlock2* otherBlock = CreateParameterBlock2(&desc, &stranger);
  owner.SetRef(0, ownedBlock);
  stranger.SetRef(0, otherBlock);

  auto& expose = Controller(0x900C, {0x19357028, 0x428C5294}).SetCopyPermission(FALSE);
  EXPECT_TRUE(IsPblock2OfClass(ownedBlock));
  EXPECT_FALSE(IsPblock2OfClass(otherBlock));
  EXPECT_FALSE(IsPblock2OfClass(&owner));
  EXPECT_EQ(GetRefAnimKind(&expose, ownedBlock), 0x3000C);
  EXPECT_EQ(GetRefAnimKind(&expose, otherBlock), 0);
}

TEST_F(KindClassifierTest, ControllersThatRefuseReplacement) {
  INode* node = Node();
  auto& other = Make(GEOMOBJECT_CLASS_ID, Class_ID(9, 9));
  struct Row {
    Animatable* anim;
    Animatable* context;
    int code;
  };
  const std::vector<Row> rows = {
      // The replaceable rows are not consulted: a fixed position constraint
      // is only walked.
      {&Controller(0x900B, {0x2019, 0}, false), node, 0x20000},
      {&Controller(0x9008, {0x2005, 0}, false), node, 0x20000},
      {&Controller(0x9008, {7, 7}, false).Answer(kCATControl, &gAnswer), node, 0xB0033},
      {&Controller(0x9008, {0x022D5030, 0x4344191C}, false), node, 0x3002B},
      // Rig rules need the node; the IK rule does not.
      {&Controller(0x9008, {7, 7}, false).Answer(kCATControl, &gAnswer), &other, 0x20000},
      {&Controller(0x9008, {0x022D5030, 0x4344191C}, false), &other, 0x20000},
      {&Controller(0x9008, {0x0E6F5815, 0x717F99A4}, false), node, 0xE0034},
      {&Controller(0x9008, {0x0E6F5815, 0x717F99A4}, false), &other, 0xE0034},
      {&Controller(0x9008, {0x0E6F5815, 0x717F99A4}, false).Answer(kCATControl, &gAnswer), node, 0xB0033},
      // The IK class of another superclass is not the IK controller.
      {&Controller(0x900B, {0x0E6F5815, 0x717F99A4}, false), node, 0x20000},
      // The excluded class comes before everything else.
      {&Controller(0x9008, {0xFFFFFFFF, 0}, false).Answer(kCATControl, &gAnswer), node, 2},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "row " << i);
    EXPECT_EQ(GetRefAnimKind(rows[i].anim, rows[i].context), rows[i].code);
  }
}

TEST_F(KindClassifierTest, ReplaceableControllers) {
  INode* node = Node();
  auto& other = Make(GEOMOBJECT_CLASS_ID, Class_ID(9, 9));
  auto& ikChain = Make(0x9008, {0x18D026A1, 0x347D1CF3});
  auto& noisy = Make(0x9003, {0x0EC62904, 0x185A28DC});
  auto& plain = Make(0x9003, {3, 3});
  struct Row {
    Animatable* anim;
    Animatable* context;
    int code;
  };
  const std::vector<Row> rows = {
      {&Controller(0x9008, {0x2005, 0}), node, 0x30027},
      {&Controller(0x9008, {0x2005, 0}), &ikChain, 0x20000},
      {&Controller(0x900B, {0x2019, 0}), node, 0x3001F},
      {&Controller(0x900C, {0x2012, 0}), node, 0x30026},
      {&Controller(0x9003, {0x7FA7544B, 0x711A51EA}), node, 2},
      {&Controller(0x9008, {0x615B56E4, 0x5F0E6032}), node, 0x3003B},
      // Away from a node the link-transform class falls through to the
      // final rules: a childless, reference-free controller is generic.
      {&Controller(0x9008, {0x615B56E4, 0x5F0E6032}), &other, 0x10001},
      // A rig control that may be replaced is classified by its class only.
      {&Controller(0x9008, {7, 7}).Answer(kCATControl, &gAnswer), node, 0x10001},
      {&Controller(0x900D, {0xFF6826DA, 0}), node, 0x30009},
      // A point3 class that depends on its third sub-animatable.
      {&Controller(0x9005, {0x118F7E02, 0xFEEE238B}).AddSubPlain(L"X", nullptr).AddSubPlain(L"Y", nullptr).AddSubPlain(L"Z", &noisy), node,
       0x20000},
      {&Controller(0x9005, {0x118F7E02, 0xFEEE238B}).AddSubPlain(L"X", nullptr).AddSubPlain(L"Y", nullptr).AddSubPlain(L"Z", &plain), node,
       0x30009},
      // Unlisted: the list interface first, then children, then references.
      {&Controller(0x9003, {3, 4}).Answer(kListControl, &gAnswer), node, 0x30008},
      {&Controller(0x900B, {0x2019, 0}).Answer(kListControl, &gAnswer), node, 0x3001F},
      {&Controller(0x9003, {3, 4}), node, 0x10001},
      {&Holding(Controller(0x9003, {3, 4})), node, 0x30009},
      {&Controller(0x9003, {3, 4}).AddSubPlain(L"Sub", &plain), node, 0x30009},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "row " << i);
    EXPECT_EQ(GetRefAnimKind(rows[i].anim, rows[i].context), rows[i].code);
  }
}

TEST_F(KindClassifierTest, ObjectsModifiersMaterialsAndTheRest) {
  INode* node = Node();
  auto& other = Make(GEOMOBJECT_CLASS_ID, Class_ID(9, 9));
  auto& child = Make(REF_TARGET_CLASS_ID, {3, 3});
  IDerivedObject* dobj = CreateDerivedObject(new BoxObject);
  struct Row {
    Animatable* anim;
    Animatable* context;
    int code;
  };
  const std::vector<Row> rows = {
      {node, nullptr, 0x44000B},
      {dobj, node, 0x220000},
      {dobj, &other, 0xB002F},
      // Modifiers: listed classes, then leaves by their references, then
      // the map-size interface.
      {&Make(OSM_CLASS_ID, {0x0095C723, 0x15666}), node, 0x30018},
      {&Make(OSM_CLASS_ID, {3, 3}), node, 0x30014},
      {&Holding(Make(OSM_CLASS_ID, {3, 3})), node, 0x30015},
      {&Make(OSM_CLASS_ID, {3, 3}).AddSubPlain(L"Gizmo", &child), node, 0x30015},
      {&Make(OSM_CLASS_ID, {3, 3}).AddSubPlain(L"Gizmo", &child).Answer(kRealWorldMapSize, &gAnswer), node, 0x30028},
      {&Make(OSM_CLASS_ID, {3, 3}).Answer(kRealWorldMapSize, &gAnswer), node, 0x30014},
      {&Make(WSM_CLASS_ID, {3, 3}).AddSubPlain(L"Gizmo", &child).Answer(kRealWorldMapSize, &gAnswer), node, 0x30015},
      // Materials and maps: a record of their own only with more than one
      // path child (child 0 is the custom-attribute container).
      {&Make(MATERIAL_CLASS_ID, {3, 3}).AddSubPlain(L"Diffuse", &child), node, 0x3001A},
      {&Make(MATERIAL_CLASS_ID, {3, 3}), node, 0x10001},
      {&Holding(Make(MATERIAL_CLASS_ID, {3, 3})), node, 0x30009},
      {&Make(MATERIAL_CLASS_ID, {0x200, 0}), node, 0x30020},
      {&Make(TEXMAP_CLASS_ID, {3, 3}).AddSubPlain(L"Map", &child), node, 0x3001B},
      {&Make(TEXMAP_CLASS_ID, {0x4C693CD7, 0x05FC76AC}).AddSubPlain(L"Map", &child), node, 0x10001},
      // Objects.
      {&Make(GEOMOBJECT_CLASS_ID, {0x9125, 0}), node, 0},
      {&Make(GEOMOBJECT_CLASS_ID, {3, 3}).Answer(kRealWorldMapSize, &gAnswer), node, 0x30028},
      {&Make(GEOMOBJECT_CLASS_ID, {3, 3}), node, 0x30009},
      {&Make(CAMERA_CLASS_ID, {3, 3}), node, 0xB002C},
      {&Make(LIGHT_CLASS_ID, {0x27D93542, 0x76F965B2}), node, 0x10001},
      {&Make(LIGHT_CLASS_ID, {3, 3}), node, 0xB0011},
      {&Make(SHAPE_CLASS_ID, {0x1993, 0}), node, 0x3001C},
      {&Make(SHAPE_CLASS_ID, {3, 3}), node, 0x30028},
      {&Make(HELPER_CLASS_ID, {0x6E34B493, 0xE3C48E41}), node, 0x90032},
      {&Make(HELPER_CLASS_ID, {3, 3}), node, 0x30009},
      {&Make(SYSTEM_CLASS_ID, {0x92AAB38C, 0}), node, 0x30031},
      {&Make(REF_MAKER_CLASS_ID, {0x4096218C, 0x1BB8133C}), node, 0x110013},
      {&Make(REF_MAKER_CLASS_ID, {0x5DDB3626, 0x23B708DB}), node, 0x20000},
      {&Make(PARAMETER_BLOCK_CLASS_ID, {3, 3}), node, 0x30003},
      // A copyable custom attribute and any other superclass end in the
      // final rule; two class ids are decided before it.
      {&Make(CUST_ATTRIB_CLASS_ID, {3, 3}).AddSubPlain(L"Value", &child), node, 0},
      {&Make(CUST_ATTRIB_CLASS_ID, {3, 3}), node, 0x10001},
      {&Make(0x1080, {0x1200, 0}), node, 2},
      {&Make(0x1080, {0x100, 0}), node, 0x30009},
      {&Holding(Make(0x1080, {3, 3})), node, 0x30009},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "row " << i);
    EXPECT_EQ(GetRefAnimKind(rows[i].anim, rows[i].context), rows[i].code);
  }
  dobj->DeleteThis();
}

TEST_F(KindClassifierTest, ParameterBlock2ByItsOwner) {
  auto& block = Make(PARAMETER_BLOCK2_CLASS_ID, {1, 1});
  struct Row {
    Animatable* owner;
    int code;
  };
  const std::vector<Row> rows = {
      {&Make(CUST_ATTRIB_CLASS_ID, {3, 3}), 0x230029},
      {&Make(GEOMOBJECT_CLASS_ID, {0x7BC209AF, 0x01BBAC5F}), 0x23002A},
      {&Make(GEOMOBJECT_CLASS_ID, {0x39712DEF, 0x10A72959}), 0x230029},
      {&Make(LIGHT_CLASS_ID, {0x2EAF2F07, 0x7EC44F31}), 0x30036},
      {&Make(REF_TARGET_CLASS_ID, {0x6E4253A3, 0x7FFA3373}), 0x20000},
      {&Make(OSM_CLASS_ID, {0xE11, 0}), 0x23002A},
      {&Controller(0x9003, {0x17127E3E, 0}), 0x230004},
      {&Controller(0x9003, {0x4CEB45BD, 0x0B9C062E}), 0x20000},
      // Unlisted owners: a list controller, then the owner kinds.
      {&Controller(0x9003, {3, 3}).Answer(kListControl, &gAnswer), 0x23002A},
      {&Controller(0x900B, {0x2019, 0}), 0x23002A},
      {&Controller(0x900B, {0x2011, 0}), 0x23002A},
      {&Controller(0x900C, {0x2021, 0}), 0x23002A},
      // The constraint classes only count under their own superclass.
      {&Controller(0x900C, {0x2019, 0}), 0x230004},
      {&Controller(0x900B, {3, 3}), 0x230004},
      {&Make(GEOMOBJECT_CLASS_ID, {3, 3}), 0x230004},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "row " << i);
    EXPECT_EQ(GetRefAnimKind(&block, rows[i].owner), rows[i].code);
  }
}

TEST_F(KindClassifierTest, Predicates) {
  for (int type = 0; type < 64; ++type) {
    const bool scalar = type == 0 || type == 1 || type == 4 || type == 5 || type == 6 || type == 7 || type == 11 ||
                        type == 12 || type == 13 || type == 19;
    EXPECT_EQ(IsScalarParamType(type), scalar ? TRUE : FALSE) << type;
  }
  EXPECT_TRUE(IsSupportedLightClass(&Make(LIGHT_CLASS_ID, {0x1011, 0})));
  EXPECT_TRUE(IsSupportedLightClass(&Make(LIGHT_CLASS_ID, {0x1015, 0})));
  EXPECT_FALSE(IsSupportedLightClass(&Make(LIGHT_CLASS_ID, {0x1016, 0})));
  EXPECT_FALSE(IsSupportedLightClass(&Make(LIGHT_CLASS_ID, {0x1012, 1})));
  EXPECT_TRUE(IsSupportedLightClass(&Make(LIGHT_CLASS_ID, {0x658D4F97, 0x72CD4259})));
  EXPECT_TRUE(IsTrackedModifierClass(&Make(OSM_CLASS_ID, {0xE11, 0})));
  EXPECT_TRUE(IsTrackedModifierClass(&Make(OSM_CLASS_ID, {0x0EE23DE9, 0xFA432946})));
  EXPECT_FALSE(IsTrackedModifierClass(&Make(OSM_CLASS_ID, {0xE12, 0})));
  EXPECT_FALSE(IsTrackedModifierClass(nullptr));

  IDerivedObject* dobj = CreateDerivedObject(nullptr);
  EXPECT_TRUE(HasInterface4240(dobj));
  EXPECT_FALSE(HasInterface4112(dobj));
  EXPECT_TRUE(HasInterface4112(&Controller(0x9003, {3, 3})));
  dobj->DeleteThis();

  auto& empty = Make(OSM_CLASS_ID, {3, 3}).SetNumRefs(3);
  EXPECT_FALSE(HasAnyReference(&empty));
  ASSERT_EQ(empty.ReplaceReference(2, &Target()), REF_SUCCEED);
  EXPECT_TRUE(HasAnyReference(&empty));
}

// Walks a real object as the owner records do when they build their records
// below their root animatable:
// each animatable is classified below its parent; a code with the create
// flag makes a record; all children are walked for 0 and the descend flag,
// else only child 0 (the custom attributes).
void Walk(Animatable* anim, Animatable* context, const std::wstring& path, int tableIndex,
          std::vector<std::pair<std::wstring, int>>& records) {
  const int code = tableIndex < 0 ? GetRefAnimKind(anim, context) : 0;
  if (code & KindFlagCreate) records.emplace_back(path, code);
  const int n = (code == 0 || (code & KindFlagDescend)) ? NumPathSubs(anim, context, tableIndex) : 1;
  for (int i = 0; i < n; ++i) {
    MSTR name;
    Animatable* child = GetPathSub(anim, context, i, name, tableIndex);
    if (child == nullptr) continue;
    Walk(child, anim, path + L"/" + name.str(), child == anim ? i - 1 : -1, records);
  }
}

TEST_F(KindClassifierTest, OneWalkOverANodeWithAStackAListAndAnAttribute) {
  DllMain(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH, nullptr);
  IDerivedObject* stack = CreateDerivedObject(new BoxObject);
  auto* bend = new BendModifier;
  stack->AddModifier(bend);
  bend->AllocCustAttribContainer();
  bend->GetCustAttribContainer()->AppendCustAttrib(new ExtraDataAttrib);
  ASSERT_TRUE(bend->GetParamBlock(0)->SetController(BendModifier::kAngle, 0, NewLinearFloat()));
  INode* node = GetCOREInterface()->CreateObjectNode(stack);
  auto* prs = new PRSControl;
  ListControlBase* positions = NewPositionList();
  positions->AppendItem(NewLinearPosition(), L"Base");
  ASSERT_TRUE(prs->SetPositionController(positions));
  ASSERT_TRUE(node->SetTMController(prs));

  // The node itself gets the node code and is not walked as a level: the
  // walk starts at its path children.
  EXPECT_EQ(GetRefAnimKind(node, nullptr), 0x44000B);
  std::vector<std::pair<std::wstring, int>> records;
  for (int i = 0; i < NumPathSubs(node, nullptr, -1); ++i) {
    MSTR name;
    if (Animatable* child = GetPathSub(node, nullptr, i, name, -1)) Walk(child, node, L"/" + name.str(), -1, records);
  }

  const std::vector<std::pair<std::wstring, int>> expected = {
      // The stack under the node is only walked; each modifier gets a record
      // of its own, and so do the blocks inside and the animated parameter.
      // An attribute shows its sub-animatables by their names, and its
      // block gets the custom-attribute block kind.
      {L"/Mods/Bend", 0x30015},
      {L"/Mods/Bend/CAC/Extra Data/Parameters", 0x230029},
      {L"/Mods/Bend/BendParameters", 0x230004},
      {L"/Mods/Bend/BendParameters/angle", 0x10001},
      // The transform: its class's own record, the list's, and generic ones
      // for the plain key controllers.
      {L"/TM", 0x30027},
      {L"/TM/Position", 0x30008},
      {L"/TM/Position/Base", 0x10001},
      // A list's own block (its weights) is a list-owned block.
      {L"/TM/Position/Weights", 0x23002A},
      {L"/TM/Rotation", 0x10001},
      {L"/TM/Scale", 0x10001},
      // The base object keeps its references; its block follows its owner.
      {L"/BO", 0x30009},
      {L"/BO/BoxParameters", 0x230004},
  };
  std::wstring got;
  for (const auto& [path, code] : records) got += path + L" " + std::to_wstring(code) + L"\n";
  EXPECT_EQ(records, expected) << WStr(got).ToUTF8();
}

} // namespace
