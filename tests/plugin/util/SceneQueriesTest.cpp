// The shared scene queries and stand-ins against a small scene: descendants
// and helper nodes, pruning deleted nodes by handle, owner nodes and base
// objects through derived objects, layers, class instances, placeholders,
// exact comparisons, mod contexts, Particle View windows and the active
// window, and the undo clearing at the end of bulk operations.
#include "util/AnimNames.h"
#include "util/HostWindows.h"
#include "util/ModContextCopy.h"
#include "util/RefreshManagerClearUndo.h"
#include "util/SceneQueries.h"
#include "util/StandInObjects.h"
#include "util/ValueCompare.h"

#include "entry/ClassIds.h"
#include "objects/BoxObject.h"
#include "objects/HelperObject.h"
#include "objects/IDerivedObject.h"
#include "objects/ModContext.h"
#include "objects/ShapeObject.h"
#include "params/IParamBlock2.h"
#include "records/EmptyBaseObject.h"
#include "records/EmptyShape.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "scene/LayerManager.h"
#include "undo/Hold.h"
#include "win/WinUser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Stands for a reference helper: the queries know helpers by class only.
class HelperLike : public HelperObject {
public:
  // This class ID is what makes the object count as a helper. The other overrides are the least
  // the base class needs.
  Class_ID ClassID() override { return KELVARONS_HELPER_CLASS_ID; }
  ObjectState Eval(TimeValue) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Helper"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
};

class SceneQueries : public ::testing::Test {
protected:
  // Scene and hold are shared by the whole process, so both are emptied before and after each
  // test. Nodes left by one test would otherwise appear in the lists of the next.
  void SetUp() override {
    ip_->ResetScene();
    theHold.ClearUndoBuffer();
  }
  void TearDown() override {
    ip_->ResetScene();
    theHold.ClearUndoBuffer();
  }
  // Without an object the node gets a new box, and without a parent it stays where the host puts
  // new nodes, directly under the root.
  INode* Node(const wchar_t* name, Object* obj = nullptr, INode* parent = nullptr) {
    INode* n = ip_->CreateObjectNode(obj ? obj : new BoxObject);
    n->SetName(name);
    if (parent) parent->AttachChild(n);
    return n;
  }
  // Names are copied out, so a list can be compared by value and in order.
  static std::vector<std::wstring> Names(const INodeTab& nodes) {
    std::vector<std::wstring> names;
    for (INode* n : nodes) names.emplace_back(n->GetName());
    return names;
  }

  Interface* ip_ = GetCOREInterface();
};

TEST_F(SceneQueries, DescendantsComeDepthFirstAndHelpersAreFoundByClass) {
  INode* a = Node(L"A");
  INode* b = Node(L"B", nullptr, a);
  Node(L"C", nullptr, b);
  Node(L"D", new HelperLike, a);
  INode* e = Node(L"E", new HelperLike);
  // A helper class under a derived object is not a helper node: only the
  // object reference itself counts.
  Node(L"F", CreateDerivedObject(new HelperLike));

  using V = std::vector<std::wstring>;
  // D follows C because the whole branch under B comes before B's sibling; going level by level
  // would give A, E, F first. The start node itself is not part of the result, here or below.
  EXPECT_EQ(Names(GetDescendantNodes(ip_->GetRootNode())), (V{L"A", L"B", L"C", L"D", L"E", L"F"}));
  EXPECT_EQ(Names(GetDescendantNodes(a)), (V{L"B", L"C", L"D"}));
  EXPECT_TRUE(GetDescendantNodes(e).empty());
  EXPECT_TRUE(GetDescendantNodes(nullptr).empty());
  EXPECT_EQ(Names(GetHelperNodes()), (V{L"D", L"E"}));
}

TEST_F(SceneQueries, PruneDeletedNodesJudgesByHandle) {
  INodeTab nodes;
  for (const wchar_t* name : {L"A", L"B", L"C", L"D"}) nodes.Append(Node(name));
  // Handles are read while all four nodes exist. Entry i belongs to node i, and this pairing is
  // all that pruning can rely on once a node's memory is gone.
  Tab<ULONG> handles = GetNodeHandles(nodes);
  ip_->DeleteNode(nodes[1]); // outside a hold: freed at once
  theHold.Begin();
  ip_->DeleteNode(nodes[3]); // inside a hold: kept for undo, out of the scene
  theHold.Accept(L"Delete");
  // New nodes may take the freed memory; they have new handles.
  for (int i = 0; i < 4; ++i) Node(L"New");

  // Entries 1 and 3 leave both tables together, so C moves from index 2 to index 1 and its handle
  // moves with it. The pointer at index 1 dangles before this call and must not be followed.
  PruneDeletedNodes(nodes, handles);
  ASSERT_EQ(nodes.Count(), 2);
  ASSERT_EQ(handles.Count(), 2);
  EXPECT_STREQ(nodes[0]->GetName(), L"A");
  EXPECT_STREQ(nodes[1]->GetName(), L"C");
  EXPECT_EQ(handles[1], nodes[1]->GetHandle());
}

TEST_F(SceneQueries, OwnerNodeAndBaseObjectLookThroughDerivedObjects) {
  auto* box = new BoxObject;
  IDerivedObject* inner = CreateDerivedObject(box);
  IDerivedObject* outer = CreateDerivedObject(inner);
  // The chain runs from the node through outer and inner to the box. The owner search climbs it
  // and the base object search descends it.
  INode* node = Node(L"Stacked", outer);
  EXPECT_EQ(FindOwnerNode(box), node);
  EXPECT_EQ(GetBaseObject(node), box);
  EXPECT_FALSE(IsUsedByNode(box)) << "only derived objects depend on it directly";
  EXPECT_TRUE(IsUsedByNode(outer));

  INode* plain = Node(L"Plain");
  EXPECT_EQ(GetBaseObject(plain), plain->GetObjectRef());
  EXPECT_EQ(FindOwnerNode(nullptr), nullptr);
  // This box has no dependents at all, so the climb ends without a node, and the test has to
  // delete the box itself.
  auto* loose = new BoxObject;
  EXPECT_EQ(FindOwnerNode(loose), nullptr);
  loose->DeleteThis();
  EXPECT_EQ(GetBaseObject(nullptr), nullptr);
}

TEST_F(SceneQueries, ALayerIsInTheSceneWhileTheManagerReferencesIt) {
  ILayerManager* manager = GetCOREInterface13()->GetLayerManager();
  ILayer* layer = manager->CreateLayer(L"QueriesLayer");
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(IsLayerInScene(layer));
  // Deleting inside a hold leaves the layer object alive for undo, so its pointer can still be
  // queried although the manager no longer lists it.
  theHold.Begin();
  ASSERT_TRUE(manager->DeleteLayer(L"QueriesLayer"));
  theHold.Accept(L"Delete Layer");
  EXPECT_FALSE(IsLayerInScene(layer)) << "kept alive by the undo record only";
  ASSERT_TRUE(theHold.Undo());
  EXPECT_TRUE(IsLayerInScene(layer));
  // This deletion is outside a hold, so the layer pointer is not used again afterwards.
  ASSERT_TRUE(manager->DeleteLayer(L"QueriesLayer"));
  EXPECT_FALSE(IsLayerInScene(nullptr));
}

TEST_F(SceneQueries, ClassInstancesComeInCreationOrder) {
  auto* first = new BoxObject;
  auto* helper = new HelperLike;
  auto* second = new BoxObject;
  const Tab<Animatable*> boxes = GetClassInstances(GEOMOBJECT_CLASS_ID, BOX_OBJECT_CLASS_ID);
  // Other boxes may exist in the process, so positions are compared instead of counts or fixed
  // indices. Find gives a negative number for an object that is not listed.
  const int i = boxes.Find(first), j = boxes.Find(second);
  EXPECT_GE(i, 0);
  EXPECT_GT(j, i);
  EXPECT_LT(boxes.Find(helper), 0);
  // Leaving out the class ID asks for every class of the family.
  EXPECT_GE(GetClassInstances(HELPER_CLASS_ID).Find(helper), 0);
  // These objects never got a node, so nothing else would delete them.
  for (Animatable* a : {static_cast<Animatable*>(first), static_cast<Animatable*>(helper),
                        static_cast<Animatable*>(second)})
    a->DeleteThis();
}

TEST_F(SceneQueries, PlaceholdersAndDefaultControllers) {
  auto* shape = new EmptyShape; // any shape
  // Host objects are released through DeleteThis, so the pointer needs its own deleter in place of
  // plain delete.
  std::unique_ptr<Object, void (*)(Object*)> forShape(CreatePlaceholderForObject(shape),
                                                       [](Object* o) { o->DeleteThis(); });
  EXPECT_EQ(forShape->ClassID(), EMPTY_SHAPE_CLASS_ID);
  auto* box = new BoxObject;
  // A null source is handled like any object that is not a shape: both give the empty base object.
  for (Object* source : {static_cast<Object*>(box), static_cast<Object*>(nullptr)}) {
    Object* placeholder = CreatePlaceholderForObject(source);
    EXPECT_EQ(placeholder->ClassID(), EMPTY_BASE_OBJECT_CLASS_ID);
    placeholder->DeleteThis();
  }
  shape->DeleteThis();
  box->DeleteThis();

  // A family without a default makes the stood-in class itself.
  Animatable* standIn = CreateDefaultController(GEOMOBJECT_CLASS_ID, BOX_OBJECT_CLASS_ID);
  ASSERT_NE(standIn, nullptr);
  EXPECT_EQ(standIn->ClassID(), BOX_OBJECT_CLASS_ID);
  standIn->DeleteThis();
  EXPECT_EQ(CreateDefaultController(0x7777, Class_ID(1, 1)), nullptr);
}

TEST_F(SceneQueries, ExactComparisons) {
  Matrix3 a(1), b(1);
  EXPECT_TRUE(EqualMatrices(a, b));
  b.flags = 0x1234; // flags are no value
  EXPECT_TRUE(EqualMatrices(a, b));
  // The identity has 0 here, so a difference of 1e-7 is enough to make the matrices unequal. There
  // is no tolerance.
  b.m[3][2] = 1e-7f;
  EXPECT_FALSE(EqualMatrices(a, b));
  // NaN is not equal to itself, so a matrix holding one differs even from itself. Comparing raw
  // bytes would wrongly report a match.
  Matrix3 nan(1);
  nan.m[1][1] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(EqualMatrices(nan, nan));

  EXPECT_TRUE(EqualIntTabs(Tab<int>{}, Tab<int>{}));
  EXPECT_FALSE(EqualIntTabs(Tab<int>{}, Tab<int>{0}));
  EXPECT_TRUE(EqualIntTabs(Tab<int>{1, 2}, Tab<int>{1, 2}));
  EXPECT_FALSE(EqualIntTabs(Tab<int>{1, 2}, Tab<int>{2, 1}));
}

TEST_F(SceneQueries, ModContextsAreCopiedTransformAndBox) {
  // The destination starts out null, so the first assignment has to create the context as well as
  // fill it.
  ModContext* dest = nullptr;
  Matrix3 tm(1);
  tm.SetTrans(Point3(1.0f, 2.0f, 3.0f));
  ModContext source(new Matrix3(tm), new Box3(Point3(0.0f, 0.0f, 0.0f), Point3(1.0f, 1.0f, 1.0f)), nullptr);
  AssignModContext(&source, dest);
  ASSERT_NE(dest, nullptr);
  ASSERT_NE(dest->tm, nullptr);
  EXPECT_TRUE(EqualMatrices(*dest->tm, tm));
  EXPECT_EQ(dest->box->pmax.x, 1.0f);

  // A source without transform gives the identity; without box the box stays.
  ModContext bare;
  AssignModContext(&bare, dest);
  EXPECT_TRUE(dest->tm->IsIdentity());
  EXPECT_EQ(dest->box->pmax.x, 1.0f);

  // A null source clears the destination pointer instead of leaving the old context in place.
  AssignModContext(nullptr, dest);
  EXPECT_EQ(dest, nullptr);
}

TEST_F(SceneQueries, ParticleViewsCloseTenAtATime) {
  CloseParticleView(); // nothing to close
  std::vector<HWND> views;
  // Twelve windows are two more than one call closes, so the first call leaves 2 and the second
  // closes those.
  for (int i = 0; i < 12; ++i)
    views.push_back(CreateWindowExW(0, L"PVWindow", L"Particle View", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                                    nullptr, nullptr));
  // This title merely begins with the same words. It must survive, which shows that the whole
  // title is matched.
  HWND other = CreateWindowExW(0, L"Other", L"Particle View 2", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
  CloseParticleView();
  int left = 0;
  for (HWND v : views) left += IsWindow(v) ? 1 : 0;
  EXPECT_EQ(left, 2);
  EXPECT_TRUE(IsWindow(other));
  CloseParticleView();
  // With no class given, the search goes by the exact title alone, so the window named "Particle
  // View 2" does not count.
  EXPECT_EQ(FindWindowW(nullptr, L"Particle View"), nullptr);
  DestroyWindow(other);
}

TEST_F(SceneQueries, ActiveWindowTitleIsCutTo254Characters) {
  EXPECT_EQ(GetActiveWindowTitle(), MSTR(L"kvhost")) << "the main window when nothing else is active";
  // At 300 characters the title is longer than the limit, and 46 of them must be dropped from its
  // end.
  const std::wstring longTitle(300, L'x');
  HWND w = CreateWindowExW(0, L"Tool", longTitle.c_str(), WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                           nullptr);
  EXPECT_EQ(GetActiveWindowTitle().str(), longTitle.substr(0, 254));
  DestroyWindow(w);
  EXPECT_EQ(GetActiveWindowTitle(), MSTR(L"kvhost"));
}

TEST_F(SceneQueries, BulkOperationsEndWithAnEmptyUndoBuffer) {
  theHold.Begin();
  Node(L"Undoable")->SetName(L"Renamed");
  ip_->DeleteNode(ip_->GetINodeByName(L"Renamed"));
  theHold.Accept(L"Edit");
  // Without this check the zero counts below would also pass if the edit had left nothing to undo.
  ASSERT_GT(theHold.UndoCount(), 0);
  RefreshManagerClearUndo();
  EXPECT_EQ(theHold.UndoCount(), 0);
  EXPECT_EQ(theHold.RedoCount(), 0);
}

TEST_F(SceneQueries, ParameterNamesFallBackToUnnamed) {
  // The description is static so that it outlives the block created from its address.
  static ParamBlockDesc2 desc(0, L"Names", 0, nullptr, 0, 0,
                              {ParamDef(1, L"width", TYPE_FLOAT), ParamDef(2, L"", TYPE_FLOAT)});
  IParamBlock2* block = CreateParameterBlock2(&desc, nullptr);
  EXPECT_EQ(GetParamName(block, 1), MSTR(L"width"));
  EXPECT_EQ(GetParamName(block, 2), MSTR(L"unnamed"));
  // No parameter has the ID 99. An unknown ID gets the same answer as a parameter with an empty
  // name.
  EXPECT_EQ(GetParamName(block, 99), MSTR(L"unnamed"));
  EXPECT_EQ(GetPblockOwner(block), nullptr);
  block->DeleteThis();
}

} // namespace
