// A user's whole walk: a script builds the referenced scene and saves it, the
// merged node gets its record, the script makes one change of every kind on
// it, and after the file is merged again as a fresh copy and the record
// re-targeted, the script finds every change on the fresh copy. The private
// messages of the scene-event handlers are sent by the test.
#include "RefNodeFixture.h"

#include "script/ExecuteMAXScript.h"

namespace {

class RefNodeScriptTest : public RefNodeFixture {
protected:
  // Runs a script; a failure fails the test with the script's error.
  static void Run(const std::wstring& script) {
    ClearScriptRuns();
    const BOOL ok = ExecuteMAXScriptScript(script.c_str(), 0, TRUE);
    std::string error;
    for (const ScriptRun& run : GetScriptRuns()) error += WStr(run.error).ToUTF8();
    ASSERT_TRUE(ok) << error;
  }
};

TEST_F(RefNodeScriptTest, EveryKindOfChangeComesBackOnTheFreshCopyInOneGo) {
  source_ = (dir_ / "source.kvs").wstring();
  std::wstring path = source_;
  for (wchar_t& c : path)
    if (c == L'\\') c = L'/';
  Run(L"b = box name:\"Crate\"\nsaveMaxFile \"" + path + L"\"\n");
  INode* crate = Node(L"Crate");
  ASSERT_NE(crate, nullptr);
  RefNode* record = KeepRecord(crate);

  Run(L"c = $Crate\n"
      L"d = point name:\"Dummy\"\n"
      L"k = point name:\"Knob\"\n"
      L"c.wireColor = color 10 20 30\n"
      L"hide c\n"
      L"freeze c\n"
      L"c.boxMode = true\n"
      L"c.renderable = false\n"
      L"c.boneEnable = true\n"
      L"setUserProp c \"speed\" \"3\"\n"
      L"c.objectOffsetPos = [1,2,3]\n"
      L"setTransformLockFlags c #{1,5}\n"
      L"c.material = standardMaterial name:\"Paint\"\n"
      L"l = LayerManager.newLayerFromName \"Props\"\n"
      L"l.addNode c\n"
      L"c.parent = d\n"
      L"k.parent = c\n"
      L"c.name = \"Chest\"\n");
  // What the scene-event handlers tell the record.
  Tell(crate, REFMSG_KV_NODE_USER_PROPS);
  Tell(crate, REFMSG_KV_NODE_BONE_PROPS);
  Tell(crate, REFMSG_KV_NODE_LAYER_CHANGED);
  Tell(crate, REFMSG_KV_NODE_LINKED);
  Tell(crate, REFMSG_KV_CHILD_LINKED, PartOf(Node(L"Knob")));
  record->SetOverriddenName(MSTR(L"Chest"));

  INode* fresh = Reload(record);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(Node(L"Crate"), nullptr) << "the only copy left is the renamed fresh one";
  Run(L"c = $Chest\n"
      L"if c.wireColor != color 10 20 30 then throw \"wire colour\"\n"
      L"if not c.isHidden then throw \"hidden\"\n"
      L"if not c.isFrozen then throw \"frozen\"\n"
      L"if not c.boxMode then throw \"display\"\n"
      L"if c.renderable then throw \"render\"\n"
      L"if not c.boneEnable then throw \"bone\"\n"
      L"if (getUserProp c \"speed\") != 3 then throw \"user property\"\n"
      L"if c.objectOffsetPos != [1,2,3] then throw \"object offset\"\n"
      L"if (getTransformLockFlags c) as string != \"#{1, 5}\" then throw \"locks\"\n"
      L"if c.material.name != \"Paint\" then throw \"material\"\n"
      L"if c.layer.name != \"Props\" then throw \"layer\"\n"
      L"if c.parent != $Dummy then throw \"parent\"\n"
      L"if $Knob.parent != c then throw \"child\"\n");
  EXPECT_EQ(Listener().find("Error"), std::string::npos) << Listener();
}

} // namespace
