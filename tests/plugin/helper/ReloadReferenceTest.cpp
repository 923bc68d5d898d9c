// The reload end to end: a reference to a real scene file is loaded, edited
// locally, its file is replaced by a changed version on disk, and the
// reference is reloaded; every local edit must be back on the fresh nodes,
// every change of the file must show where no local edit overrides it, and a
// second reload must change nothing. Also the unload's stand-ins for merged
// nodes that local nodes hang on, and the refusal of a reload whose file
// cannot be read.
#include "LoadFixture.h"

#include "anim/Control.h"
#include "helper/BatchBracket.h"
#include "helper/UnloadReference.h"
#include "objects/BendModifier.h"
#include "objects/BoxObject.h"
#include "objects/IDerivedObject.h"
#include "objects/LightObject.h"
#include "plugins/ParticleFlow.h"
#include "plugins/RigTransformControl.h"
#include "records/EmptyBaseObject.h"
#include "records/EmptyController.h"
#include "records/RefAnim.h"
#include "scene/DummyObject.h"
#include "scene/NetServer.h"
#include "util/SceneQueries.h"
#include "util/Settings.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <sstream>
#include <tuple>
#include <algorithm>

namespace {

using Edit = std::function<void()>;
using Names = std::vector<std::wstring>;

int ModifierCount(INode* node) {
  auto* derived = dynamic_cast<IDerivedObject*>(node->GetObjectRef());
  return derived ? derived->NumModifiers() : 0;
}

// The node's first modifier (the top of its stack), or null.
Modifier* TopModifier(INode* node) {
  auto* derived = dynamic_cast<IDerivedObject*>(node->GetObjectRef());
  return derived && derived->NumModifiers() > 0 ? derived->GetModifier(0) : nullptr;
}

// Parameter paramId of the block of anim (a modifier or a base object).
float ParamOf(Animatable* anim, ParamID paramId) { return anim->GetParamBlock(0)->GetFloat(paramId); }
void SetParam(Animatable* anim, ParamID paramId, float value) { anim->GetParamBlock(0)->SetValue(paramId, 0, value); }

// One line per scene node with what the rows edit.
std::vector<std::string> Snapshot() {
  std::vector<std::string> lines;
  GetCOREInterface()->EnumerateNodes([&](INode* node) {
    std::ostringstream line;
    INode* parent = node->GetParentNode();
    Mtl* mtl = node->GetMtl();
    line << WStr(node->GetName()).ToUTF8() << " parent="
         << (parent && parent != GetCOREInterface()->GetRootNode() ? WStr(parent->GetName()).ToUTF8() : "")
         << " mtl=" << (mtl ? mtl->GetName().ToUTF8() : "") << " wire=" << node->GetWireColor()
         << " hidden=" << node->IsHidden() << " frozen=" << node->IsFrozen() << " mods=" << ModifierCount(node);
    lines.push_back(line.str());
    return true;
  });
  return lines;
}

struct ReloadRow {
  const char* name;
  Edit local;  // on the loaded reference
  Edit source; // on the source scene before it is saved again
  Edit check;  // after each reload
};

// Counts the loads that start.
struct LoadBroadcasts {
  LoadBroadcasts() { RegisterNotification(Count, this, NOTIFY_KV_PRE_LOAD); }
  ~LoadBroadcasts() { UnRegisterNotification(Count, this, NOTIFY_KV_PRE_LOAD); }
  LoadBroadcasts(const LoadBroadcasts&) = delete;
  LoadBroadcasts& operator=(const LoadBroadcasts&) = delete;
  static void Count(void* param, NotifyInfo*) { ++static_cast<LoadBroadcasts*>(param)->count; }
  int count = 0;
};

// How a reference's source file can go bad on disk.
enum class BadSource { None, Gone, Garbled, CutShort };

const char* Describe(BadSource bad) {
  switch (bad) {
  case BadSource::None: return "fine";
  case BadSource::Gone: return "gone";
  case BadSource::Garbled: return "garbled";
  case BadSource::CutShort: return "cut short";
  }
  return "";
}

// Makes the file at path go bad; a file that stays gets a later time, as a
// file written anew would.
void Spoil(const std::wstring& path, BadSource bad) {
  const std::filesystem::path file(path);
  if (bad == BadSource::None) return;
  if (bad == BadSource::Gone) {
    std::filesystem::remove(file);
    return;
  }
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (bad == BadSource::CutShort) bytes.resize(bytes.size() / 2);
  else bytes = std::string(bytes.size(), 'x');
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
}

int CountNamed(const MCHAR* name) {
  int count = 0;
  GetCOREInterface()->EnumerateNodes([&](INode* node) {
    count += std::wstring(node->GetName()) == name;
    return true;
  });
  return count;
}

constexpr DWORD kRed = 0x0000FF;
constexpr DWORD kGreen = 0x00FF00;
constexpr DWORD kBlue = 0xFF0000;

class ReloadReferenceTest : public InitializedLoadFixture {
protected:
  // The source scene of the fixture, with edit applied before it is saved to
  // file; the scene is empty afterwards.
  std::wstring SaveEditedSource(const char* file, const Edit& edit) {
    const std::wstring path = SaveSource(file);
    GetCOREInterface()->LoadFromFile(path.c_str());
    if (edit) edit();
    GetCOREInterface()->SaveToFile(path.c_str());
    ResetAll();
    return path;
  }
  // The source file changes on disk: the edited version takes its place.
  void ReplaceFile(const std::wstring& from, const std::wstring& to) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  }
};

TEST_F(ReloadReferenceTest, LocalEditsSurviveAChangedSourceAndASecondReloadChangesNothing) {
  const std::vector<ReloadRow> rows = {
      {"rename",
       [] { Node(L"Wall")->SetName(L"WallLocal"); },
       [] { Node(L"Wall")->SetWireColor(kRed); },
       [] {
         ASSERT_NE(Node(L"WallLocal"), nullptr);
         EXPECT_EQ(Node(L"Wall"), nullptr);
         EXPECT_EQ(Node(L"WallLocal")->GetWireColor(), kRed);
       }},
      {"re-parent",
       [] { Node(L"Ground")->AttachChild(Node(L"Door")); },
       [] { Node(L"Door")->SetWireColor(kGreen); },
       [] {
         EXPECT_EQ(Node(L"Door")->GetParentNode(), Node(L"Ground"));
         EXPECT_EQ(Node(L"Door")->GetWireColor(), kGreen);
       }},
      {"material",
       [] { Node(L"House")->SetMtl(Material(L"Paint")); },
       [] { Node(L"House")->SetWireColor(kBlue); },
       [] {
         ASSERT_NE(Node(L"House")->GetMtl(), nullptr);
         EXPECT_EQ(Node(L"House")->GetMtl()->GetName(), MSTR(L"Paint"));
         EXPECT_EQ(Node(L"House")->GetWireColor(), kBlue);
       }},
      {"wire colour",
       [] { Node(L"Ground")->SetWireColor(kRed); },
       [] {
         Node(L"Ground")->SetWireColor(kGreen);
         Node(L"Ground")->SetMtl(Material(L"Grass"));
       },
       [] {
         EXPECT_EQ(Node(L"Ground")->GetWireColor(), kRed);
         ASSERT_NE(Node(L"Ground")->GetMtl(), nullptr);
         EXPECT_EQ(Node(L"Ground")->GetMtl()->GetName(), MSTR(L"Grass"));
       }},
      {"hide and freeze",
       [] {
         Node(L"Door")->Hide(TRUE);
         Node(L"House")->Freeze(TRUE);
       },
       [] { Node(L"Door")->SetMtl(Material(L"Glass")); },
       [] {
         EXPECT_EQ(Node(L"Door")->IsHidden(), 1);
         EXPECT_EQ(Node(L"House")->IsFrozen(), 1);
         ASSERT_NE(Node(L"Door")->GetMtl(), nullptr);
         EXPECT_EQ(Node(L"Door")->GetMtl()->GetName(), MSTR(L"Glass"));
       }},
      {"local modifier on top",
       [] { GetCOREInterface()->AddModifier(*Node(L"Door"), *new BendModifier()); },
       [] { Node(L"Door")->SetWireColor(kBlue); },
       [] {
         EXPECT_EQ(ModifierCount(Node(L"Door")), 1);
         EXPECT_EQ(Node(L"Door")->GetWireColor(), kBlue);
       }},
      {"property switches",
       [] {
         Node(L"Door")->SetRenderable(FALSE);
         Node(L"Door")->BoxMode(TRUE);
       },
       [] { Node(L"Door")->SetWireColor(kGreen); },
       [] {
         EXPECT_EQ(Node(L"Door")->Renderable(), 0);
         EXPECT_EQ(Node(L"Door")->GetBoxMode(), 1);
         EXPECT_EQ(Node(L"Door")->GetWireColor(), kGreen);
       }},
      {"parameter changed locally and in the source",
       [] { SetParam(Node(L"House")->GetObjectRef(), BoxObject::kHeight, 30.0f); },
       [] {
         SetParam(Node(L"House")->GetObjectRef(), BoxObject::kHeight, 45.0f);
         SetParam(Node(L"Ground")->GetObjectRef(), BoxObject::kHeight, 50.0f);
       },
       [] {
         EXPECT_EQ(ParamOf(Node(L"House")->GetObjectRef(), BoxObject::kHeight), 30.0f);
         EXPECT_EQ(ParamOf(Node(L"Ground")->GetObjectRef(), BoxObject::kHeight), 50.0f);
       }},
      {"file modifier renamed",
       [] { Node(L"Wall")->SetWireColor(kRed); },
       [] { TopModifier(Node(L"Wall"))->SetName(L"Curve"); },
       [] {
         ASSERT_NE(TopModifier(Node(L"Wall")), nullptr);
         EXPECT_EQ(TopModifier(Node(L"Wall"))->GetName(), MSTR(L"Curve"));
         EXPECT_EQ(Node(L"Wall")->GetWireColor(), kRed);
       }},
      {"file modifier toggled",
       [] { Node(L"Wall")->SetWireColor(kBlue); },
       [] { TopModifier(Node(L"Wall"))->DisableMod(); },
       [] {
         ASSERT_NE(TopModifier(Node(L"Wall")), nullptr);
         EXPECT_FALSE(TopModifier(Node(L"Wall"))->IsEnabled());
         EXPECT_EQ(Node(L"Wall")->GetWireColor(), kBlue);
       }},
      {"file modifier deleted",
       [] { Node(L"House")->SetWireColor(kGreen); },
       [] {
         auto* derived = dynamic_cast<IDerivedObject*>(Node(L"Wall")->GetObjectRef());
         GetCOREInterface()->DeleteModifier(*Node(L"Wall"), *derived->GetModifier(0));
       },
       [] {
         EXPECT_EQ(ModifierCount(Node(L"Wall")), 0);
         EXPECT_EQ(Node(L"House")->GetWireColor(), kGreen);
       }},
      {"node added and removed in the source",
       [] { Node(L"Door")->SetWireColor(kRed); },
       [] {
         Box(L"Shed");
         GetCOREInterface()->DeleteNode(Node(L"Ground"));
       },
       [] {
         EXPECT_NE(Node(L"Shed"), nullptr);
         EXPECT_EQ(Node(L"Ground"), nullptr);
         EXPECT_EQ(Node(L"Door")->GetWireColor(), kRed);
       }},
  };
  for (const ReloadRow& row : rows) {
    SCOPED_TRACE(row.name);
    ResetAll();
    const std::wstring changed = SaveEditedSource("changed.kvs", row.source);
    const std::wstring source = SaveSource();
    KelvaronsHelper* helper = NewHelper(source);
    ASSERT_TRUE(LoadReference(helper));
    row.local();

    ReplaceFile(changed, source);
    EXPECT_EQ(helper->Reload(), 1);
    EXPECT_EQ(helper->loaded, 1);
    EXPECT_EQ(GetOperationState(), Idle);
    row.check();
    const std::vector<std::string> first = Snapshot();

    EXPECT_EQ(helper->Reload(), 1);
    row.check();
    EXPECT_EQ(Snapshot(), first);
  }
}

// The user moves the merged Wall from its file layer (Walls) to another
// layer: one of the reference's own (Structure's) or a layer of the user's.
// The reference's layers are plain, take the name prefix, or have Walls
// renamed by the user. Wall stays where the user put it through two reloads
// and a save and reopen, while Door keeps Walls under its current name.
TEST_F(ReloadReferenceTest, ANodeMovedToAnotherLayerStaysThereThroughReloads) {
  struct Case {
    const char* name;
    bool prefix;
    bool renameWalls;
    bool userLayer;
  };
  const Case cases[] = {
      {"plain, to a reference layer", false, false, false}, {"plain, to a user layer", false, false, true},
      {"prefix, to a reference layer", true, false, false}, {"prefix, to a user layer", true, false, true},
      {"walls renamed, to a reference layer", false, true, false},
      {"walls renamed, to a user layer", false, true, true},
  };
  ILayerManager* layers = GetCOREInterface13()->GetLayerManager();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAll();
    const std::wstring source = SaveSource();
    KelvaronsHelper* helper = NewHelper(source);
    helper->pblock->SetValue(PB_USE_NAME_PREFIX, 0, c.prefix ? TRUE : FALSE);
    ASSERT_TRUE(LoadReference(helper));
    const std::wstring prefix = c.prefix ? L"House_Ref_" : L"";
    auto node = [&](const wchar_t* name) { return Node((prefix + name).c_str()); };
    ASSERT_NE(node(L"Wall"), nullptr);
    if (c.renameWalls) node(L"Wall")->GetLayer()->SetName(L"Masonry");
    const std::wstring wallsName = node(L"Door")->GetLayer()->GetName().data();
    ILayer* destination = c.userLayer ? layers->CreateLayer(L"Mine") : node(L"House")->GetLayer();
    const std::wstring destinationName = destination->GetName().data();
    destination->AddToLayer(node(L"Wall"));

    auto check = [&](const char* when) {
      SCOPED_TRACE(when);
      ASSERT_NE(node(L"Wall"), nullptr);
      ASSERT_NE(node(L"Door"), nullptr);
      EXPECT_EQ(std::wstring(node(L"Wall")->GetLayer()->GetName().data()), destinationName);
      EXPECT_EQ(std::wstring(node(L"Door")->GetLayer()->GetName().data()), wallsName);
    };
    check("moved");
    EXPECT_EQ(helper->Reload(), 1);
    check("first reload");
    EXPECT_EQ(helper->Reload(), 1);
    check("second reload");
    const std::wstring scene = PathOf("scene.kvs");
    GetCOREInterface()->SaveToFile(scene.c_str());
    ResetAll();
    GetCOREInterface()->LoadFromFile(scene.c_str());
    check("reopened");
  }
}

// Local nodes hang on a merged node: Lamp is its child, and Arm's transform
// controller names it (a local dependent, which keeps it in the scene). The
// merged node's own transform controller can be replaced (the node is
// lightened in place) or not (a new placeholder node of its name takes over).
TEST_F(ReloadReferenceTest, UnloadKeepsMergedNodesLocalNodesHangOnAndReloadPutsThemBack) {
  for (const bool rig : {false, true}) {
    SCOPED_TRACE(rig ? "rig controller" : "replaceable controller");
    ResetAll();
    const std::wstring source = SaveEditedSource("source.kvs", [rig] {
      if (rig) Node(L"House")->SetTMController(new RigTransformControl());
    });
    KelvaronsHelper* helper = NewHelper(source);
    ASSERT_TRUE(LoadReference(helper));
    INode* mergedHouse = Node(L"House");
    INode* lamp = Box(L"Lamp", mergedHouse);
    INode* arm = Box(L"Arm");
    auto* armController = new RigTransformControl(mergedHouse);
    arm->SetTMController(armController);

    const int deleted = helper->Unload();
    EXPECT_EQ(helper->loaded, 0);
    EXPECT_EQ(GetOperationState(), Idle);
    // Wall, Door and Ground go, and the merged House when it is replaced.
    EXPECT_EQ(deleted, rig ? 4 : 3);
    INode* house = Node(L"House");
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(house == mergedHouse, !rig);
    EXPECT_NE(dynamic_cast<EmptyBaseObject*>(house->GetObjectRef()), nullptr);
    EXPECT_NE(dynamic_cast<EmptyController*>(house->GetTMController()), nullptr);
    EXPECT_EQ(house->GetMtl(), nullptr);
    EXPECT_EQ(armController->GetRigRoot(), house);
    EXPECT_EQ(Node(L"Wall"), nullptr);
    EXPECT_EQ(Node(L"Ground"), nullptr);
    EXPECT_EQ(Node(L"Lamp"), lamp);
    EXPECT_EQ(Node(L"Arm"), arm);
    EXPECT_EQ(helper->refNodes.Count(), 4) << "every record stays";

    EXPECT_EQ(LoadReference(helper), TRUE);
    int houses = 0;
    for (const std::wstring& name : NodeNames()) houses += name == L"House";
    EXPECT_EQ(houses, 1) << "no stand-in is left behind";
    INode* fresh = Node(L"House");
    EXPECT_EQ(dynamic_cast<EmptyBaseObject*>(fresh->GetObjectRef()), nullptr);
    EXPECT_EQ(lamp->GetParentNode(), fresh);
    EXPECT_EQ(armController->GetRigRoot(), fresh);
  }
}

// Other local objects that use a merged node: a light that excludes it, and
// a local modifier instanced from a merged one. While unloaded they keep
// what they use; after the reload they use the fresh content.
TEST_F(ReloadReferenceTest, UnloadKeepsLocalDependentsAndReloadHandsThemTheFreshContent) {
  struct DependentRow {
    const char* name;
    Edit make;           // on the loaded reference
    Edit whileUnloaded;  // after the unload
    Edit afterReload;    // after the load that follows
  };
  static ExclList* lights = nullptr;
  static INode* crate = nullptr;
  static Modifier* shared = nullptr;
  const std::vector<DependentRow> rows = {
      {"light excluding a merged node",
       [] {
         INode* light = GetCOREInterface()->CreateObjectNode(GetCOREInterface()->CreateLightObject(OMNI_LIGHT));
         light->SetName(L"Spot");
         lights = dynamic_cast<LightObject*>(light->GetObjectRef())->GetExclList();
         lights->AddNode(Node(L"Door"));
       },
       [] {
         ASSERT_EQ(lights->Count(), 1);
         ASSERT_NE((*lights)[0], nullptr) << "the light still excludes a stand-in";
         EXPECT_EQ((*lights)[0], Node(L"Door"));
       },
       [] {
         ASSERT_EQ(lights->Count(), 1);
         EXPECT_EQ((*lights)[0], Node(L"Door"));
         EXPECT_EQ(dynamic_cast<EmptyBaseObject*>(Node(L"Door")->GetObjectRef()), nullptr);
       }},
      {"local modifier instanced from a merged one",
       [] {
         crate = Box(L"Crate");
         shared = TopModifier(Node(L"Wall"));
         GetCOREInterface()->AddModifier(*crate, *shared);
       },
       [] {
         ASSERT_EQ(ModifierCount(crate), 1);
         EXPECT_EQ(TopModifier(crate), shared);
       },
       [] {
         ASSERT_EQ(ModifierCount(crate), 1);
         ASSERT_EQ(ModifierCount(Node(L"Wall")), 1);
         EXPECT_EQ(TopModifier(crate), TopModifier(Node(L"Wall"))) << "still one modifier for both";
       }},
  };
  for (const DependentRow& row : rows) {
    SCOPED_TRACE(row.name);
    ResetAll();
    const std::wstring source = SaveSource();
    KelvaronsHelper* helper = NewHelper(source);
    ASSERT_TRUE(LoadReference(helper));
    row.make();

    helper->Unload();
    EXPECT_EQ(helper->loaded, 0);
    EXPECT_EQ(Node(L"Ground"), nullptr) << "what nothing local uses goes";
    row.whileUnloaded();

    ASSERT_EQ(LoadReference(helper), TRUE);
    row.afterReload();
    const std::vector<std::string> first = Snapshot();
    EXPECT_EQ(helper->Reload(), 1);
    row.afterReload();
    EXPECT_EQ(Snapshot(), first);
    EXPECT_TRUE(UIService::Get().Records().empty()) << "no error may be reported";
  }
}

// Stand-ins stand where their nodes stood, whatever became of the merged
// parent: gone (the stand-in at the root), kept as a stand-in too, or gone
// between two kept nodes. A local light excluding a node keeps it.
TEST_F(ReloadReferenceTest, StandInsKeepTheWorldPlacementOfNestedNodes) {
  const std::map<std::wstring, Point3> placed = {
      {L"House", Point3(100.0f, 0.0f, 0.0f)}, {L"Wall", Point3(100.0f, 50.0f, 0.0f)}, {L"Door", Point3(110.0f, 50.0f, 20.0f)}};
  // How far the node stands from where it should.
  auto off = [&](const std::wstring& name) { return (Node(name.c_str())->GetNodeTM(0).GetTrans() - placed.at(name)).Length(); };
  const std::vector<Names> rows = {{L"Door"}, {L"Wall", L"Door"}, {L"House", L"Door"}};
  for (const Names& excluded : rows) {
    SCOPED_TRACE(WStr(excluded.front().c_str()).ToUTF8() + " first of " + std::to_string(excluded.size()));
    ResetAll();
    const std::wstring source = SaveEditedSource("source.kvs", [&] {
      for (const MCHAR* name : {L"House", L"Wall", L"Door"}) {
        Matrix3 tm;
        tm.SetTrans(placed.at(name));
        Node(name)->SetNodeTM(0, tm);
      }
    });
    KelvaronsHelper* helper = NewHelper(source);
    ASSERT_TRUE(LoadReference(helper));
    INode* light = GetCOREInterface()->CreateObjectNode(GetCOREInterface()->CreateLightObject(OMNI_LIGHT));
    for (const std::wstring& name : excluded)
      dynamic_cast<LightObject*>(light->GetObjectRef())->GetExclList()->AddNode(Node(name.c_str()));

    helper->Unload();
    for (const std::wstring& name : excluded) {
      ASSERT_NE(Node(name.c_str()), nullptr) << "kept while unloaded";
      EXPECT_LT(off(name), 1e-3f) << WStr(name.c_str()).ToUTF8() << " while unloaded";
    }
    ASSERT_TRUE(LoadReference(helper));
    for (const auto& entry : placed) EXPECT_LT(off(entry.first), 1e-3f) << WStr(entry.first.c_str()).ToUTF8() << " after the load";
    ASSERT_EQ(helper->Reload(), 1);
    for (const auto& entry : placed) EXPECT_LT(off(entry.first), 1e-3f) << WStr(entry.first.c_str()).ToUTF8() << " after the reload";
  }
}

// A kept node loses its object to a placeholder unless the object must stay
// (a particle action belongs to its particle system); its transform always
// becomes the neutral controller.
TEST_F(ReloadReferenceTest, LighteningKeepsParticleActions) {
  struct Case {
    const char* name;
    Object* object;
    bool replaced;
  };
  for (const Case& c : {Case{"geometry", new BoxObject, true}, Case{"dummy helper", new DummyObject, true},
                        Case{"particle action", new PFTestAction, false}}) {
    SCOPED_TRACE(c.name);
    INode* node = GetCOREInterface()->CreateObjectNode(c.object);
    Matrix3 tm;
    tm.SetTrans(Point3(0.0f, 5.0f, 0.0f));
    LightenNode(node, tm);
    EXPECT_EQ(node->GetObjectRef() != c.object, c.replaced);
    EXPECT_EQ(dynamic_cast<EmptyBaseObject*>(node->GetObjectRef()) != nullptr, c.replaced);
    EXPECT_NE(dynamic_cast<EmptyController*>(node->GetTMController()), nullptr);
    EXPECT_EQ(node->GetNodeTM(0).GetTrans(), Point3(0.0f, 5.0f, 0.0f));
  }
}

// A loaded reference whose file is gone, or is there but no whole scene
// file, refuses the reload and keeps its content, edits and records.
TEST_F(ReloadReferenceTest, UnreadableFileRefusesTheReloadAndKeepsTheContent) {
  for (const BadSource bad : {BadSource::Gone, BadSource::Garbled, BadSource::CutShort}) {
    SCOPED_TRACE(Describe(bad));
    ResetAll();
    const std::wstring source = SaveSource();
    KelvaronsHelper* helper = NewHelper(source);
    ASSERT_TRUE(LoadReference(helper));
    Node(L"Wall")->SetWireColor(kRed);
    const std::vector<std::string> before = Snapshot();
    const int records = helper->refNodes.Count();
    Spoil(source, bad);

    the_listener->ClearText();
    EXPECT_EQ(helper->Reload(), 0);
    EXPECT_EQ(helper->loaded, 1);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(helper->refNodes.Count(), records);
    EXPECT_NE(the_listener->Text().find(L"Reload Refused"), std::wstring::npos);
    EXPECT_EQ(GetOperationState(), Idle);
  }
}

// An edited node's records that hold no change of their own are bound again
// to the fresh node where its walk meets their kind and path, instead of
// made again. After each reload the record holds what the walk of a fresh
// record makes, in its order, each record bound; a record the walk no longer
// meets (the source gave Wall another transform controller) is freed, and
// no record of the old node lives on outside the table.
TEST_F(ReloadReferenceTest, AnEditedNodesUnchangedRecordsFollowTheFreshNode) {
  using Signature = std::vector<std::tuple<int, std::vector<int>, std::vector<std::wstring>>>;
  const auto recordOf = [] { return dynamic_cast<RefNode*>(FindRefBase(Node(L"Wall"))); };
  const auto signature = [](RefNode* record) {
    Signature rows;
    for (RefAnim* entry : record->GetRefAnims()) {
      if (!entry) continue;
      const PathNumbers numbers = entry->GetPathByNumber();
      const PathNames names = entry->GetPath();
      std::vector<std::wstring> texts;
      for (const WStr& name : names) texts.emplace_back(name.data());
      rows.emplace_back(entry->KindCode(), std::vector<int>(numbers.begin(), numbers.end()), texts);
    }
    return rows;
  };
  const auto handlesOf = [](RefNode* record) {
    std::vector<AnimHandle> handles;
    for (RefAnim* entry : record->GetRefAnims()) handles.push_back(Animatable::GetHandleByAnim(entry));
    return handles;
  };
  struct Case {
    const char* name;
    Edit source;
  };
  const Case cases[] = {
      {"same source", nullptr},
      {"another transform controller", [] { Node(L"Wall")->SetTMController(new RigTransformControl()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAll();
    const std::wstring changed = SaveEditedSource("changed.kvs", c.source);
    const std::wstring source = SaveSource();
    KelvaronsHelper* helper = NewHelper(source);
    ASSERT_TRUE(LoadReference(helper));
    RefNode* record = recordOf();
    ASSERT_NE(record, nullptr);
    const Signature loaded = signature(record);
    ASSERT_FALSE(loaded.empty());
    Node(L"Wall")->SetWireColor(kRed);

    ReplaceFile(changed, source);
    for (int reload = 0; reload < 2; ++reload) {
      const std::vector<AnimHandle> before = handlesOf(record);
      ASSERT_EQ(helper->Reload(), 1);
      ASSERT_EQ(recordOf(), record);
      EXPECT_EQ(Node(L"Wall")->GetWireColor(), kRed);
      const std::vector<AnimHandle> after = handlesOf(record);
      for (RefAnim* entry : record->GetRefAnims()) {
        ASSERT_NE(entry, nullptr);
        EXPECT_NE(entry->GetAnim(), nullptr);
        EXPECT_EQ(entry->GetFlags(), 0);
      }
      for (AnimHandle handle : before) {
        if (std::find(after.begin(), after.end(), handle) != after.end()) continue;
        EXPECT_EQ(Animatable::GetAnimByHandle(handle), nullptr) << "a record left out of the table lives on";
      }
      if (c.source) {
        EXPECT_NE(signature(record), loaded);
      } else {
        EXPECT_EQ(signature(record), loaded);
      }
    }
    // The records bound again follow the fresh node's blocks: values edited
    // now are learned, and the next reload puts them back.
    SetParam(GetBaseObject(Node(L"Wall")), BoxObject::kHeight, 12.5f);
    SetParam(TopModifier(Node(L"Wall")), BendModifier::kAngle, 33.0f);
    ASSERT_EQ(helper->Reload(), 1);
    EXPECT_EQ(ParamOf(GetBaseObject(Node(L"Wall")), BoxObject::kHeight), 12.5f);
    EXPECT_EQ(ParamOf(TopModifier(Node(L"Wall")), BendModifier::kAngle), 33.0f);
  }
}

// A reload drops the records without overrides before its unload deletes
// their nodes, for the load that follows: an inactive reference is not
// loaded again, so its reload unloads it and every record stays, as after
// an unload.
TEST_F(ReloadReferenceTest, AnInactiveReferenceKeepsEveryRecordThroughAReload) {
  const std::wstring source = SaveSource();
  KelvaronsHelper* helper = NewHelper(source);
  ASSERT_TRUE(LoadReference(helper));
  Node(L"Wall")->SetWireColor(kRed);
  const int records = helper->refNodes.Count();
  helper->accessorEnabled = 0;
  helper->pblock->SetValue(PB_ACTIVE, 0, FALSE);
  helper->accessorEnabled = 1;

  helper->Reload();
  EXPECT_EQ(helper->loaded, 0);
  EXPECT_EQ(Node(L"Wall"), nullptr);
  EXPECT_EQ(helper->refNodes.Count(), records);

  helper->accessorEnabled = 0;
  helper->pblock->SetValue(PB_ACTIVE, 0, TRUE);
  helper->accessorEnabled = 1;
  ASSERT_TRUE(helper->Reload());
  EXPECT_EQ(Node(L"Wall")->GetWireColor(), kRed);
  EXPECT_EQ(helper->refNodes.Count(), records);
}

// An unload that fails inside the user's hold closes its nested hold as a
// success does, and never cancels it: the records already remembered the
// nodes a cancel would bring back.
TEST_F(ReloadReferenceTest, FailedUnloadInsideAHoldClosesItsNestedHold) {
  const std::wstring source = SaveSource();
  KelvaronsHelper* helper = NewHelper(source);
  ASSERT_TRUE(LoadReference(helper));
  struct Thrower {
    static void OnDelete(void*, NotifyInfo*) { throw MAXException(L"delete handler failed", 0); }
  };
  theHold.Begin();
  RegisterNotification(Thrower::OnDelete, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
  const int deleted = helper->Unload();
  UnRegisterNotification(Thrower::OnDelete, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);

  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(theHold.NestingLevel(), 1) << "only the user's own hold is open";
  EXPECT_EQ(theHold.UndoCount(), 0) << "the undo buffer is cleared";
  EXPECT_EQ(GetOperationState(), Idle);
  EXPECT_FALSE(BatchBracket::IsOpen());
  theHold.Accept(L"user");
  EXPECT_EQ(theHold.NestingLevel(), 0);
}

// The unload reads PersistRef once for its records. A handler that switches
// it on while the nodes are deleted, with reference messages on or off, is
// seen by the records asked after it; once the unload is over the block is
// read again.
TEST_F(ReloadReferenceTest, PersistRefWrittenDuringAnUnloadCountsFromThere) {
  struct Switcher {
    KelvaronsHelper* helper;
    bool messagesOff;
    int calls = 0;
    BOOL before = TRUE;
    BOOL after = FALSE;
    static void OnDelete(void* param, NotifyInfo*) {
      auto* self = static_cast<Switcher*>(param);
      if (self->calls++ > 0) return;
      self->before = self->helper->GetPersistRef();
      if (self->messagesOff) DisableRefMsgs();
      self->helper->pblock->SetValue(PB_PERSIST_REF, 0, TRUE);
      if (self->messagesOff) EnableRefMsgs();
      self->after = self->helper->GetPersistRef();
    }
  };
  const std::wstring source = SaveSource();
  for (const bool messagesOff : {false, true}) {
    SCOPED_TRACE(messagesOff ? "messages off" : "messages on");
    ResetAll();
    KelvaronsHelper* helper = NewHelper(source);
    ASSERT_TRUE(LoadReference(helper));
    Switcher switcher{helper, messagesOff};
    RegisterNotification(Switcher::OnDelete, &switcher, NOTIFY_SCENE_PRE_DELETED_NODE);
    EXPECT_GT(helper->Unload(), 0);
    UnRegisterNotification(Switcher::OnDelete, &switcher, NOTIFY_SCENE_PRE_DELETED_NODE);

    ASSERT_GT(switcher.calls, 0);
    EXPECT_FALSE(switcher.before);
    EXPECT_TRUE(switcher.after);
    helper->pblock->SetValue(PB_PERSIST_REF, 0, FALSE);
    EXPECT_FALSE(helper->GetPersistRef());
    helper->pblock->SetValue(PB_PERSIST_REF, 0, TRUE);
    EXPECT_TRUE(helper->GetPersistRef());
  }
}

// A scene holding a reference is saved and opened again, with the source
// file's time stamp unchanged or changed. A persistent reference is reloaded
// by its reload setting; one that does not persist is always merged anew.
// Either way the local edit is back.
TEST_F(ReloadReferenceTest, OpeningASceneReloadsByTheReloadSetting) {
  struct Case {
    bool persist;
    int reloadType;
    bool fileChanged;
    bool reloads;
  };
  const Case cases[] = {
      {true, RELOAD_WHEN_FILE_EXISTS, false, true},   {true, RELOAD_WHEN_FILE_EXISTS, true, true},
      {true, RELOAD_WHEN_FILE_CHANGED, false, false}, {true, RELOAD_WHEN_FILE_CHANGED, true, true},
      {true, RELOAD_NEVER, false, false},             {true, RELOAD_NEVER, true, false},
      {false, RELOAD_NEVER, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.persist ? "persistent" : "not persistent") << ", type " << c.reloadType
                                    << (c.fileChanged ? ", file changed" : ""));
    ResetAll();
    const std::wstring changed = SaveEditedSource("changed.kvs", [] { Box(L"Shed"); });
    const std::wstring source = SaveSource();
    KelvaronsHelper* helper = NewHelper(source);
    helper->pblock->SetValue(PB_PERSIST_REF, 0, c.persist ? TRUE : FALSE);
    helper->pblock->SetValue(PB_PERSIST_RELOAD_TYPE, 0, c.reloadType);
    ASSERT_TRUE(LoadReference(helper));
    Node(L"Wall")->SetWireColor(kRed);
    const std::wstring scene = PathOf("scene.kvs");
    GetCOREInterface()->SaveToFile(scene.c_str());
    if (c.fileChanged) {
      ReplaceFile(changed, source);
      std::filesystem::last_write_time(source, std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
    }

    LoadBroadcasts loads;
    GetCOREInterface()->LoadFromFile(scene.c_str());
    EXPECT_EQ(loads.count, c.reloads ? 1 : 0);
    EXPECT_EQ(Node(L"Shed") != nullptr, c.reloads && c.fileChanged);
    int walls = 0;
    for (const std::wstring& name : NodeNames()) walls += name == L"Wall";
    ASSERT_EQ(walls, 1) << "a reload replaces the content the scene kept";
    EXPECT_EQ(Node(L"Wall")->GetWireColor(), kRed);
    EXPECT_EQ(GetOperationState(), Idle);
  }
}

// A persistent reference's scene is saved, its source then goes bad (or
// stays fine), and the scene is opened again. Whatever the reload setting,
// the reopened scene keeps the content its file kept, with the local edit
// and every record; a reload tried on open or by hand on a bad source is
// refused and keeps it too. Once a readable source with new content is back,
// a reload brings that content with the edit re-applied.
TEST_F(ReloadReferenceTest, ReopeningWithABadSourceKeepsTheContentTheSceneKept) {
  const std::wstring scene = PathOf("scene.kvs");
  for (const int reloadType : {RELOAD_WHEN_FILE_EXISTS, RELOAD_WHEN_FILE_CHANGED, RELOAD_NEVER}) {
    for (const BadSource bad : {BadSource::Gone, BadSource::Garbled, BadSource::CutShort, BadSource::None}) {
      SCOPED_TRACE(testing::Message() << "reload type " << reloadType << ", source " << Describe(bad));
      ResetAll();
      const std::wstring changed = SaveEditedSource("changed.kvs", [] { Box(L"Shed"); });
      const std::wstring source = SaveSource();
      KelvaronsHelper* helper = NewHelper(source);
      helper->pblock->SetValue(PB_PERSIST_REF, 0, TRUE);
      helper->pblock->SetValue(PB_PERSIST_RELOAD_TYPE, 0, reloadType);
      ASSERT_TRUE(LoadReference(helper));
      Node(L"Wall")->SetWireColor(kRed);
      const int records = helper->refNodes.Count();
      GetCOREInterface()->SaveToFile(scene.c_str());
      Spoil(source, bad);

      the_listener->ClearText();
      GetCOREInterface()->LoadFromFile(scene.c_str());
      const bool triedOnOpen = bad != BadSource::None && (reloadType == RELOAD_WHEN_FILE_CHANGED ||
                                                         (reloadType == RELOAD_WHEN_FILE_EXISTS && bad != BadSource::Gone));
      EXPECT_EQ(the_listener->Text().find(L"Reload Refused") != std::wstring::npos, triedOnOpen);
      auto* reopened = dynamic_cast<KelvaronsHelper*>(Node(L"House_Ref")->GetObjectRef());
      ASSERT_NE(reopened, nullptr);
      const auto expectKept = [&](const char* when, int shed) {
        SCOPED_TRACE(when);
        for (const MCHAR* name : {L"House", L"Wall", L"Door", L"Ground"})
          EXPECT_EQ(CountNamed(name), 1) << WStr(name).ToUTF8();
        ASSERT_NE(Node(L"Wall"), nullptr);
        EXPECT_EQ(Node(L"Wall")->GetWireColor(), kRed);
        EXPECT_EQ(CountNamed(L"Shed"), shed);
        EXPECT_EQ(reopened->refNodes.Count(), records + shed);
        EXPECT_EQ(GetOperationState(), Idle);
      };
      expectKept("after the open", 0);

      EXPECT_EQ(reopened->Reload(), bad == BadSource::None ? 1 : 0);
      expectKept("after a reload by hand", 0);

      ReplaceFile(changed, source);
      EXPECT_EQ(reopened->Reload(), 1);
      expectKept("after the source is back", 1);
      EXPECT_EQ(reopened->loaded, 1);
    }
  }
}

// With PrintTimes on, a reload and a scene save tell the listener the
// seconds of each of their phases.
TEST_F(ReloadReferenceTest, PrintTimesShowsThePhasesOfAReloadAndASave) {
  KelvaronsHelper* helper = NewHelper(SaveSource());
  ASSERT_TRUE(LoadReference(helper));
  SetPrintTimes(1);
  the_listener->ClearText();
  const int reloaded = helper->Reload();
  GetCOREInterface()->SaveToFile(PathOf("scene.kvs").c_str());
  SetPrintTimes(0);
  EXPECT_EQ(reloaded, 1);
  const std::wstring text = the_listener->Text();
  for (const wchar_t* label : {L"\nKV Collect Time: ", L"\nKV Delete Time: ", L"\nKV Total Unloading Time: ",
                               L"\nKV PreSave Time: ", L"\nKV Save Time: ", L"\nKV PostSave Time: "})
    EXPECT_NE(text.find(label), std::wstring::npos) << WStr(label).ToUTF8() << " in:\n" << WStr(text).ToUTF8();
}

// The proxy shown only in renders is swapped in at the render's start and
// out at its end, with the local edits kept; a network render server never
// swaps.
TEST_F(ReloadReferenceTest, RenderSwapsTheRenderProxyInAndOut) {
  const std::wstring proxy = SaveEditedSource("proxy.kvs", [] { Box(L"Shed"); });
  const std::wstring source = SaveSource();
  KelvaronsHelper* helper = NewHelper(source);
  helper->accessorEnabled = 0;
  helper->pblock->SetValue(PB_PROXY_FILE_NAME, 0, proxy.c_str());
  helper->pblock->SetValue(PB_USE_PROXY_IN_RENDER, 0, TRUE);
  helper->accessorEnabled = 1;
  ASSERT_TRUE(LoadReference(helper));
  Node(L"Wall")->SetWireColor(kRed);

  BroadcastNotification(NOTIFY_PRE_RENDER, nullptr);
  EXPECT_NE(Node(L"Shed"), nullptr) << "the render shows the proxy";
  EXPECT_EQ(Node(L"Wall")->GetWireColor(), kRed);
  BroadcastNotification(NOTIFY_POST_RENDER, nullptr);
  EXPECT_EQ(Node(L"Shed"), nullptr) << "the viewport shows the main file again";
  EXPECT_EQ(Node(L"Wall")->GetWireColor(), kRed);
  EXPECT_FALSE(BatchBracket::IsOpen());

  SetNetServer(TRUE);
  LoadBroadcasts loads;
  BroadcastNotification(NOTIFY_PRE_RENDER, nullptr);
  BroadcastNotification(NOTIFY_POST_RENDER, nullptr);
  SetNetServer(FALSE);
  EXPECT_EQ(loads.count, 0);
}

} // namespace
