// Failures around the modifier records: a re-apply that fails leaves no
// process-wide state behind that would make later loads learn their own
// changes, and a failure inside the monitoring of a message stays inside the
// record's message handler.
#include "ModifierRecordsFixture.h"

#include "core/Tab.h"
#include "plugins/ClassDirectory.h"

namespace {

constexpr Class_ID kBrittleClassID(0x48537401, 0x7702);

// A modifier that refuses to be renamed, or to tell its name, on demand.
class BrittleModifier : public OSModifier {
public:
  static inline bool refuseRename = false;
  static inline bool refuseName = false;

  Class_ID ClassID() override { return kBrittleClassID; }
  void GetClassName(MSTR& s, bool /*localized*/ = true) override { s = L"Brittle"; }
  MSTR GetName(bool localized = true) override {
    if (refuseName) {
      Tab<int> none;
      return MSTR(std::to_wstring(none[3]).c_str()); // a bad index, as a broken table gives
    }
    return OSModifier::GetName(localized);
  }
  void SetName(const MSTR& name) override {
    if (refuseRename) throw MAXException(MSTR(L"rename refused"), 0);
    OSModifier::SetName(name);
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
};

class BrittleModifierClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 0; }
  void* Create(BOOL) override { return static_cast<Animatable*>(new BrittleModifier); }
  const MCHAR* ClassName() override { return L"Brittle"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
  Class_ID ClassID() override { return kBrittleClassID; }
  const MCHAR* Category() override { return L"Test"; }
};

class ModifierRecordsFaultsTest : public ModifierRecordsFixture {
protected:
  void SetUp() override {
    ModifierRecordsFixture::SetUp();
    static BrittleModifierClassDesc desc;
    std::wstring whyNot;
    if (!GetClassDirectory().FindClass(OSM_CLASS_ID, kBrittleClassID)) GetClassDirectory().AddClass(&desc, whyNot);
    BrittleModifier::refuseRename = false;
    BrittleModifier::refuseName = false;
  }
  void TearDown() override {
    BrittleModifier::refuseRename = false;
    BrittleModifier::refuseName = false;
    ModifierRecordsFixture::TearDown();
  }
};

TEST_F(ModifierRecordsFaultsTest, AFailedReapplyLeavesLaterLoadsLearningNothing) {
  INode* crate = WriteStackFile("source.kvs", [](INode* node) { Add(node, Named(new BrittleModifier, L"File")); });
  RefNode* record = KeepRecord(crate);
  INode* other = GetCOREInterface()->CreateObjectNode(new BoxObject);
  other->SetName(L"Other");
  Add(other, Named(new BendModifier, L"OtherBend"));
  RefNode* otherRecord = KeepRecord(other);
  dynamic_cast<IDerivedObject*>(crate->GetObjectRef())->GetModifier(0)->SetName(L"Local");
  ASSERT_EQ(record->GetRenamedMods().Count(), 1);

  BrittleModifier::refuseRename = true;
  record->Remember();
  SetOperationState(Loading);
  GetCOREInterface()->MergeFromFile(PathOf("source.kvs").c_str());
  INode* fresh = nullptr;
  GetCOREInterface()->EnumerateNodes([&](INode* n) {
    if (n != crate && WStr(n->GetName()) == L"Crate") fresh = n;
    return true;
  });
  ASSERT_NE(fresh, nullptr);
  try {
    record->Update(fresh);
    ADD_FAILURE() << "the refused rename fails the re-apply";
  } catch (const MAXException& e) {
    EXPECT_NE(WStr(e.ErrorMessage().data()).ToUTF8().find("Error Overriding Modifiers in RefNode"), std::string::npos)
        << WStr(e.ErrorMessage().data()).ToUTF8();
  }
  EXPECT_FALSE(RefNode::IsOverridingModifiers());
  EXPECT_TRUE(record->IsNotOverridingMods());

  // Still in the load: a change of another record's stack is the load's
  // own doing and is not learned.
  dynamic_cast<IDerivedObject*>(other->GetObjectRef())->GetModifier(0)->DisableMod();
  SetOperationState(Idle);
  EXPECT_EQ(otherRecord->GetToggledMods().Count(), 0);
  EXPECT_EQ(otherRecord->TestOverrideFlag(ModsModified), 0);
}

TEST_F(ModifierRecordsFaultsTest, AFailureWhileMonitoringStaysInTheMessageHandler) {
  INode* crate = WriteStackFile("source.kvs", [](INode* node) { Add(node, Named(new BrittleModifier, L"File")); });
  RefNode* record = KeepRecord(crate);
  Modifier* brittle = dynamic_cast<IDerivedObject*>(crate->GetObjectRef())->GetModifier(0);

  BrittleModifier::refuseName = true;
  EXPECT_NO_THROW(brittle->SetName(L"Renamed"));
  BrittleModifier::refuseName = false;
  EXPECT_NE(Listener().find("\nError"), std::string::npos) << "the failure is reported on the listener";
  EXPECT_TRUE(record->IsLoaded());
  EXPECT_EQ(record->GetNode(), crate);

  // The record goes on learning.
  brittle->DisableMod();
  EXPECT_EQ(record->GetToggledMods().Count(), 1);
}

} // namespace
