// Nodes that share their modifier stack (instances): both records learn an
// edit of the shared modifiers, the record re-targeted second takes the
// first one's records over instead of changing the shared stack again, and
// it does so record by record, whichever order the reloads take. Also the
// outside-dependents test over graphs that share targets.
#include "ModifierRecordsFixture.h"

#include "records/RefHolder.h"

namespace {

IDerivedObject* Level(INode* node) { return dynamic_cast<IDerivedObject*>(node->GetObjectRef()); }

// Keeps targets alive without being a scene object: a plain reference maker.
class Keeper : public ReferenceMaker {
public:
  explicit Keeper(int count) : slots_(static_cast<std::size_t>(count), nullptr) {}
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_DONTCARE;
  }
  int NumRefs() override { return static_cast<int>(slots_.size()); }
  RefTargetHandle GetReference(int i) override { return slots_[static_cast<std::size_t>(i)]; }
  void SetReference(int i, RefTargetHandle target) override { slots_[static_cast<std::size_t>(i)] = target; }

private:
  std::vector<RefTargetHandle> slots_;
};

class SharedModifierStacksTest : public ModifierRecordsFixture {
protected:
  // "Crate" and its instance "Twin" share one level with the modifiers build
  // puts on it; both get records.
  void WriteSharedSource(const StackBuilder& build) {
    INode* crate = WriteStackFile("shared.kvs", [&](INode* node) {
      build(node);
      INode* twin = GetCOREInterface()->CreateObjectNode(node->GetObjectRef());
      twin->SetName(L"Twin");
    });
    crate_ = crate;
    twin_ = Node(L"Twin");
    ASSERT_EQ(crate_->GetObjectRef(), twin_->GetObjectRef());
    crateRecord_ = KeepRecord(crate_);
    twinRecord_ = KeepRecord(twin_);
  }

  // A reload of both records; first names the record re-targeted first.
  void ReloadBoth(RefNode* first, RefNode* second) {
    crateRecord_->Remember();
    twinRecord_->Remember();
    SetOperationState(Loading);
    std::vector<INode*> before;
    GetCOREInterface()->EnumerateNodes([&](INode* n) {
      before.push_back(n);
      return true;
    });
    GetCOREInterface()->MergeFromFile(PathOf("shared.kvs").c_str());
    INode* freshCrate = nullptr;
    INode* freshTwin = nullptr;
    GetCOREInterface()->EnumerateNodes([&](INode* n) {
      if (std::find(before.begin(), before.end(), n) != before.end()) return true;
      if (WStr(n->GetName()) == L"Crate") freshCrate = n;
      if (WStr(n->GetName()) == L"Twin") freshTwin = n;
      return true;
    });
    ASSERT_NE(freshCrate, nullptr);
    ASSERT_NE(freshTwin, nullptr);
    for (RefNode* record : {first, second}) record->Update(record == crateRecord_ ? freshCrate : freshTwin);
    SetOperationState(Idle);
    crate_ = freshCrate;
    twin_ = freshTwin;
  }

  INode* crate_ = nullptr;
  INode* twin_ = nullptr;
  RefNode* crateRecord_ = nullptr;
  RefNode* twinRecord_ = nullptr;
};

TEST_F(SharedModifierStacksTest, AnEditThroughOneInstanceIsLearnedByBothAndAppliedOnce) {
  WriteSharedSource([](INode* node) { Add(node, Named(new BendModifier, L"Shared")); });
  Modifier* shared = Level(crate_)->GetModifier(0);
  shared->DisableMod();
  shared->SetName(L"Edited");
  for (RefNode* record : {crateRecord_, twinRecord_}) {
    EXPECT_EQ(record->GetToggledMods().Count(), 1);
    EXPECT_EQ(record->GetRenamedMods().Count(), 1);
  }

  for (int round = 0; round < 2; ++round) {
    // The second round re-targets the other way round.
    if (round == 0) ReloadBoth(crateRecord_, twinRecord_);
    else ReloadBoth(twinRecord_, crateRecord_);
    RefNode* second = round == 0 ? twinRecord_ : crateRecord_;
    EXPECT_EQ(crate_->GetObjectRef(), twin_->GetObjectRef()) << "still one shared stack";
    EXPECT_EQ(StackText(crate_), L"/-Edited");
    ASSERT_EQ(second->GetToggledMods().Count(), 1);
    EXPECT_EQ(second->GetToggledMods()[0]->merged, 1) << "left to the record that shares the stack";
    ASSERT_EQ(second->GetRenamedMods().Count(), 1);
    EXPECT_EQ(second->GetRenamedMods()[0]->merged, 1);
    ASSERT_EQ(second->GetOSRefMods().Count(), 1);
    EXPECT_EQ(second->GetOSRefMods()[0]->mod, Level(crate_)->GetModifier(0)) << "the entries mirror the other record's";
    EXPECT_EQ(Listener().find("Error"), std::string::npos) << Listener();
  }
}

TEST_F(SharedModifierStacksTest, ALevelOfItsOwnAboveTheSharedOneKeepsItsOwnNamesAndIndices) {
  // The twin has a level of its own over the level it shares with the crate.
  INode* crate = WriteStackFile("shared.kvs", [](INode* node) {
    Add(node, Named(new BendModifier, L"Shared"));
    INode* twin = GetCOREInterface()->CreateObjectNode(node->GetObjectRef());
    twin->SetName(L"Twin");
    IDerivedObject* own = CreateDerivedObject(node->GetObjectRef());
    twin->SetObjectRef(own);
    own->AddModifier(Named(new TaperModifier, L"Own"));
  });
  crate_ = crate;
  twin_ = Node(L"Twin");
  crateRecord_ = KeepRecord(crate_);
  twinRecord_ = KeepRecord(twin_);
  ASSERT_EQ(RecordText(twinRecord_), L"/Own|Shared");
  Level(crate_)->GetModifier(0)->DisableMod();
  ASSERT_EQ(twinRecord_->GetToggledMods().Count(), 1);

  ReloadBoth(crateRecord_, twinRecord_);
  EXPECT_EQ(StackText(twin_), L"/Own|-Shared");
  EXPECT_EQ(RecordText(twinRecord_), L"/Own|-Shared");
  const RefModifierList& os = twinRecord_->GetOSRefMods();
  ASSERT_EQ(os.Count(), 3);
  EXPECT_EQ(os[0]->name, MSTR(L"Own"));
  EXPECT_EQ(os[0]->index, 1) << "counted over the shared modifier below it";
  EXPECT_EQ(Listener().find("Error"), std::string::npos) << Listener();
}

TEST_F(SharedModifierStacksTest, SameNamedRecordsAreTakenOverByTheNearerOne) {
  // Two modifiers of one name; each gets other switches. Whichever record
  // re-applies, each switch record must stay with its own modifier.
  WriteSharedSource([](INode* node) {
    Add(node, Named(new BendModifier, L"Twist"));
    Add(node, Named(new BendModifier, L"Twist"));
  });
  Level(crate_)->GetModifier(1)->DisableMod();
  Level(crate_)->GetModifier(0)->DisableModInRender();

  ReloadBoth(crateRecord_, twinRecord_);
  ReloadBoth(twinRecord_, crateRecord_);
  ReloadBoth(crateRecord_, twinRecord_);
  EXPECT_EQ(StackText(crate_), L"/Twist,-Twist");
  EXPECT_FALSE(Level(crate_)->GetModifier(0)->IsEnabledInRender());
  EXPECT_TRUE(Level(crate_)->GetModifier(1)->IsEnabledInRender());
  EXPECT_EQ(Listener().find("Error"), std::string::npos) << Listener();
}

TEST_F(SharedModifierStacksTest, OutsideDependentsAreFoundThroughSharedGraphs) {
  INode* crate = WriteStackFile("source.kvs", [](INode*) {});
  RefNode* record = KeepRecord(crate);
  // Layers of two holders, each holding both holders of the layer below;
  // the lowest layer holds the node. Every path up is a new way to the same
  // targets: a walk that does not remember where it was would take 2^depth
  // steps.
  constexpr int kDepth = 40;
  std::vector<RefHolder*> below;
  for (int i = 0; i < 2; ++i) {
    auto* holder = new RefHolder(1);
    holder->ReplaceReference(0, crate);
    below.push_back(holder);
  }
  for (int layer = 1; layer < kDepth; ++layer) {
    std::vector<RefHolder*> next;
    for (int i = 0; i < 2; ++i) {
      auto* holder = new RefHolder(2);
      holder->ReplaceReference(0, below[0]);
      holder->ReplaceReference(1, below[1]);
      next.push_back(holder);
    }
    below = next;
  }
  auto* keeper = new Keeper(2);
  keeper->ReplaceReference(0, below[0]);
  keeper->ReplaceReference(1, below[1]);

  record->UpdateLocalDependents();
  EXPECT_FALSE(record->HasLocalDependents()) << "nothing outside the records uses the node";

  INode* user = GetCOREInterface()->CreateObjectNode(below[1]);
  user->SetName(L"User");
  record->UpdateLocalDependents();
  EXPECT_TRUE(record->HasLocalDependents()) << "a local node uses the node through the holders";

  GetCOREInterface()->DeleteNode(user);
  keeper->DeleteAllRefsFromMe();
  delete keeper;
}

// The collect looks for outside users down the node's object chain, one
// search over all levels: a level below the top reaches the top again (the
// derived object depends on the object below it), which must not hide a
// user that only the lower level has.
TEST_F(SharedModifierStacksTest, AnOutsideUserOfAnyLevelOfTheObjectChainIsFound) {
  struct Case {
    const char* name;
    // The level a local node takes as its object, or null for none.
    std::function<Object*(INode*)> shared;
    bool found;
  };
  const Case cases[] = {
      {"NoUser", [](INode*) -> Object* { return nullptr; }, false},
      {"TopLevel", [](INode* node) -> Object* { return node->GetObjectRef(); }, true},
      {"BaseObjectBelowTheModifier", [](INode* node) -> Object* { return Level(node)->GetObjRef(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    INode* crate = WriteStackFile("source.kvs", [](INode* node) { Add(node, Named(new BendModifier, L"Bend")); });
    ASSERT_NE(Level(crate), nullptr);
    RefNode* record = KeepRecord(crate);
    if (Object* shared = c.shared(crate)) GetCOREInterface()->CreateObjectNode(shared)->SetName(L"User");
    SetOperationState(Unloading);
    record->Collect();
    SetOperationState(Idle);
    EXPECT_EQ(record->TestOverrideFlag(OverrideObjLocDep) != 0, c.found);
    EXPECT_EQ(record->GetReference(record->GetObjLocDepRefIndex()), c.found ? crate->GetObjectRef() : nullptr);
  }
}

} // namespace
