// Scene files end to end: save a scene, read it into a fresh scene or merge
// it beside another, through real files in a temporary folder.
#include "SceneFileFixture.h"
#include "anim/MatrixControl.h"
#include "io/FileBytes.h"
#include "io/SceneFileImage.h"
#include "objects/BoxObject.h"
#include "objects/CustAttribContainer.h"
#include "objects/ExtraDataAttrib.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

Matrix3 Translation(float x, float y, float z) {
  Matrix3 tm;
  tm.SetTrans(Point3(x, y, z));
  return tm;
}

BoxObject* BoxOf(INode* node) { return dynamic_cast<BoxObject*>(node->GetObjectRef()); }

} // namespace

class SceneFile : public SceneFileFixture {};

TEST_F(SceneFile, NodesAndSharedObjectsSurviveSaveAndLoad) {
  auto* shared = new BoxObject(Point3(4.0f, 5.0f, 6.0f));
  INode* a = MakeNode(L"A", shared);
  INode* b = MakeNode(L"B", shared, a);
  MakeNode(L"C", new BoxObject(Point3(1.0f, 2.0f, 3.0f)));
  a->SetNodeTM(0, Translation(1, 2, 3));
  b->SetNodeTM(0, Translation(0, 0, 10));

  auto* sharedThing = new TestThing(9);
  auto* first = new TestThing(7, 2);
  first->label = L"first \u2713 \U0001F600";
  first->ReplaceReference(0, sharedThing);
  auto* second = new TestThing(8, 1);
  second->ReplaceReference(0, sharedThing);
  a->ReplaceReference(INode::MTL_REF, first);
  TopLevel(1)->ReplaceReference(INode::MTL_REF, second);

  GetCOREInterface()->SaveToFile(Path("scene.kvs").c_str());
  GetCOREInterface()->ResetScene();
  ASSERT_EQ(TestThing::live, 0);

  GetCOREInterface()->LoadFromFile(Path("scene.kvs").c_str());
  ASSERT_THAT(TopLevelNames(), ElementsAre(L"A", L"C"));
  INode* a2 = TopLevel(0);
  INode* c2 = TopLevel(1);
  ASSERT_EQ(a2->NumberOfChildren(), 1);
  INode* b2 = a2->GetChildNode(0);
  EXPECT_STREQ(b2->GetName(), L"B");
  EXPECT_EQ(b2->GetParentNode(), a2);

  // Sharing survives: one box for A and B, one thing for both makers.
  ASSERT_NE(BoxOf(a2), nullptr);
  EXPECT_EQ(BoxOf(a2), BoxOf(b2));
  EXPECT_EQ(BoxOf(a2)->GetSize(), Point3(4.0f, 5.0f, 6.0f));
  EXPECT_EQ(BoxOf(c2)->GetSize(), Point3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(a2->GetNodeTM(0).GetTrans(), Point3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(b2->GetNodeTM(0).GetTrans(), Point3(0.0f, 0.0f, 10.0f));

  TestThing* first2 = ThingOf(a2);
  TestThing* second2 = ThingOf(c2);
  ASSERT_NE(first2, nullptr);
  ASSERT_NE(second2, nullptr);
  EXPECT_EQ(first2->value, 7);
  EXPECT_EQ(first2->label, L"first \u2713 \U0001F600");
  EXPECT_EQ(first2->NumRefs(), 2);
  EXPECT_EQ(first2->GetReference(1), nullptr);
  auto* shared2 = dynamic_cast<TestThing*>(first2->GetReference(0));
  ASSERT_NE(shared2, nullptr);
  EXPECT_EQ(second2->GetReference(0), shared2);
  EXPECT_EQ(shared2->value, 9);
  // References were restored through the reference system: the target
  // knows its makers, and the post-load callbacks saw them set.
  EXPECT_THAT(shared2->Dependents(), ElementsAre(first2, second2));
  EXPECT_EQ(first2->postLoadRuns, 1);
  EXPECT_TRUE(first2->refsSetAtPostLoad);
  EXPECT_TRUE(second2->refsSetAtPostLoad);
  // Every object reads through one load: the text it handed out stays.
  EXPECT_TRUE(first2->labelTextKeptUntilPostLoad);
  EXPECT_TRUE(second2->labelTextKeptUntilPostLoad);
  EXPECT_EQ(TestThing::live, 3);
}

TEST_F(SceneFile, WeakReferenceIsKeptOnlyWhenItsTargetIsSavedAnyway) {
  auto* savedAnyway = new TestThing(2);
  auto* weakOnly = new TestThing(3);
  auto* persisted = new TestThing(4);
  auto* maker = new TestThing(1, 3);
  maker->weak = {true, true, true};
  maker->persistWeak = {false, false, true};
  maker->ReplaceReference(0, savedAnyway);
  maker->ReplaceReference(1, weakOnly);
  maker->ReplaceReference(2, persisted);
  auto* other = new TestThing(5, 1);
  other->ReplaceReference(0, savedAnyway);
  MakeNode(L"Maker")->ReplaceReference(INode::MTL_REF, maker);
  MakeNode(L"Other")->ReplaceReference(INode::MTL_REF, other);

  GetCOREInterface()->SaveToFile(Path("weak.kvs").c_str());
  const std::vector<BYTE> bytes = ReadBytes(Path("weak.kvs"));
  int things = 0;
  for (const SceneFileObject& obj : SceneFileImage::Parse(bytes, L"weak.kvs").objects)
    things += obj.classId == TEST_THING_CLASS_ID;
  EXPECT_EQ(things, 4) << "the target held only weakly is not written";

  GetCOREInterface()->ResetScene();
  GetCOREInterface()->LoadFromFile(Path("weak.kvs").c_str());
  TestThing* maker2 = ThingOf(TopLevel(0));
  TestThing* other2 = ThingOf(TopLevel(1));
  ASSERT_NE(maker2, nullptr);
  ASSERT_NE(other2, nullptr);
  ASSERT_NE(other2->GetReference(0), nullptr);
  EXPECT_EQ(maker2->GetReference(0), other2->GetReference(0));
  EXPECT_EQ(maker2->GetReference(1), nullptr);
  auto* persisted2 = dynamic_cast<TestThing*>(maker2->GetReference(2));
  ASSERT_NE(persisted2, nullptr);
  EXPECT_EQ(persisted2->value, 4);
}

TEST_F(SceneFile, ObjectOfAnUnregisteredClassIsSkippedWithAWarning) {
  auto* unknown = new UnregisteredThing(5, 1);
  unknown->ReplaceReference(0, new TestThing(6));
  MakeNode(L"Unknown", new BoxObject())->ReplaceReference(INode::MTL_REF, unknown);
  MakeNode(L"Known")->ReplaceReference(INode::MTL_REF, new TestThing(7));
  GetCOREInterface()->SaveToFile(Path("unknown.kvs").c_str());
  for (const bool merge : {false, true}) {
    SCOPED_TRACE(merge ? "merge" : "open");
    GetCOREInterface()->ResetScene();
    GetHostLog().Clear();
    if (merge) {
      GetCOREInterface()->MergeFromFile(Path("unknown.kvs").c_str());
    } else {
      GetCOREInterface()->LoadFromFile(Path("unknown.kvs").c_str());
    }
    ASSERT_THAT(TopLevelNames(), ElementsAre(L"Unknown", L"Known"));
    EXPECT_EQ(TopLevel(0)->GetReference(INode::MTL_REF), nullptr);
    EXPECT_NE(BoxOf(TopLevel(0)), nullptr);
    ASSERT_NE(ThingOf(TopLevel(1)), nullptr);
    EXPECT_EQ(ThingOf(TopLevel(1))->value, 7);
    // What only the skipped object held is gone with it.
    EXPECT_EQ(TestThing::live, 1);

    ASSERT_EQ(GetHostLog().Entries().size(), 1u);
    EXPECT_EQ(GetHostLog().Entries()[0].level, LogLevel::Warning);
    const std::string warning = Narrow(GetHostLog().Entries()[0].text);
    EXPECT_THAT(warning, HasSubstr("\"UnregisteredThing\""));
    EXPECT_THAT(warning, HasSubstr("Class_ID (0x7E570001, 0x2)"));
    EXPECT_THAT(warning, HasSubstr("skipped"));
  }
}

// A custom-attribute container belongs to its owner alone: the container of
// a skipped object goes, while a made owner keeps its own. Whether a file
// made any container is noted as it is read, for the merge and the open.
TEST_F(SceneFile, ContainerOfASkippedObjectGoesWithIt) {
  const auto withContainer = [](TestThing* owner) {
    owner->AllocCustAttribContainer();
    owner->GetCustAttribContainer()->AppendCustAttrib(new ExtraDataAttrib());
    return owner;
  };
  MakeNode(L"Unknown")->ReplaceReference(INode::MTL_REF, withContainer(new UnregisteredThing(5)));
  MakeNode(L"Known")->ReplaceReference(INode::MTL_REF, withContainer(new TestThing(7)));
  GetCOREInterface()->SaveToFile(Path("containers.kvs").c_str());
  const auto containers = [] {
    std::vector<ICustAttribContainer*> found;
    Animatable::EnumerateAll([&](Animatable* anim) {
      if (anim->ClassID() == CUSTATTRIB_CONTAINER_CLASS_ID) found.push_back(static_cast<ICustAttribContainer*>(anim));
      return true;
    });
    return found;
  };
  for (const bool merge : {false, true}) {
    SCOPED_TRACE(merge ? "merge" : "open");
    GetCOREInterface()->ResetScene();
    ASSERT_TRUE(containers().empty());
    if (merge) {
      GetCOREInterface()->MergeFromFile(Path("containers.kvs").c_str());
    } else {
      GetCOREInterface()->LoadFromFile(Path("containers.kvs").c_str());
    }
    ASSERT_THAT(TopLevelNames(), ElementsAre(L"Unknown", L"Known"));
    TestThing* known = ThingOf(TopLevel(1));
    ASSERT_NE(known, nullptr);
    ASSERT_THAT(containers(), ElementsAre(known->GetCustAttribContainer()));
    EXPECT_EQ(known->GetCustAttribContainer()->GetOwner(), known);
  }
}

TEST_F(SceneFile, LoadReplacesTheSceneBetweenPreOpenAndPostOpen) {
  MakeNode(L"New", new BoxObject());
  GetCOREInterface()->SaveToFile(Path("new.kvs").c_str());
  GetCOREInterface()->ResetScene();
  MakeNode(L"Old", new BoxObject());
  broadcasts.clear();

  GetCOREInterface()->LoadFromFile(Path("new.kvs").c_str());
  EXPECT_THAT(TopLevelNames(), ElementsAre(L"New"));
  ASSERT_EQ(broadcasts.size(), 2u);
  EXPECT_EQ(broadcasts[0].code, NOTIFY_FILE_PRE_OPEN);
  EXPECT_EQ(broadcasts[0].fileType, 0);
  EXPECT_THAT(broadcasts[0].names, ElementsAre(L"Old"));
  EXPECT_EQ(broadcasts[1].code, NOTIFY_FILE_POST_OPEN);
  EXPECT_EQ(broadcasts[1].fileType, 0);
  EXPECT_THAT(broadcasts[1].names, ElementsAre(L"New"));
}

// Enough objects that the writer's table of saved objects grows many times
// over: every reference still names its own object, shared ones once.
TEST_F(SceneFile, ALargeSceneKeepsEveryReferenceAndEverySharing) {
  constexpr int kNodes = 600;
  std::vector<BoxObject*> boxes;
  for (int i = 0; i < kNodes / 2; ++i) boxes.push_back(new BoxObject(Point3(float(i), 1.0f, 1.0f)));
  for (int i = 0; i < kNodes; ++i) {
    INode* parent = i % 10 ? TopLevel(i / 10) : nullptr;
    MakeNode(std::to_wstring(i).c_str(), boxes[i / 2], parent);
  }
  GetCOREInterface()->SaveToFile(Path("large.kvs").c_str());
  GetCOREInterface()->ResetScene();

  GetCOREInterface()->LoadFromFile(Path("large.kvs").c_str());
  ASSERT_EQ(GetCOREInterface()->GetRootNode()->NumberOfChildren(), kNodes / 10);
  std::set<BoxObject*> distinct;
  for (int top = 0; top < kNodes / 10; ++top) {
    INode* first = TopLevel(top);
    ASSERT_EQ(first->NumberOfChildren(), 9);
    for (int k = 0; k < 10; ++k) {
      INode* node = k == 0 ? first : first->GetChildNode(k - 1);
      const int i = top * 10 + k;
      EXPECT_EQ(node->GetName(), std::to_wstring(i));
      ASSERT_NE(BoxOf(node), nullptr);
      EXPECT_EQ(BoxOf(node)->GetSize().x, float(i / 2)) << "node " << i;
      if (k % 2) {
        EXPECT_EQ(BoxOf(node), BoxOf(k == 1 ? first : first->GetChildNode(k - 2))) << "node " << i;
      }
      distinct.insert(BoxOf(node));
    }
  }
  EXPECT_EQ(distinct.size(), std::size_t{kNodes / 2});
}

TEST_F(SceneFile, MergeAddsFreshCopiesOfTheFileNodesBesideTheScene) {
  INode* a = MakeNode(L"A", new BoxObject(Point3(2.0f, 2.0f, 2.0f)));
  MakeNode(L"B", new BoxObject(), a);
  MakeNode(L"Local", new BoxObject(Point3(3.0f, 3.0f, 3.0f)));
  GetCOREInterface()->SaveToFile(Path("merge.kvs").c_str());
  GetCOREInterface()->ResetScene();
  INode* local = MakeNode(L"Local", new BoxObject(Point3(9.0f, 9.0f, 9.0f)));
  broadcasts.clear();

  GetCOREInterface()->MergeFromFile(Path("merge.kvs").c_str());
  GetCOREInterface()->MergeFromFile(Path("merge.kvs").c_str());

  ASSERT_THAT(TopLevelNames(), ElementsAre(L"Local", L"A", L"Local", L"A", L"Local"));
  EXPECT_EQ(TopLevel(0), local);
  EXPECT_EQ(BoxOf(local)->GetSize(), Point3(9.0f, 9.0f, 9.0f));
  EXPECT_EQ(BoxOf(TopLevel(2))->GetSize(), Point3(3.0f, 3.0f, 3.0f)) << "a merged node keeps its name and its own object";
  EXPECT_NE(BoxOf(TopLevel(1)), BoxOf(TopLevel(3))) << "each merge makes its own objects";
  ASSERT_EQ(TopLevel(3)->NumberOfChildren(), 1);
  EXPECT_STREQ(TopLevel(3)->GetChildNode(0)->GetName(), L"B");

  std::vector<int> codes;
  for (const Broadcast& b : broadcasts) codes.push_back(b.code);
  EXPECT_THAT(std::vector<int>(codes.begin(), codes.begin() + 6),
              ElementsAre(NOTIFY_FILE_PRE_OPEN, NOTIFY_SCENE_ADDED_NODE, NOTIFY_SCENE_ADDED_NODE,
                          NOTIFY_SCENE_ADDED_NODE, NOTIFY_FILE_POST_OPEN, NOTIFY_FILE_POST_MERGE));
  EXPECT_EQ(broadcasts[0].fileType, 1);
  EXPECT_EQ(broadcasts[4].fileType, 1);
  EXPECT_EQ(broadcasts[1].node, TopLevel(1));
  EXPECT_EQ(broadcasts[2].node, TopLevel(1)->GetChildNode(0));
  EXPECT_EQ(broadcasts[3].node, TopLevel(2));
}

// A node of a class nobody registered is left out, and its children go to
// its nearest kept ancestor: A > B > {C > D, E} with B and C unknown reads as
// A > {D, E}.
TEST_F(SceneFile, ChildrenOfALeftOutNodeGoToItsNearestKeptAncestor) {
  INode* a = MakeNode(L"A");
  INode* b = MakeNode(L"B", nullptr, a);
  INode* c = MakeNode(L"C", nullptr, b);
  MakeNode(L"D", nullptr, c);
  MakeNode(L"E", nullptr, b);
  GetCOREInterface()->SaveToFile(Path("chain.kvs").c_str());
  GetCOREInterface()->ResetScene();

  std::vector<BYTE> bytes = ReadBytes(Path("chain.kvs"));
  const SceneFileImage image = SceneFileImage::Parse(bytes, L"chain.kvs");
  auto childrenOf = [&](int parent) {
    std::vector<int> children;
    for (const SceneFileNode& node : image.nodes)
      if (node.parent == parent) children.push_back(node.object);
    return children;
  };
  const int fileB = childrenOf(childrenOf(-1).at(0)).at(0);
  const int fileC = childrenOf(fileB).at(0);
  ASSERT_EQ(childrenOf(fileC).size(), 1u) << "C, the child of B that has a child";
  for (int object : {fileB, fileC}) {
    // The object's class ids as its class chunk holds them: the class part A
    // becomes one nobody registered.
    const SceneFileObject& entry = image.objects[static_cast<std::size_t>(object)];
    const ULONG ids[3] = {entry.superClassId, entry.classId.PartA(), entry.classId.PartB()};
    const auto* idBytes = reinterpret_cast<const BYTE*>(ids);
    const auto at = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(entry.offset), bytes.end(), idBytes,
                                idBytes + sizeof ids);
    ASSERT_NE(at, bytes.end());
    const ULONG unknown = 0x7E57DEAD;
    std::memcpy(&*at + 4, &unknown, 4);
  }
  WriteBytes(Path("chain.kvs"), bytes);

  GetCOREInterface()->MergeFromFile(Path("chain.kvs").c_str());
  ASSERT_THAT(TopLevelNames(), ElementsAre(L"A"));
  std::vector<std::wstring> children;
  for (int i = 0; i < TopLevel(0)->NumberOfChildren(); ++i) children.push_back(TopLevel(0)->GetChildNode(i)->GetName());
  std::sort(children.begin(), children.end());
  EXPECT_THAT(children, ElementsAre(L"D", L"E"));
  EXPECT_EQ(TopLevel(0)->GetChildNode(0)->NumberOfChildren(), 0);
  EXPECT_EQ(TopLevel(0)->GetChildNode(1)->NumberOfChildren(), 0);
  ASSERT_EQ(GetHostLog().Entries().size(), 2u);
  EXPECT_THAT(Narrow(GetHostLog().Entries()[0].text), HasSubstr("skipped: no such class is registered"));
}

TEST_F(SceneFile, FailedSaveLeavesThePreviousFileInPlace) {
  MakeNode(L"Good", new BoxObject());
  GetCOREInterface()->SaveToFile(Path("kept.kvs").c_str());
  const std::vector<BYTE> before = ReadBytes(Path("kept.kvs"));
  ASSERT_GT(before.size(), 12u);

  auto* faulty = new TestThing(1);
  faulty->writeOutsideChunk = true;
  MakeNode(L"Faulty")->ReplaceReference(INode::MTL_REF, faulty);
  broadcasts.clear();
  try {
    GetCOREInterface()->SaveToFile(Path("kept.kvs").c_str());
    FAIL() << "the save of a faulty object succeeded";
  } catch (const MAXException& e) {
    EXPECT_THAT(Narrow(e.ErrorMessage()), HasSubstr("kept.kvs"));
    EXPECT_THAT(Narrow(e.ErrorMessage()), HasSubstr("(class \"TestThing\") failed to save: data written outside of any chunk"));
  }
  EXPECT_EQ(ReadBytes(Path("kept.kvs")), before);
  ASSERT_EQ(broadcasts.size(), 2u);
  EXPECT_EQ(broadcasts[1].code, NOTIFY_FILE_POST_SAVE) << "the post-save comes after a failed save too";

  faulty->writeOutsideChunk = false;
  try {
    GetCOREInterface()->SaveToFile(Path("no/such/folder/x.kvs").c_str());
    FAIL() << "a save into a missing folder succeeded";
  } catch (const MAXException& e) {
    EXPECT_THAT(Narrow(e.ErrorMessage()), HasSubstr("Cannot write scene file"));
    EXPECT_THAT(Narrow(e.ErrorMessage()), HasSubstr("no/such/folder/x.kvs"));
  }
  // Nothing but the one saved file is left in the folder.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(Path(""))))
    ++files;
  EXPECT_EQ(files, 1);
}

TEST_F(SceneFile, AFileOfManyMegabytesRoundTripsAndALateFailureLeavesNoTrace) {
  // Far more than the writer holds in memory at once: the file goes to disk
  // as it is made, the lengths of chunks already on disk patched there.
  const std::wstring longName(200, L'n');
  constexpr int kNodes = 1500;
  INode* parent = nullptr;
  for (int i = 0; i < kNodes; ++i) {
    INode* node = MakeNode((longName + std::to_wstring(i)).c_str(), new BoxObject(Point3(1.0f, 2.0f, float(i))), parent);
    if (i % 10 == 0) parent = node;
  }
  GetCOREInterface()->SaveToFile(Path("big.kvs").c_str());
  const std::vector<BYTE> saved = ReadBytes(Path("big.kvs"));
  ASSERT_GT(saved.size(), std::size_t{2} << 20);
  const std::vector<std::wstring> names = TopLevelNames();

  GetCOREInterface()->ResetScene();
  GetCOREInterface()->LoadFromFile(Path("big.kvs").c_str());
  EXPECT_EQ(TopLevelNames(), names);
  int count = 0;
  GetCOREInterface()->EnumerateNodes([&](INode*) { return ++count, true; });
  EXPECT_EQ(count, kNodes);
  GetCOREInterface()->SaveToFile(Path("again.kvs").c_str());
  EXPECT_EQ(ReadBytes(Path("again.kvs")), saved) << "the loaded scene saves to the same bytes";

  // An object that fails near the end, long after the first bytes went to
  // disk: the file from before stays and nothing else is left behind.
  auto* faulty = new TestThing(1);
  faulty->writeOutsideChunk = true;
  MakeNode(L"Faulty")->ReplaceReference(INode::MTL_REF, faulty);
  EXPECT_THROW(GetCOREInterface()->SaveToFile(Path("big.kvs").c_str()), MAXException);
  EXPECT_EQ(ReadBytes(Path("big.kvs")), saved);
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(Path(""))))
    files.push_back(entry.path().filename());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::filesystem::path>{"again.kvs", "big.kvs"}));
}

// The merge check keeps what it parsed for the merge that usually follows
// it; the merge must still read the file as it is by then: rewritten since
// the check (to bytes of the same length, or broken), gone, or another file
// than the one checked. Both forms of the merge.
TEST_F(SceneFile, AMergeAfterTheCheckReadsTheFileAsItIsThen) {
  MakeNode(L"Old", new BoxObject());
  GetCOREInterface()->SaveToFile(Path("a.kvs").c_str());
  GetCOREInterface()->ResetScene();
  MakeNode(L"New", new BoxObject());
  GetCOREInterface()->SaveToFile(Path("b.kvs").c_str());
  const std::vector<BYTE> old = ReadBytes(Path("a.kvs"));
  const std::vector<BYTE> fresh = ReadBytes(Path("b.kvs"));
  ASSERT_EQ(old.size(), fresh.size()) << "only the bytes tell the files apart";
  ASSERT_NE(old, fresh);
  const std::wstring a = Path("a.kvs");
  const std::wstring b = Path("b.kvs");

  struct Case {
    const char* what;
    std::function<void()> between; // after the check of a, before the merge
    const std::wstring& merged;
    std::vector<std::wstring> names; // empty: the merge refuses
  };
  const Case cases[] = {
      {"unchanged", [] {}, a, {L"Old"}},
      {"rewritten to the same length", [&] { WriteBytes(a, fresh); }, a, {L"New"}},
      {"rewritten cut short",
       [&] { WriteBytes(a, std::vector<BYTE>(old.begin(), old.end() - 7)); }, a, {}},
      {"removed", [&] { std::filesystem::remove(std::filesystem::path(a)); }, a, {}},
      {"another file merged", [] {}, b, {L"New"}},
      {"merged once, then rewritten",
       [&] {
         GetCOREInterface()->MergeFromFile(a.c_str());
         WriteBytes(a, fresh);
       },
       a, {L"Old", L"New"}},
  };
  for (const bool command : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (command ? ", merge command" : ", first form"));
      WriteBytes(a, old);
      GetCOREInterface()->ResetScene();
      ASSERT_TRUE(GetCOREInterface()->CanMergeFile(a.c_str()));
      c.between();
      bool merged = true;
      if (command) {
        merged = GetCOREInterface()->MergeFromFile(c.merged.c_str(), TRUE, FALSE, FALSE, MERGE_DUPS_KEEP_NAMES, nullptr,
                                                   MERGE_MTLS_RENAME_INTO_LIBRARY, 0, FALSE, nullptr, 0);
      } else {
        try {
          GetCOREInterface()->MergeFromFile(c.merged.c_str());
        } catch (const MAXException&) {
          merged = false;
        }
      }
      EXPECT_EQ(merged, !c.names.empty());
      EXPECT_EQ(TopLevelNames(), c.names);
    }
  }
}

// What the check read is compared with the file piece by piece as the file
// is read again: a byte changed anywhere tells, at the start or end of a
// piece as well as inside one, and so does a file of another length.
TEST_F(SceneFile, AFileHoldsTheBytesReadOnlyWhileEveryByteIsTheSame) {
  std::vector<BYTE> bytes(1'000'003);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<BYTE>(i * 7 + i / 251);
  const std::wstring path = Path("pieces.bin");
  WriteBytes(path, bytes);
  EXPECT_TRUE(FileHoldsBytes(path, bytes));
  for (const std::size_t at : {0u, 65'535u, 65'536u, 262'143u, 262'144u, 524'288u, 786'431u, 1'000'002u}) {
    std::vector<BYTE> changed = bytes;
    changed[at] ^= 0x40;
    WriteBytes(path, changed);
    EXPECT_FALSE(FileHoldsBytes(path, bytes)) << "byte " << at << " changed";
  }
  std::vector<BYTE> shorter(bytes.begin(), bytes.end() - 1), longer = bytes;
  longer.push_back(0);
  for (const std::vector<BYTE>* other : {&shorter, &longer}) {
    WriteBytes(path, *other);
    EXPECT_FALSE(FileHoldsBytes(path, bytes)) << "a file of " << other->size() << " bytes";
  }
  std::filesystem::remove(std::filesystem::path(path));
  EXPECT_FALSE(FileHoldsBytes(path, bytes)) << "the file is gone";
}

// Reads reuse the block a dropped read left: each read still gives exactly
// its own file's bytes, whether the kept block is larger, far larger or too
// small, and a read still held keeps its bytes while others are made and
// dropped.
TEST_F(SceneFile, EachReadGivesItsOwnFileWhateverBlockItReuses) {
  const auto fileOf = [&](std::size_t size, int seed) {
    std::vector<BYTE> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<BYTE>(i * 13 + seed);
    const std::wstring path = Path("f" + std::to_string(size) + "_" + std::to_string(seed) + ".bin");
    WriteBytes(path, bytes);
    return std::make_pair(path, bytes);
  };
  const auto equal = [](const FileContents& read, const std::vector<BYTE>& bytes) {
    return read.size() == bytes.size() && std::equal(read.begin(), read.end(), bytes.begin());
  };
  const auto held = fileOf(300'000, 1);
  FileContents kept = ReadFileBytes(held.first);
  // Larger, a little smaller, far smaller, larger again, empty, the same.
  for (const std::size_t size : {400'000u, 350'000u, 1'000u, 500'000u, 0u, 500'000u}) {
    const auto file = fileOf(size, static_cast<int>(size % 7) + 2);
    FileContents read = ReadFileBytes(file.first);
    EXPECT_TRUE(equal(read, file.second)) << "a file of " << size << " bytes";
    EXPECT_TRUE(equal(kept, held.second)) << "after reading a file of " << size << " bytes";
  }
  kept = ReadFileBytes(fileOf(200'000, 3).first);
  kept = ReadFileBytes(held.first);
  EXPECT_TRUE(equal(kept, held.second)) << "read again into a held read";
}
