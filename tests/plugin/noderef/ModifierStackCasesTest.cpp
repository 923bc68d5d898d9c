// The cases that matter for a node's modifier records: one local edit of the
// stack per row (made as a user makes it, through the modify panel's
// commands, the modifiers' own switches and names, or a script), then a
// reload that merges the source file again (or a changed one) and re-targets
// the record onto the fresh copy; the fresh copy's stack must carry the edit,
// the record's entries must stand for the fresh stack, and a second reload
// must give the same stack again.
#include "ModifierRecordsFixture.h"

#include "host/support/TestAnimatables.h"
#include "objects/ClothModifier.h"
#include "objects/ModContext.h"
#include "script/ExecuteMAXScript.h"

namespace {

// The source stack: one level, "FileTop" (a taper) over "FileBottom" (a bend).
void FileStack(INode* node) {
  Add(node, Named(new BendModifier, L"FileBottom"));
  Add(node, Named(new TaperModifier, L"FileTop"));
}

Modifier* ModifierNamed(INode* node, const MCHAR* name) {
  for (Object* obj = node->GetObjectRef(); obj && obj->SuperClassID() == GEN_DERIVOB_CLASS_ID;) {
    auto* dobj = dynamic_cast<IDerivedObject*>(obj);
    for (int i = 0; i < dobj->NumModifiers(); ++i)
      if (dobj->GetModifier(i)->GetName() == MSTR(name)) return dobj->GetModifier(i);
    obj = dobj->GetObjRef();
  }
  return nullptr;
}

struct StackCase {
  const char* name;
  // The source file of the reload when the file changed meanwhile (null:
  // the same file).
  ModifierRecordsFixture::StackBuilder changedFile;
  std::function<void(INode* crate)> edit;
  std::wstring expected;
  // Mode bits the record must carry afterwards.
  DWORD modes = 0;
};

std::ostream& operator<<(std::ostream& out, const StackCase& c) { return out << c.name; }

const StackCase kCases[] = {
    {"LocalOnTop", nullptr, [](INode* crate) { Add(crate, Named(new BendModifier, L"Local"), 0); },
     L"/Local,FileTop,FileBottom"},
    {"LocalInTheMiddle", nullptr, [](INode* crate) { Add(crate, Named(new BendModifier, L"Local"), 1); },
     L"/FileTop,Local,FileBottom"},
    {"LocalBelowTheFileModifiers", nullptr, [](INode* crate) { Add(crate, Named(new BendModifier, L"Local"), 2); },
     L"/FileTop,FileBottom,Local"},
    {"LocalWorldSpace", nullptr, [](INode* crate) { Add(crate, Named(new TestWSModifier, L"Wind")); },
     L"Wind/FileTop,FileBottom"},
    {"FileModifierDeleted", nullptr,
     [](INode* crate) { ASSERT_TRUE(GetCOREInterface()->DeleteModifier(*crate, *ModifierNamed(crate, L"FileTop"))); },
     L"/FileBottom"},
    {"FileModifierRenamed", nullptr, [](INode* crate) { ModifierNamed(crate, L"FileBottom")->SetName(L"Renamed"); },
     L"/FileTop,Renamed"},
    {"FileModifierRenamedAndBack", nullptr,
     [](INode* crate) {
       ModifierNamed(crate, L"FileBottom")->SetName(L"Other");
       ModifierNamed(crate, L"Other")->SetName(L"FileBottom");
     },
     L"/FileTop,FileBottom"},
    {"FileModifierSwitchedOff", nullptr, [](INode* crate) { ModifierNamed(crate, L"FileTop")->DisableMod(); },
     L"/-FileTop,FileBottom"},
    {"WholeStackCollapsed", nullptr,
     [](INode*) { ASSERT_TRUE(ExecuteMAXScriptScript(L"collapseStack $Crate", 0)); }, L"/", ModsFullStack},
    {"ClothKeepsTheLocalStack", nullptr, [](INode* crate) { Add(crate, new ClothModifier); },
     L"/Cloth,FileTop,FileBottom", ModsReplaced | HasLocalDependents},
    {"SourceGainsAModifier",
     [](INode* node) {
       FileStack(node);
       Add(node, Named(new BendModifier, L"FileNew"));
     },
     [](INode* crate) { Add(crate, Named(new BendModifier, L"Local"), 1); }, L"/FileNew,FileTop,Local,FileBottom"},
    {"SourceLosesAModifier", [](INode* node) { Add(node, Named(new BendModifier, L"FileBottom")); },
     [](INode* crate) {
       Add(crate, Named(new BendModifier, L"Local"));
       ModifierNamed(crate, L"FileBottom")->DisableMod();
     },
     L"/Local,-FileBottom"},
};

class ModifierStackCasesTest : public ModifierRecordsFixture, public ::testing::WithParamInterface<StackCase> {};

TEST_P(ModifierStackCasesTest, TheEditSurvivesAReloadOntoAFreshCopy) {
  const StackCase& c = GetParam();
  std::wstring reloadPath = PathOf("source.kvs");
  if (c.changedFile) {
    WriteStackFile("changed.kvs", c.changedFile);
    reloadPath = PathOf("changed.kvs");
  }
  INode* crate = WriteStackFile("source.kvs", FileStack);
  RefNode* record = KeepRecord(crate);
  ASSERT_EQ(RecordText(record), L"/FileTop,FileBottom");
  ASSERT_EQ(record->GetOverrideFlags(), 0u);

  c.edit(crate);
  EXPECT_NE(record->TestOverrideFlag(ModsModified), 0) << "the edit is learned";
  Object* localStack = crate->GetObjectRef();

  INode* fresh = ReloadFrom(record, reloadPath);
  ASSERT_NE(fresh, nullptr);
  ASSERT_EQ(record->GetNode(), fresh);
  EXPECT_EQ(StackText(fresh), c.expected);
  EXPECT_EQ(record->GetOverrideFlags() & c.modes, c.modes);
  if (c.modes & (ModsFullStack | ModsReplaced)) {
    EXPECT_EQ(fresh->GetObjectRef(), localStack) << "the local stack itself goes onto the fresh copy";
  } else {
    EXPECT_EQ(RecordText(record), StackText(fresh)) << "the entries stand for the fresh stack";
  }
  EXPECT_EQ(Listener().find("Error"), std::string::npos) << Listener();

  INode* again = ReloadFrom(record, reloadPath);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(StackText(again), c.expected) << "a second reload gives the same stack";
  EXPECT_EQ(Listener().find("Error"), std::string::npos) << Listener();
}

using ModifierLocalDataTest = ModifierRecordsFixture;

// A local modifier whose ModContext holds local data travels in a carrier
// while the node is away, and comes back with its data and placement.
TEST_F(ModifierLocalDataTest, ALocalModifiersDataSurvivesTheReload) {
  INode* crate = WriteStackFile("source.kvs", FileStack);
  RefNode* record = KeepRecord(crate);
  Add(crate, Named(new TestModifier, L"Painted"));
  ModContext* mc = dynamic_cast<IDerivedObject*>(crate->GetObjectRef())->GetModContext(0);
  mc->localData = new TestLocalModData(7);
  mc->tm->SetTrans(Point3(1.0f, 2.0f, 3.0f));

  INode* fresh = ReloadFrom(record, PathOf("source.kvs"));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(StackText(fresh), L"/Painted,FileTop,FileBottom");
  auto* level = dynamic_cast<IDerivedObject*>(fresh->GetObjectRef());
  ModContext* back = level->GetModContext(0);
  ASSERT_NE(back, nullptr);
  auto* data = dynamic_cast<TestLocalModData*>(back->localData);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->value, 7);
  EXPECT_EQ(back->tm->GetTrans(), Point3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(record->GetOSRefMods()[0]->mod, level->GetModifier(0)) << "the entry holds the modifier again, not its carrier";
  EXPECT_EQ(Listener().find("Error"), std::string::npos) << Listener();
}

INSTANTIATE_TEST_SUITE_P(OneEditPerRow, ModifierStackCasesTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StackCase>& info) { return info.param.name; });

} // namespace
