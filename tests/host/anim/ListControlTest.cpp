// List controllers: entries with names and weights, the active entry, the
// sub-animatable layout, the messages dependents get, undo of structure
// changes, and scene files.
#include "anim/KeyControl.h"
#include "anim/ListControl.h"
#include "anim/PRSControl.h"
#include "host/params/ParamFixture.h"
#include "objects/BoxObject.h"
#include "params/IParamBlock2.h"

#include <algorithm>

namespace {

// A maker that records the messages and part ids its target sends.
class Listener : public ReferenceMaker {
public:
  explicit Listener(ReferenceTarget* t) { ReplaceReference(0, t); }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? t_ : nullptr; }
  void SetReference(int i, RefTargetHandle t) override {
    if (i == 0) t_ = t;
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID& part, RefMessage message, BOOL) override {
    // Messages are kept in the order they came, with nothing filtered, so a test clears the record
    // before the change it wants to look at.
    heard.emplace_back(message, part);
    return REF_SUCCEED;
  }
  // Message and part must match together. With the default, a message sent with a part other than
  // PART_ALL does not count, which is why the check after SetActive names part 0.
  bool Heard(RefMessage m, PartID part = PART_ALL) const {
    return std::find(heard.begin(), heard.end(), std::make_pair(m, part)) != heard.end();
  }
  std::vector<std::pair<RefMessage, PartID>> heard;

private:
  RefTargetHandle t_ = nullptr;
};

class ListControlTest : public ParamFixture {
protected:
  // The list starts empty, with two controllers of constant 2 and 3 beside it. Each test decides
  // whether and how they go in.
  void SetUp() override {
    ParamFixture::SetUp();
    list = NewFloatList();
    a = NewLinearFloat();
    b = NewLinearFloat();
    float va = 2.0f, vb = 3.0f;
    a->SetValue(0, &va);
    b->SetValue(0, &vb);
    listener = new Listener(list);
    ha = H(a);
    hb = H(b);
  }
  // The listener lets go of the list first. Handles are used after that and not the pointers,
  // since an entry may have been freed with the list or by a deletion: its handle then finds
  // nothing and is skipped.
  void TearDown() override {
    listener->DeleteThis();
    // Entries the test never put in a list are the test's to free.
    for (AnimHandle h : {ha, hb})
      if (auto* c = dynamic_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(h)); c && !c->HasDependents())
        c->DeleteThis();
    ParamFixture::TearDown();
  }
  // Starts from a fresh 0 and FOREVER, so the result is the list's blended value alone.
  float Value(TimeValue t = 0) {
    float v = 0;
    Interval valid = FOREVER;
    list->GetValue(t, &v, valid);
    return v;
  }

  ListControlBase* list = nullptr;
  FloatKeyControl* a = nullptr;
  FloatKeyControl* b = nullptr;
  Listener* listener = nullptr;
  AnimHandle ha = 0, hb = 0;
};

TEST_F(ListControlTest, EntriesBlendByWeightAndLayOutTheirSubAnimatables) {
  IListControl* il = static_cast<IListControl*>(list->GetInterface(LIST_CONTROL_INTERFACE));
  ASSERT_EQ(il, static_cast<IListControl*>(list));
  EXPECT_EQ(list->GetInterface(I_CONTROL), static_cast<Control*>(list));
  EXPECT_EQ(il->GetActive(), -1);
  list->Copy(a);
  EXPECT_EQ(il->GetListCount(), 1) << "an empty list takes the controller it replaces";
  // The last two sub-animatables are the Available slot and the weights. With one entry there are
  // three, so this is index 1.
  EXPECT_TRUE(list->AssignController(b, list->NumSubs() - 2)) << "the Available slot appends";
  il->SetName(1, L"Layer");
  // Both weights are 1, so the values add up to 2 + 3 = 5. At half weight the second gives 1.5,
  // and the sum is 3.5.
  EXPECT_FLOAT_EQ(Value(), 5.0f);
  il->SetWeight(1, 0, 0.5f);
  EXPECT_FLOAT_EQ(Value(), 3.5f);

  // Two entries, the Available slot and the weights block make four.
  EXPECT_EQ(list->NumSubs(), 4);
  EXPECT_EQ(list->SubAnimName(0), L"Linear_Float") << "an unnamed entry shows its controller's class";
  EXPECT_EQ(il->GetName(0), L"");
  EXPECT_EQ(list->SubAnimName(1), L"Layer");
  EXPECT_EQ(list->SubAnimName(2), L"Available");
  EXPECT_EQ(list->SubAnim(2), nullptr);
  EXPECT_EQ(list->SubAnimName(3), L"Weights");
  auto* weights = dynamic_cast<IParamBlock2*>(list->SubAnim(3));
  ASSERT_NE(weights, nullptr);
  EXPECT_EQ(weights->GetOwner(), list);
  EXPECT_EQ(weights->Count(0), 2);
  // Available is a slot with no object behind it, so it has no reference number, and the weights
  // at sub 3 come right after the two entries as reference 2.
  EXPECT_EQ(list->SubNumToRefNum(3), 2);
  EXPECT_EQ(list->SubNumToRefNum(2), -1);
  EXPECT_FALSE(list->AssignController(NewLinearPoint3(), 0)) << "another kind of value";
}

TEST_F(ListControlTest, TheActiveEntryTakesTheEditsAndEachChangeIsToldItsWay) {
  list->AppendItem(a, L"Base");
  list->AppendItem(b, L"Detail");
  listener->heard.clear();
  list->SetActive(1);
  EXPECT_TRUE(listener->Heard(REFMSG_CHANGE, 0));
  float target = 10.0f;
  // The first entry gives 2, so the active second one has to become 8 for the list to reach 10.
  list->SetValue(0, &target);
  EXPECT_FLOAT_EQ(b->ValueAt(0), 8.0f);
  EXPECT_FLOAT_EQ(a->ValueAt(0), 2.0f);

  listener->heard.clear();
  list->SetName(0, L"Renamed");
  EXPECT_TRUE(listener->Heard(REFMSG_NODE_NAMECHANGE));
  listener->heard.clear();
  list->DeleteItem(0);
  EXPECT_TRUE(listener->Heard(REFMSG_SUBANIM_STRUCTURE_CHANGED));
  // Entry 1 was active and moved to index 0 with the deletion, so the index changes in order to
  // stay on the same controller.
  EXPECT_EQ(list->GetActive(), 0) << "the active entry stays the same entry";
  EXPECT_EQ(list->GetSubCtrl(0), b);
}

TEST_F(ListControlTest, DeletingCuttingAndPastingUndoWithNamesControllersAndWeights) {
  FloatKeyControl* c = NewLinearFloat();
  list->AppendItem(a, L"A");
  list->AppendItem(b, L"B");
  list->AppendItem(c, L"C");
  list->SetWeight(2, 0, 0.25f);

  theHold.Begin();
  // A B C becomes A B by the cut, C A B by the paste and C B by the deletion. The weight of 0.25
  // has to travel with C to index 0.
  list->CutItem(2);
  list->PasteItem(0);
  list->DeleteItem(1);
  theHold.Accept(L"Rearrange");
  ASSERT_EQ(list->GetListCount(), 2);
  EXPECT_EQ(list->GetSubCtrl(0), c);
  EXPECT_EQ(list->GetName(0), L"C");
  EXPECT_FLOAT_EQ(list->GetWeight(0, 0), 0.25f);
  EXPECT_EQ(list->GetSubCtrl(1), b);

  listener->heard.clear();
  ASSERT_TRUE(theHold.Undo());
  EXPECT_TRUE(listener->Heard(REFMSG_SUBANIM_STRUCTURE_CHANGED));
  ASSERT_EQ(list->GetListCount(), 3);
  const Control* order[] = {a, b, c};
  const wchar_t* names[] = {L"A", L"B", L"C"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list->GetSubCtrl(i), order[i]) << i;
    EXPECT_EQ(list->GetName(i), names[i]) << i;
  }
  EXPECT_FLOAT_EQ(list->GetWeight(2, 0), 0.25f);
  // The default weight is back at index 0, so undo has moved the weights along with the entries.
  EXPECT_FLOAT_EQ(list->GetWeight(0, 0), 1.0f);

  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(list->GetSubCtrl(0), c);
  EXPECT_EQ(list->GetSubCtrl(1), b);
}

TEST_F(ListControlTest, APositionListOnANodeComesBackFromASceneFile) {
  INode* node = ip->CreateObjectNode(new BoxObject());
  node->SetName(L"Listed");
  auto* prs = new PRSControl();
  node->SetTMController(prs);
  ListControlBase* pos = NewPositionList();
  // The copy makes the node's present position controller the list's first entry. It has to come
  // before SetPositionController, after which the PRSControl would answer with the list itself.
  pos->Copy(prs->GetPositionController());
  ASSERT_TRUE(prs->SetPositionController(pos));
  Point3KeyControl* extra = NewLinearPosition();
  Point3 up(0.0f, 0.0f, 4.0f);
  extra->SetValue(0, &up);
  pos->AppendItem(extra, L"Lift");
  pos->SetActive(1);
  // Half of the lift's 4 in z gives the 2 checked before saving and again after loading.
  pos->SetWeight(1, 0, 0.5f);
  EXPECT_EQ(node->GetNodeTM(0).GetTrans(), Point3(0.0f, 0.0f, 2.0f));

  const std::wstring file = File(L"list.kvs");
  ip->SaveToFile(file.c_str());
  ip->LoadFromFile(file.c_str());
  // The scene has been replaced by the load, so the node is looked up again by name and the
  // earlier pointers are not used any more.
  INode* loaded = ip->GetINodeByName(L"Listed");
  ASSERT_NE(loaded, nullptr);
  auto* lpos = dynamic_cast<ListControlBase*>(loaded->GetTMController()->GetPositionController());
  ASSERT_NE(lpos, nullptr);
  EXPECT_EQ(lpos->GetListCount(), 2);
  EXPECT_EQ(lpos->GetName(1), L"Lift");
  EXPECT_EQ(lpos->GetActive(), 1);
  EXPECT_FLOAT_EQ(lpos->GetWeight(1, 0), 0.5f);
  EXPECT_EQ(loaded->GetNodeTM(0).GetTrans(), Point3(0.0f, 0.0f, 2.0f));
}

} // namespace
