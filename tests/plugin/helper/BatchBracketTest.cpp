// The batch bracket around a bulk operation, end to end through the host's
// editors: material-editor slots and node-view nodes that show tracked
// materials are parked for the batch and come back showing what replaced
// their materials; the window, the command panel, the flag, the operation
// state and stamp are put back; nested operations leave the bracket to the
// outermost one; and a failing step of the closing does not keep the others
// from running.
#include "anim/Control.h"
#include "entry/ClassIds.h"
#include "entry/PluginEntry.h"
#include "entry/Resources.h"
#include "helper/BatchBracket.h"
#include "mtl/MtlEditorSlots.h"
#include "mtl/NodeViewEditor.h"
#include "mtl/StdMtl.h"
#include "noderef/RefNode.h"
#include "notify/Notify.h"
#include "objects/BoxObject.h"
#include "objects/HelperObject.h"
#include "plugins/ClassDirectory.h"
#include "records/RefAnim.h"
#include "records/RefBase.h"
#include "records/RefHolder.h"
#include "scene/INode.h"
#include "scene/NamedSelSetManager.h"
#include "scene/Interface.h"
#include "undo/Hold.h"
#include "util/OperationState.h"
#include "util/SelectionSetBookkeeping.h"
#include "win/CommandPanel.h"
#include "win/Interface7.h"
#include "win/SaveRequired.h"
#include "win/UIService.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A controller of a family the host has no default class for, so a
// default controller of it is a new instance of this class.
constexpr SClass_ID kTestCtrlSuperClass = 0x9010;
constexpr Class_ID kTestCtrlClass(0x7E5B0001, 0);

// A controller that does nothing: what counts is its class and super class, which tell a default
// controller of this family apart from anything else the host could make.
class TestCtrl : public Control {
public:
  SClass_ID SuperClassID() override { return kTestCtrlSuperClass; }
  Class_ID ClassID() override { return kTestCtrlClass; }
  void Copy(Control*) override {}
  void GetValue(TimeValue, void*, Interval&, GetSetMethod) override {}
  void SetValue(TimeValue, void*, int, GetSetMethod) override {}
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
};

class TestCtrlDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 0; }
  // The pointer is converted to Animatable* before it becomes a void*, because a void* keeps no
  // type: whoever receives it has to cast it back to exactly the type it was made from.
  void* Create(BOOL) override { return static_cast<Animatable*>(new TestCtrl()); }
  const MCHAR* ClassName() override { return L"BatchTestCtrl"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return kTestCtrlSuperClass; }
  Class_ID ClassID() override { return kTestCtrlClass; }
  const MCHAR* Category() override { return L"Test"; }
};
// Has static storage because the class directory is given its address, and the address has to stay
// valid across the tests.
TestCtrlDesc testCtrlDesc;

// A texture map that uses one controller: a material-related dependent.
class CtrlUser : public ReferenceTarget {
public:
  SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
  Class_ID ClassID() override { return Class_ID(0x7E5B0002, 0); }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? ctrl : nullptr; }
  // Only stores the pointer. Tests set the controller through ReplaceReference, not by calling
  // this directly, so that the reference system knows of the dependency and can notify this
  // object.
  void SetReference(int i, RefTargetHandle t) override {
    if (i == 0) ctrl = t;
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message, BOOL) override {
    // Messages are kept in order of arrival, since the controller test checks which one comes
    // first and not just that both came.
    heard.push_back(message);
    return REF_SUCCEED;
  }
  RefTargetHandle ctrl = nullptr;
  std::vector<RefMessage> heard;
};

// The object of a reference helper's node, as the command panel sees it.
class HelperStandIn : public HelperObject {
public:
  // This class ID is what sets the object apart from the plain box in the command panel test.
  Class_ID ClassID() override { return KELVARONS_HELPER_CLASS_ID; }
  ObjectState Eval(TimeValue) override { return ObjectState(this); }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  void InitNodeName(MSTR& s) override { s = L"Kelvaron"; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
};

// Copies a Tab into a vector so that gtest can compare the whole list, order included, in one
// expectation.
template <class T>
std::vector<T> Items(const Tab<T>& tab) {
  std::vector<T> items;
  for (int i = 0; i < tab.Count(); ++i) items.push_back(tab[i]);
  return items;
}

// The counters live outside the fixture because the callbacks are plain functions registered with
// a null parameter. SetUp has to zero them, or a count would carry over from the test before.
int preProcessBroadcasts = 0;
int postProcessBroadcasts = 0;
void CountPre(void*, NotifyInfo*) { ++preProcessBroadcasts; }
// Counts the deferred rebuild broadcast, which the tests take as the sign that the closing has
// run.
void CountPost(void*, NotifyInfo*) { ++postProcessBroadcasts; }

class BatchBracketTest : public ::testing::Test {
protected:
  void SetUp() override {
    DllMain(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH, nullptr);
    std::wstring whyNot;
    // SetUp runs before each test in one process, so a class is looked up first and added only if
    // the directory does not have it yet.
    if (!GetClassDirectory().FindClass(kTestCtrlSuperClass, kTestCtrlClass)) {
      ASSERT_TRUE(GetClassDirectory().AddClass(&testCtrlDesc, whyNot));
    }
    for (int i = 0; i < LibNumberClasses(); ++i) {
      ClassDesc* cd = LibClassDesc(i);
      if (!GetClassDirectory().FindClass(cd->SuperClassID(), cd->ClassID())) {
        ASSERT_TRUE(GetClassDirectory().AddClass(cd, whyNot));
      }
    }
    // Cleaning comes before the counters are registered and before the records' node is made:
    // resetting the scene afterwards would take that node away, and with it what keeps the records
    // alive.
    Clean();
    RegisterNotification(CountPre, nullptr, NOTIFY_KV_PRE_PROCESS);
    RegisterNotification(CountPost, nullptr, NOTIFY_KV_DEFERRED_REBUILD);
    preProcessBroadcasts = postProcessBroadcasts = 0;
    records_ = new RefHolder(0);
    ip->CreateObjectNode(records_)->SetName(L"Records");
  }
  void TearDown() override {
    UnRegisterNotification(CountPre, nullptr, NOTIFY_KV_PRE_PROCESS);
    UnRegisterNotification(CountPost, nullptr, NOTIFY_KV_DEFERRED_REBUILD);
    Clean();
  }

  // Also called in the middle of tests that loop over cases. It leaves records_ pointing at the
  // holder of the scene it has just reset, so a caller that goes on must create a new RefHolder
  // and node before it calls Track or Keep again.
  void Clean() {
    // The flag is cleared directly rather than by closing the batch, so a test that stopped
    // halfway leaves no open bracket to the next one and no restore steps run here.
    BatchBracket::ClearFlag();
    SetOperationState(Idle);
    for (int i = 0; i < NUM_MTL_EDITOR_SLOTS; ++i) ip->PutMtlToMtlEditor(nullptr, i);
    while (editor->GetNumViews() > 0) editor->DeleteView(0);
    ip->SetCommandPanelTaskMode(TASK_MODE_CREATE);
    SetMtlDlgShowing(FALSE);
    SetCompactMtlEditorMode(TRUE);
    UIService::Get().SetQuietMode(false);
    UIService::Get().ClearRecords();
    INamedSelectionSetManager::GetInstance()->ResetNamedSelSets();
    ip->ResetScene();
    // Comes last so that whatever the steps above may have put on the undo buffer goes too.
    theHold.ClearUndoBuffer();
  }

  // The new material has no references yet; the caller has to put it in a slot, on a node or in a
  // record.
  static StdMtl* Named(const MCHAR* name) {
    auto* mtl = new StdMtl();
    mtl->SetName(name);
    return mtl;
  }

  // A RefAnim record tracking anim, kept by the records' holder node as a
  // helper keeps its records.
  RefAnim* Track(ReferenceTarget* anim) {
    auto* record = new RefAnim;
    record->SetAnim(anim);
    Keep(record);
    return record;
  }
  // Kept alive by the records' holder node.
  void Keep(ReferenceTarget* target) {
    // The holder grows first, because index n exists only after that: with two targets held, n is
    // 2, the count becomes 3 and the new target goes to index 2.
    const int n = records_->NumRefs();
    records_->SetNumRefs(n + 1);
    records_->ReplaceReference(n, target);
  }

  // What a reload does to a tracked material: a fresh copy takes over
  // everything that referenced it, the record follows, the old one goes.
  static StdMtl* Reload(StdMtl* old, RefAnim* record, const MCHAR* name) {
    StdMtl* fresh = Named(name);
    fresh->TransferReferences(old, TRUE);
    record->SetAnim(fresh);
    return fresh;
  }

  int NodeCount() {
    int n = 0;
    // The callback counts and answers at once: ++n > 0 is true from the first node on, so no node
    // gets an answer that differs from the others.
    ip->EnumerateNodes([&](INode*) { return ++n > 0; });
    return n;
  }

  // The view node that shows target, or null.
  NodeViewNode* Shown(int view, ReferenceTarget* target) {
    NodeView* v = editor->GetView(view);
    return v ? v->GetNodeByRef(target) : nullptr;
  }

  // The texts of the error dialogs shown, line breaks as "\n".
  static std::vector<std::wstring> Reports() {
    std::vector<std::wstring> texts;
    for (const UIRecord& r : UIService::Get().Records()) {
      if (r.kind != UIRecord::Kind::Dialog) continue;
      std::wstring plain;
      // Carriage returns are dropped and line feeds kept, so "a\r\n\r\nb" is compared as "a\n\nb".
      for (wchar_t c : r.controlTexts.at(IDC_REFERENCE_ERROR_TEXT))
        if (c != L'\r') plain += c;
      texts.push_back(plain);
    }
    return texts;
  }

  // An operation that opens the bracket only when none is open.
  static void BulkOperation(const std::function<void()>& body) {
    // Decided before the body runs and kept, since asking again afterwards would find the bracket
    // open for inner and outer operations alike, and the inner one would close it.
    const bool own = !BatchBracket::IsOpen();
    if (own) BatchBracket::PreProcess();
    body();
    if (own) BatchBracket::PostProcess();
  }

  Interface* ip = GetCOREInterface();
  NodeViewEditor* editor = NodeViewEditor::GetInstance();
  // Valid from SetUp until the next Clean.
  RefHolder* records_ = nullptr;
};

TEST_F(BatchBracketTest, ParksEditorsDuringAReloadAndShowsTheReloadedMaterialsAfter) {
  StdMtl* merged = Named(L"Merged");
  RefAnim* record = Track(merged);
  ip->CreateObjectNode(new BoxObject())->SetMtl(merged);
  StdMtl* local = Named(L"Local");
  ip->PutMtlToMtlEditor(merged, 2);
  ip->PutMtlToMtlEditor(local, 5);
  NodeView* view = editor->CreateView();
  view->CreateNode(merged, Point3(30.0f, 40.0f, 0.0f));
  view->CreateNode(local, Point3(-5.0f, 6.0f, 0.0f));
  // The window, the Modify panel and the Loading state are all set to something the opening
  // changes or could lose, so that finding them again after the closing proves that they were
  // restored.
  SetMtlDlgShowing(TRUE);
  INode* box = ip->CreateObjectNode(new BoxObject());
  ip->SelectNode(box);
  ip->SetCommandPanelTaskMode(TASK_MODE_MODIFY);
  SetOperationState(Loading);
  const int nodesBefore = NodeCount();
  const int stampBefore = GetOperationStamp();

  BatchBracket::PreProcess();
  EXPECT_TRUE(BatchBracket::IsOpen());
  EXPECT_EQ(GetOperationState(), Loading);
  EXPECT_EQ(GetOperationStamp(), stampBefore + 1);
  EXPECT_EQ(preProcessBroadcasts, 1);
  EXPECT_FALSE(GetCOREInterface7()->IsMtlDlgShowing());
  EXPECT_EQ(ip->GetCommandPanelTaskMode(), TASK_MODE_CREATE);
  MtlBase* stand = ip->GetMtlSlot(2);
  ASSERT_NE(stand, nullptr);
  EXPECT_EQ(stand->ClassID(), Class_ID(2, 0));
  EXPECT_EQ(ip->GetMtlSlot(5), local) << "an untracked material stays";
  ASSERT_NE(ip->GetINodeByName(L"KVCMEHolder"), nullptr);
  EXPECT_EQ(Shown(0, merged), nullptr);
  EXPECT_NE(Shown(0, local), nullptr);

  // Slot 2 and the view no longer show the old material here, so it is up to the closing to bring
  // the fresh copy into both.
  StdMtl* reloaded = Reload(merged, record, L"Reloaded");

  BatchBracket::PostProcess();
  EXPECT_FALSE(BatchBracket::IsOpen());
  EXPECT_EQ(GetOperationState(), Loading);
  EXPECT_EQ(postProcessBroadcasts, 1);
  EXPECT_TRUE(GetCOREInterface7()->IsMtlDlgShowing());
  EXPECT_EQ(ip->GetCommandPanelTaskMode(), TASK_MODE_MODIFY);
  EXPECT_TRUE(IsSaveRequired());
  EXPECT_EQ(ip->GetMtlSlot(2), reloaded);
  EXPECT_EQ(ip->GetMtlSlot(5), local);
  EXPECT_EQ(ip->GetINodeByName(L"KVCMEHolder"), nullptr);
  EXPECT_EQ(NodeCount(), nodesBefore) << "both holder nodes are gone";
  // The view node went away during the batch, so the position checks show that 30, 40 was
  // remembered and given to the node of the new material.
  NodeViewNode* back = Shown(0, reloaded);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetPosition().x, 30.0f);
  EXPECT_EQ(back->GetPosition().y, 40.0f);
  EXPECT_EQ(view->GetNumNodes(), 2);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(BatchBracketTest, CommandPanelLeavesOnlyObjectsThatAreNoReferenceHelper) {
  const struct {
    const char* name;
    bool helper;
    int duringBatch;
  } cases[] = {{"an ordinary object", false, TASK_MODE_CREATE}, {"a reference helper", true, TASK_MODE_MODIFY}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cast gives both branches a common type; the two new expressions alone are unrelated
    // pointer types and would not compile.
    Object* object = c.helper ? static_cast<Object*>(new HelperStandIn()) : new BoxObject();
    ip->SelectNode(ip->CreateObjectNode(object));
    ip->SetCommandPanelTaskMode(TASK_MODE_MODIFY);
    BatchBracket::PreProcess();
    EXPECT_EQ(ip->GetCommandPanelTaskMode(), c.duringBatch);
    BatchBracket::PostProcess();
    EXPECT_EQ(ip->GetCommandPanelTaskMode(), TASK_MODE_MODIFY);
  }
}

TEST_F(BatchBracketTest, NestedOperationsLeaveTheBracketToTheOutermost) {
  StdMtl* merged = Named(L"Merged");
  Track(merged);
  ip->PutMtlToMtlEditor(merged, 0);
  const int stampBefore = GetOperationStamp();
  // The outer call finds no bracket and opens one; the inner call finds it open and touches
  // nothing. That gives one broadcast of each kind and a stamp raised by 1, not 2.
  BulkOperation([&] {
    BulkOperation([&] { EXPECT_TRUE(BatchBracket::IsOpen()); });
    EXPECT_TRUE(BatchBracket::IsOpen()) << "the inner operation did not close the batch";
    EXPECT_NE(ip->GetINodeByName(L"KVCMEHolder"), nullptr);
    EXPECT_NE(ip->GetMtlSlot(0), merged);
  });
  EXPECT_FALSE(BatchBracket::IsOpen());
  EXPECT_EQ(preProcessBroadcasts, 1);
  EXPECT_EQ(postProcessBroadcasts, 1);
  EXPECT_EQ(GetOperationStamp(), stampBefore + 1);
  // Nothing replaced the material during the batch, so the very same one returns.
  EXPECT_EQ(ip->GetMtlSlot(0), merged);
}

TEST_F(BatchBracketTest, NoSlotIsParkedWhileTheNodeViewEditorIsInUse) {
  StdMtl* merged = Named(L"Merged");
  Track(merged);
  ip->PutMtlToMtlEditor(merged, 0);
  // The same set-up in compact mode, which Clean turns on, would park slot 0; only the editor mode
  // makes the difference here.
  SetCompactMtlEditorMode(FALSE);
  BatchBracket::PreProcess();
  EXPECT_EQ(ip->GetMtlSlot(0), merged);
  EXPECT_EQ(ip->GetINodeByName(L"KVCMEHolder"), nullptr);
  BatchBracket::PostProcess();
  EXPECT_EQ(ip->GetMtlSlot(0), merged);
}

// A tracked controller shown in a view: its untracked material-related user
// points at a stand-in controller during the batch and gets it back after,
// whether or not the view survived the batch.
TEST_F(BatchBracketTest, ControllerUsersGetTheirControllerBackAlsoWhenTheViewClosed) {
  for (bool closeView : {false, true}) {
    SCOPED_TRACE(closeView ? "view closed during the batch" : "view kept");
    auto* ctrl = new TestCtrl();
    Track(ctrl);
    auto* user = new CtrlUser();
    user->ReplaceReference(0, ctrl);
    Keep(user);
    editor->CreateView()->CreateNode(ctrl, Point3(1.0f, 2.0f, 0.0f));

    BatchBracket::PreProcess();
    ASSERT_NE(user->ctrl, nullptr);
    EXPECT_NE(user->ctrl, ctrl);
    EXPECT_EQ(user->ctrl->ClassID(), kTestCtrlClass) << "a default controller of the family";
    const AnimHandle placeholder = Animatable::GetHandleByAnim(user->ctrl);
    if (closeView) editor->DeleteView(0);
    // Drops what the opening's swap sent, so that heard[0] is the first message of the closing.
    user->heard.clear();
    BatchBracket::PostProcess();

    EXPECT_EQ(user->ctrl, ctrl);
    EXPECT_EQ(Animatable::GetAnimByHandle(placeholder), nullptr) << "the stand-in is gone";
    // Told of the swap back before the holder lets go of it.
    ASSERT_GE(user->heard.size(), 2u);
    EXPECT_EQ(user->heard[0], REFMSG_SUBANIM_STRUCTURE_CHANGED);
    EXPECT_EQ(user->heard[1], REFMSG_CHANGE);
    EXPECT_EQ(editor->GetNumViews(), closeView ? 0 : 1);
    if (!closeView) {
      ASSERT_NE(Shown(0, ctrl), nullptr);
      EXPECT_EQ(editor->GetView(0)->GetNumNodes(), 1) << "no node shows the stand-in";
    }
    Clean();
    records_ = new RefHolder(0);
    ip->CreateObjectNode(records_);
  }
}

TEST_F(BatchBracketTest, NodesOfTrackedObjectsStrandedFarAwayComeBackNearTheOrigin) {
  StdMtl* far = Named(L"Far");
  StdMtl* farther = Named(L"Farther");
  StdMtl* untracked = Named(L"Untracked");
  Track(far);
  Track(farther);
  NodeView* first = editor->CreateView();
  NodeView* second = editor->CreateView();
  first->CreateNode(far, Point3(2.0e6f, 0.0f, 0.0f));
  first->CreateNode(untracked, Point3(5.0e6f, 5.0e6f, 0.0f));
  // Only y is out of range here, yet x is expected to change from 10 to 100 as well: a stranded
  // node gets a whole new position. The spacing runs on across views, so the first node goes to 0,
  // 0 and this one, though alone in its view, to 100, 100.
  second->CreateNode(farther, Point3(10.0f, -3.0e6f, 0.0f));

  BatchBracket::PreProcess();
  BatchBracket::PostProcess();

  EXPECT_EQ(Shown(0, far)->GetPosition().x, 0.0f);
  EXPECT_EQ(Shown(0, far)->GetPosition().y, 0.0f);
  EXPECT_EQ(Shown(1, farther)->GetPosition().x, 100.0f);
  EXPECT_EQ(Shown(1, farther)->GetPosition().y, 100.0f);
  EXPECT_EQ(Shown(0, untracked)->GetPosition().x, 5.0e6f) << "only tracked objects' nodes move";
}

// The opening tells node records which named selection sets hold their
// nodes; members that come back during the batch are stashed and join their
// sets again when it closes.
TEST_F(BatchBracketTest, SelectionSetsReachTheNodeRecordsAndTheStashRejoinsThem) {
  INode* merged = ip->CreateObjectNode(new BoxObject());
  INode* local = ip->CreateObjectNode(new BoxObject());
  auto* record = new RefNode(merged, nullptr);
  Keep(record);
  INamedSelectionSetManager* sets = INamedSelectionSetManager::GetInstance();
  sets->AddNewNamedSelSet({local}, L"Locals");
  sets->AddNewNamedSelSet({local, merged}, L"Both");

  BatchBracket::PreProcess();
  // Set 0 holds only the local node and set 1 holds both, so the record of the merged node lists
  // just index 1.
  EXPECT_EQ(Items(record->GetSelectionSets()), std::vector<int>{1});
  // Takes the merged node out of the set, as if it had been deleted and merged anew; the stash is
  // then the only way back in.
  sets->ReplaceNamedSelSet({local}, 1);
  EXPECT_TRUE(StashSelectionSetMember(merged, 1));
  BatchBracket::PostProcess();

  Tab<INode*> members;
  sets->GetNamedSelSetList(members, 1);
  // The node that rejoins comes after the member that stayed.
  EXPECT_EQ(Items(members), (std::vector<INode*>{local, merged}));
}

// The two exceptions differ in type on purpose: the host's own carries a text that is added to the
// report after a blank line, while for the other the report is the bare title and "not a host
// error" is not shown.
void ThrowHostError(void*, NotifyInfo*) { throw MAXException(L"deferred rebuild failed", 0); }
void ThrowOtherError(void*, NotifyInfo*) { throw std::runtime_error("not a host error"); }

// The closing's first step fails: every later step still runs, the flag is
// cleared and the failure is reported, with the host's text when it has one.
TEST_F(BatchBracketTest, FailingRestoreStepDoesNotSkipTheOthersAndTheFlagIsCleared) {
  const struct {
    const char* name;
    NOTIFYPROC fail;
    std::wstring report;
  } cases[] = {{"host error", ThrowHostError, L"Error In PostProcess\n\ndeferred rebuild failed"},
               {"other error", ThrowOtherError, L"Error In PostProcess"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StdMtl* merged = Named(L"Merged");
    RefAnim* record = Track(merged);
    ip->PutMtlToMtlEditor(merged, 1);
    editor->CreateView()->CreateNode(merged, Point3(7.0f, 8.0f, 0.0f));
    SetMtlDlgShowing(TRUE);
    ip->SelectNode(ip->CreateObjectNode(new BoxObject()));
    ip->SetCommandPanelTaskMode(TASK_MODE_MOTION);
    const int nodesBefore = NodeCount();

    BatchBracket::PreProcess();
    StdMtl* reloaded = Reload(merged, record, L"Reloaded");
    // Registered for the closing only and removed right after it, so that the next case meets its
    // own failure and not this one too.
    RegisterNotification(c.fail, nullptr, NOTIFY_KV_DEFERRED_REBUILD);
    BatchBracket::PostProcess();
    UnRegisterNotification(c.fail, nullptr, NOTIFY_KV_DEFERRED_REBUILD);

    EXPECT_FALSE(BatchBracket::IsOpen());
    EXPECT_EQ(GetOperationState(), Idle);
    // Exactly one report is expected, so the later steps must have run without failing. Clean
    // empties the records before the next case.
    EXPECT_EQ(Reports(), std::vector<std::wstring>{c.report});
    EXPECT_TRUE(GetCOREInterface7()->IsMtlDlgShowing());
    EXPECT_EQ(ip->GetCommandPanelTaskMode(), TASK_MODE_MOTION);
    EXPECT_EQ(ip->GetMtlSlot(1), reloaded);
    ASSERT_NE(Shown(0, reloaded), nullptr);
    EXPECT_EQ(Shown(0, reloaded)->GetPosition().x, 7.0f);
    EXPECT_EQ(NodeCount(), nodesBefore) << "no holder node is left in the scene";
    EXPECT_TRUE(IsSaveRequired());
    Clean();
    records_ = new RefHolder(0);
    ip->CreateObjectNode(records_);
  }
}

void ThrowAtOpening(void*, NotifyInfo*) { throw MAXException(L"listener failed", 0); }

TEST_F(BatchBracketTest, FailingOpeningIsReportedAndTheClosingStillRestores) {
  StdMtl* merged = Named(L"Merged");
  Track(merged);
  ip->PutMtlToMtlEditor(merged, 0);
  SetOperationState(Loading);
  const int stampBefore = GetOperationStamp();
  RegisterNotification(ThrowAtOpening, nullptr, NOTIFY_KV_PRE_PROCESS);
  BatchBracket::PreProcess();
  UnRegisterNotification(ThrowAtOpening, nullptr, NOTIFY_KV_PRE_PROCESS);
  EXPECT_EQ(Reports(), std::vector<std::wstring>{L"Error In PreProcess\n\nlistener failed"});
  EXPECT_TRUE(BatchBracket::IsOpen()) << "the caller closes the batch it opened";
  EXPECT_EQ(GetOperationState(), Loading) << "the state the opening found";
  // A completed opening raises the stamp by 1; this one failed at its broadcast and leaves it as
  // it was.
  EXPECT_EQ(GetOperationStamp(), stampBefore);

  // The closing has to work after an opening that stopped early, and must leave slot 0 with its
  // material and the scene without a holder node.
  BatchBracket::PostProcess();
  EXPECT_FALSE(BatchBracket::IsOpen());
  EXPECT_EQ(ip->GetMtlSlot(0), merged);
  EXPECT_EQ(ip->GetINodeByName(L"KVCMEHolder"), nullptr);
}

} // namespace
