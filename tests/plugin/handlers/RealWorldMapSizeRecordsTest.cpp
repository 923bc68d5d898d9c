// The real-world map size record on a geometry object, a modifier and a
// shape: a switch flipped locally is written onto the reloaded object, other
// messages change nothing, and an object that lost the switch is left alone.
#include "plugin/records/RefBaseFixture.h"

#include "handlers/objects/RefAnimRWMS.h"
#include "objects/BoxObject.h"
#include "objects/CircleShape.h"
#include "objects/PlaneObject.h"
#include "objects/RealWorldMapSize.h"
#include "objects/UVWMapModifier.h"

#include <functional>

namespace {

class RealWorldMapSizeRecordsTest : public RefBaseFixture {
protected:
  // A record bound to object, found again at path child 1 of a root that
  // holds the reloaded object.
  RefAnimRWMS* Bind(ReferenceTarget* object) {
    auto* record = new RefAnimRWMS;
    record->SetPath(Names({L"Object"}));
    record->SetPathByNumber(Numbers({1}), FALSE);
    record->SetAnim(object);
    KeepRecordAlive(record);
    return record;
  }
  void KeepRecordAlive(RefAnim* record) {
    auto* holder = new RefHolder(1);
    holder->ReplaceReference(0, record);
    GetCOREInterface()->CreateObjectNode(holder);
  }
};

// The root a reload hands the record: "Object" at path child 1.
class Root : public RefHolder {
public:
  explicit Root(ReferenceTarget* object) : RefHolder(1) { ReplaceReference(0, object); }
  int NumSubs() override { return 1; }
  Animatable* SubAnim(int) override { return GetReference(0); }
  MSTR SubAnimName(int, bool) override { return MSTR(L"Object"); }
};

TEST_F(RealWorldMapSizeRecordsTest, AFlippedSwitchIsWrittenOntoTheReloadedObjectModifierAndShape) {
  const struct {
    const char* what;
    std::function<ReferenceTarget*()> make;
  } kinds[] = {
      {"plane", [] { return new PlaneObject; }},
      {"map-coordinates modifier", [] { return new UVWMapModifier; }},
      {"circle", [] { return new CircleShape; }},
  };
  for (const auto& kind : kinds) {
    for (int flips : {1, 2}) {
      SCOPED_TRACE(std::string(kind.what) + ", flipped " + std::to_string(flips) + " times");
      ReferenceTarget* loaded = kind.make();
      RefAnimRWMS* record = Bind(loaded);
      // Another part id, or another message, is no flip.
      loaded->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
      loaded->NotifyDependents(FOREVER, RefAnimRWMS::kSwitchPart, REFMSG_NODE_NAMECHANGE);
      EXPECT_EQ(record->GetFlags(), 0);

      theHold.Begin();
      for (int i = 0; i < flips; ++i) RealWorldMapSizeOf(loaded)->Set(i % 2 == 0);
      theHold.Accept(L"switch");
      // Back to the file's value before the Collect still leaves it Modified.
      EXPECT_TRUE(record->TestFlag(RefAnim::Modified));

      ReferenceTarget* fresh = kind.make();
      Root root(fresh);
      {
        OperationStateScope loading(Loading);
        record->Override(&root);
      }
      EXPECT_EQ(record->GetAnim(), fresh);
      EXPECT_EQ(RealWorldMapSizeOf(fresh)->Get(), flips == 1 ? TRUE : FALSE);
      root.DeleteAllRefsFromMe();
      GetCOREInterface()->ResetScene();
    }
  }
}

TEST_F(RealWorldMapSizeRecordsTest, AnUntouchedRecordTakesTheReloadedSwitchAndAnObjectWithoutItIsLeftAlone) {
  auto* loaded = new PlaneObject;
  RefAnimRWMS* record = Bind(loaded);
  auto* fresh = new PlaneObject;
  RealWorldMapSizeOf(fresh)->Put(TRUE);
  Root root(fresh);
  {
    OperationStateScope loading(Loading);
    record->Override(&root);
  }
  EXPECT_EQ(record->GetAnim(), fresh);
  EXPECT_TRUE(record->GetKeptFlag());
  EXPECT_EQ(record->GetFlags(), 0);

  // The reloaded object no longer has the switch: the record stays as it is.
  record->SetFlag(RefAnim::Modified, TRUE, FALSE);
  Root other(new BoxObject);
  {
    OperationStateScope loading(Loading);
    record->Override(&other);
  }
  EXPECT_EQ(record->GetAnim(), fresh);
  EXPECT_TRUE(record->GetKeptFlag());
  root.DeleteAllRefsFromMe();
  other.DeleteAllRefsFromMe();
}

} // namespace
