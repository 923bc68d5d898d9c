// Broken scene files: every one is refused with what is wrong and where, the
// scene stays exactly as it was, and nothing crashes (run under ASan/UBSan).
#include "SceneFileFixture.h"
#include "io/ChunkWriter.h"
#include "io/SceneFileFormat.h"
#include "io/SceneFileImage.h"
#include "objects/BoxObject.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <random>

using ::testing::HasSubstr;
using namespace SceneFileFormat;

namespace {

// A file of this host's format whose chunks body writes.
std::vector<BYTE> Craft(const std::function<void(ChunkWriter&)>& body, ULONG version = kVersion) {
  // The chunks go behind a preamble of the magic and the version, the version lowest byte first,
  // so version 1 is written as 01 00 00 00. Passing another version gives a file whose chunks are
  // well formed but whose preamble should be refused.
  ChunkWriter w;
  body(w);
  std::vector<BYTE> bytes(std::begin(kMagic), std::end(kMagic));
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<BYTE>(version >> (8 * i)));
  bytes.insert(bytes.end(), w.Bytes().begin(), w.Bytes().end());
  return bytes;
}

// One object-table entry of class cid named name; data writes the object's
// own chunks.
void CraftObject(ChunkWriter& w, Class_ID cid, SClass_ID sid, const std::vector<LONG>& refs,
                 const std::function<void(ChunkWriter&)>& data = {}, const wchar_t* name = L"Crafted") {
  // The entry's chunks go out as class, data, references. The three are always present, which
  // keeps a crafted entry well framed: a test that wants one missing, repeated or in another order
  // has to write the entry itself.
  w.BeginChunk(kObject);
  w.BeginChunk(kObjectClass);
  w.PutU32(sid);
  w.PutU32(cid.PartA());
  w.PutU32(cid.PartB());
  w.PutWString(name);
  w.EndChunk();
  w.BeginChunk(kObjectData);
  // Calling an empty std::function throws, so a caller that passes no data gets an empty data
  // chunk instead.
  if (data) data(w);
  w.EndChunk();
  w.BeginChunk(kObjectRefs);
  // The count comes first, then that many signed indices into the object table, with -1 for an
  // empty slot. Nothing is checked here, so a test can ask for an index past the table.
  w.PutU32(static_cast<ULONG>(refs.size()));
  for (LONG r : refs) w.PutI32(r);
  w.EndChunk();
  w.EndChunk();
}

// Writes a count and then an object index and a parent for each node, with -1 as the parent of a
// top-level node. A parent has to be listed before its children; the order of the pairs is kept as
// given so that a test can break this rule. An empty list still writes the chunk, with count 0,
// because a file without a node tree is refused.
void CraftNodeTree(ChunkWriter& w, const std::vector<std::pair<LONG, LONG>>& nodes) {
  w.BeginChunk(kNodeTree);
  w.PutU32(static_cast<ULONG>(nodes.size()));
  for (auto [object, parent] : nodes) {
    w.PutI32(object);
    w.PutI32(parent);
  }
  w.EndChunk();
}

} // namespace

// A test that calls ExpectRefused must call SaveSampleThenBuildKeptScene first, since that call
// fills the snapshot each failed read is compared with. SceneFileImage::Parse and plain merges
// need no such preparation.
class SceneFileErrors : public SceneFileFixture {
protected:
  // A small scene with nodes, shared objects and references, saved; then the
  // scene the failed reads must leave alone.
  std::vector<BYTE> SaveSampleThenBuildKeptScene() {
    // One box is the object of both A and B, and one TestThing references another, so the sample
    // holds a shared object, a parent link, a material and a nested reference for the damage to
    // hit.
    auto* box = new BoxObject(Point3(1.0f, 2.0f, 3.0f));
    INode* a = MakeNode(L"A", box);
    MakeNode(L"B", box, a);
    auto* thing = new TestThing(3, 2);
    thing->label = L"label";
    thing->ReplaceReference(0, new TestThing(4));
    a->ReplaceReference(INode::MTL_REF, thing);
    GetCOREInterface()->SaveToFile(Path("good.kvs").c_str());
    std::vector<BYTE> bytes = ReadBytes(Path("good.kvs"));
    // The reset has to come after the bytes are read back and before the kept scene is built. It
    // also frees the sample's two TestThings, leaving the one made for KeepChild as the only live
    // one, a count BrokenFilesSayWhatAndWhere relies on.
    GetCOREInterface()->ResetScene();
    INode* keep = MakeNode(L"Keep", new BoxObject());
    MakeNode(L"KeepChild", nullptr, keep)->ReplaceReference(INode::MTL_REF, new TestThing(1));
    kept_ = Snapshot();
    // Saving, resetting and building may broadcast too; clearing here leaves only what the failed
    // reads send.
    broadcasts.clear();
    return bytes;
  }

  // Loading and merging bytes both fail with a message holding each of
  // expected, and leave the scene as it was. Answers the load's message.
  std::string ExpectRefused(const std::vector<BYTE>& bytes, const std::vector<std::string>& expected) {
    WriteBytes(Path("bad.kvs"), bytes);
    std::string message;
    // Load runs first and merge second on the same file, and both messages are checked for the
    // same texts. Only the load's message is returned.
    for (bool merge : {false, true}) {
      try {
        if (merge) GetCOREInterface()->MergeFromFile(Path("bad.kvs").c_str());
        else GetCOREInterface()->LoadFromFile(Path("bad.kvs").c_str());
        ADD_FAILURE() << (merge ? "merge" : "load") << " of a broken file succeeded";
      } catch (const MAXException& e) {
        if (!merge) message = Narrow(e.ErrorMessage());
        EXPECT_THAT(Narrow(e.ErrorMessage()), HasSubstr("Cannot read scene file"));
        EXPECT_THAT(Narrow(e.ErrorMessage()), HasSubstr("bad.kvs"));
        for (const std::string& s : expected) EXPECT_THAT(Narrow(e.ErrorMessage()), HasSubstr(s));
      }
      // Compared after each of the two reads, so a change made by the load is reported even if the
      // merge also fails to leave the scene alone.
      EXPECT_EQ(Snapshot(), kept_) << "the scene changed";
    }
    // Every pre-open is closed by a post-open.
    int open = 0;
    // Counts over the broadcasts of both reads and whatever was sent since the list was last
    // cleared. A read refused before its pre-open adds nothing, so zero holds for early and late
    // refusals alike.
    for (const Broadcast& b : broadcasts) {
      if (b.code == NOTIFY_FILE_PRE_OPEN) ++open;
      if (b.code == NOTIFY_FILE_POST_OPEN) --open;
    }
    EXPECT_EQ(open, 0);
    return message;
  }

  std::vector<std::wstring> kept_;
};

TEST_F(SceneFileErrors, EveryTruncationIsRefused) {
  const std::vector<BYTE> good = SaveSampleThenBuildKeptScene();
  // Runs from the empty file to one byte short of the whole; the full length is left out because
  // that file is good. No text is expected beyond the common ones, as the cut may fall in the
  // preamble, a header, a payload or between two chunks.
  for (std::size_t n = 0; n < good.size(); ++n) {
    SCOPED_TRACE("truncated to " + std::to_string(n) + " bytes");
    ExpectRefused(std::vector<BYTE>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)), {});
  }
  // ExpectRefused does not clear the list, so this one check covers the load and the merge of each
  // length tried.
  EXPECT_TRUE(broadcasts.empty()) << "a truncated file is refused before the scene hears of it";
}

TEST_F(SceneFileErrors, BrokenFilesSayWhatAndWhere) {
  const std::vector<BYTE> good = SaveSampleThenBuildKeptScene();
  const auto thing = [](ChunkWriter& w) { CraftObject(w, TEST_THING_CLASS_ID, REF_TARGET_CLASS_ID, {}); };
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    std::vector<std::string> expected;
    bool opens; // refused only after the pre-open went out
  };
  std::vector<BYTE> wrongMagic = good;
  wrongMagic[0] = 'X';
  std::vector<BYTE> newer = good;
  // Byte 8 is the low byte of the version, right after the 8 bytes of magic, so version 1 becomes
  // 2.
  newer[8] = 2;
  std::vector<BYTE> longTable = good;
  // A chunk header is a 2-byte id and a 4-byte length. The table's header starts at offset 12, so
  // offset 16 is the third length byte and adding 1 there makes the length 65,536 larger.
  longTable[kPreambleSize + 4] += 1; // the object table's length now runs past the file
  std::vector<BYTE> trailing = good;
  // One byte cannot hold a 6-byte header, so the error is placed at the old end of the file.
  trailing.push_back(0x20);

  // An object's own chunk whose sub-chunk runs past its end.
  std::vector<BYTE> innerTooLong = Craft([](ChunkWriter& w) {
    w.BeginChunk(kObjectTable);
    CraftObject(w, TEST_THING_CLASS_ID, REF_TARGET_CLASS_ID, {}, [](ChunkWriter& d) {
      d.BeginChunk(0x0776);
      d.BeginChunk(0x0777);
      d.PutU32(1);
      d.EndChunk();
      d.EndChunk();
    });
    w.EndChunk();
    CraftNodeTree(w, {});
  });
  // This is the header of chunk 0x0777 as written, low bytes first: the id, then length 4.
  // ChunkWriter computes lengths itself, so a wrong one has to be patched into the finished bytes.
  const BYTE inner[] = {0x77, 0x07, 0x04, 0x00, 0x00, 0x00};
  auto at = std::search(innerTooLong.begin(), innerTooLong.end(), std::begin(inner), std::end(inner));
  ASSERT_NE(at, innerTooLong.end());
  // Changes the length from 4 to 0x40, or 64, while chunk 0x0776 has only 4 bytes left after the
  // inner header. The outer lengths stay right, so the error must be found at this depth.
  at[2] = 0x40;

  // Chunks nested far deeper than any stack would allow to recurse, the
  // innermost one broken.
  constexpr int kDepth = 200000;
  std::vector<BYTE> deep = Craft([](ChunkWriter& w) {
    w.BeginChunk(kObjectTable);
    CraftObject(w, TEST_THING_CLASS_ID, REF_TARGET_CLASS_ID, {}, [](ChunkWriter& d) {
      // Begins and ends must balance. At 6 bytes a header, the nesting alone takes 1,200,000
      // bytes.
      for (int i = 0; i < kDepth; ++i) d.BeginChunk(0x0D00);
      d.BeginChunk(0x0D01);
      d.PutU32(1);
      d.EndChunk();
      for (int i = 0; i < kDepth; ++i) d.EndChunk();
    });
    w.EndChunk();
    CraftNodeTree(w, {});
  });
  const BYTE innermost[] = {0x01, 0x0D, 0x04, 0x00, 0x00, 0x00};
  auto deepAt = std::search(deep.begin(), deep.end(), std::begin(innermost), std::end(innermost));
  ASSERT_NE(deepAt, deep.end());
  // The innermost chunk now claims 8 bytes where 4 are left.
  deepAt[2] = 0x08;

  // Errors in the framing or in the indices are found before the pre-open; those that need the
  // objects made, or their classes known, come after it. In the deep case the path is 200,000
  // chunks plus the 3 around them, of which 16 are printed, so the message must say "(199987
  // more)".
  const Case cases[] = {
      {"empty file", {}, {"not a scene file of this host"}, false},
      {"wrong magic", wrongMagic, {"not a scene file of this host"}, false},
      {"newer version", newer, {"format version 2 is newer than this host reads (up to 1)"}, false},
      {"version 0", Craft([](ChunkWriter&) {}, 0), {"format version 0"}, false},
      {"corrupt length", longTable, {"chunk 0x0010 says it holds", "the stream has only", "offset 12"}, false},
      {"trailing byte", trailing, {"truncated chunk header", "offset " + std::to_string(good.size())}, false},
      {"no object table", Craft([](ChunkWriter& w) { CraftNodeTree(w, {}); }), {"node tree comes before the object table"}, false},
      {"no node tree", Craft([&](ChunkWriter& w) { w.BeginChunk(kObjectTable); thing(w); w.EndChunk(); }), {"no node tree"}, false},
      {"reference out of range",
       Craft([](ChunkWriter& w) {
         w.BeginChunk(kObjectTable);
         CraftObject(w, TEST_THING_CLASS_ID, REF_TARGET_CLASS_ID, {5});
         w.EndChunk();
         CraftNodeTree(w, {});
       }),
       {"references object 5, but the table holds 1 objects"}, false},
      {"parent after child",
       Craft([](ChunkWriter& w) {
         w.BeginChunk(kObjectTable);
         CraftObject(w, NODE_CLASS_ID, BASENODE_CLASS_ID, {});
         CraftObject(w, NODE_CLASS_ID, BASENODE_CLASS_ID, {});
         w.EndChunk();
         CraftNodeTree(w, {{0, 1}, {1, -1}});
       }),
       {"node 0 has parent 1, which is not a node listed before it"}, false},
      {"object without class",
       Craft([](ChunkWriter& w) {
         w.BeginChunk(kObjectTable);
         w.BeginChunk(kObject);
         w.BeginChunk(kObjectRefs);
         w.PutU32(0);
         w.EndChunk();
         w.EndChunk();
         w.EndChunk();
         CraftNodeTree(w, {});
       }),
       {"an object without its class, in chunk 0x0010 > 0x0011"}, false},
      {"broken chunk inside object data", innerTooLong,
       {"chunk 0x0777 says it holds 64 bytes, but its parent chunk has only 4", "in chunk 0x0010 > 0x0011 > 0x0002 > 0x0776"},
       false},
      {"deep nesting", deep,
       {"chunk 0x0D01 says it holds 8 bytes, but its parent chunk has only 4",
        "in chunk 0x0010 > 0x0011 > 0x0002 > 0x0D00", "0x0D00 > (" + std::to_string(kDepth + 3 - 16) + " more) > 0x0D00"},
       false},
      {"object data too short",
       Craft([](ChunkWriter& w) {
         w.BeginChunk(kObjectTable);
         CraftObject(w, TEST_THING_CLASS_ID, REF_TARGET_CLASS_ID, {}, [](ChunkWriter& d) {
           d.BeginChunk(0x10);
           d.BeginChunk(0x11);
           // The chunks themselves are framed correctly, so the file opens and the error comes
           // only when the object reads its value.
           d.PutU16(7); // the value wants 4 bytes
           d.EndChunk();
           d.EndChunk();
         });
         w.EndChunk();
         CraftNodeTree(w, {});
       }),
       {"object 0 of class \"Crafted\"", "failed to load: short read: 4 bytes wanted, 2 left in the chunk",
        "in chunk 0x0010 > 0x0011"},
       true},
      {"node tree names a non-node",
       Craft([&](ChunkWriter& w) {
         w.BeginChunk(kObjectTable);
         thing(w);
         w.EndChunk();
         CraftNodeTree(w, {{0, -1}});
       }),
       {"object 0 in the node tree is of class \"Crafted\"", "not a node"}, true},
      {"node missing from the tree",
       Craft([](ChunkWriter& w) {
         w.BeginChunk(kObjectTable);
         CraftObject(w, NODE_CLASS_ID, BASENODE_CLASS_ID, {});
         w.EndChunk();
         CraftNodeTree(w, {});
       }),
       {"node object 0 is missing from the node tree"}, true},
      {"node missing between nodes of the tree",
       Craft([](ChunkWriter& w) {
         w.BeginChunk(kObjectTable);
         for (int i = 0; i < 3; ++i) CraftObject(w, NODE_CLASS_ID, BASENODE_CLASS_ID, {});
         w.EndChunk();
         // Objects 0 and 2 are listed and 1 is not, so comparing only the ends of the table and
         // the tree would miss the gap.
         CraftNodeTree(w, {{0, -1}, {2, 0}});
       }),
       {"node object 1 is missing from the node tree"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so that the pre-open looked for below belongs to this case alone.
    broadcasts.clear();
    ExpectRefused(c.bytes, c.expected);
    bool opened = false;
    for (const Broadcast& b : broadcasts) opened |= b.code == NOTIFY_FILE_PRE_OPEN;
    EXPECT_EQ(opened, c.opens);
  }
  // The one left is KeepChild's material. A higher count means a refused file leaked its objects,
  // a lower one that the kept scene lost its own.
  EXPECT_EQ(TestThing::live, 1) << "objects made before the error were freed";
}

TEST_F(SceneFileErrors, MissingFileNamesThePath) {
  try {
    GetCOREInterface()->LoadFromFile(Path("absent.kvs").c_str());
    FAIL() << "a missing file loaded";
  } catch (const MAXException& e) {
    EXPECT_THAT(Narrow(e.ErrorMessage()), HasSubstr("Cannot open scene file"));
    EXPECT_THAT(Narrow(e.ErrorMessage()), HasSubstr("absent.kvs"));
  }
}

// The reader knows a class name met before by its bytes, guessed from the
// class id: objects of one class id under names that differ (one the start
// of another, longer, shorter) are each named by their own.
// An entry the writer never makes but the reader takes as it always did: a
// chunk met twice counts as its last, a chunk it does not know is skipped.
TEST_F(SceneFileErrors, AnEntryWithARepeatedChunkReadsAsItsLast) {
  const std::vector<BYTE> bytes = Craft([](ChunkWriter& w) {
    w.BeginChunk(kObjectTable);
    CraftObject(w, TEST_THING_CLASS_ID, REF_TARGET_CLASS_ID, {});
    w.BeginChunk(kObject);
    // Both class chunks are complete and differ only in part B, so the id read back shows which
    // one counted: the last, with 2.
    for (ULONG partB : {1u, 2u}) {
      w.BeginChunk(kObjectClass);
      w.PutU32(REF_TARGET_CLASS_ID);
      w.PutU32(0xC1A55);
      w.PutU32(partB);
      w.PutWString(L"Twice");
      w.EndChunk();
    }
    w.BeginChunk(0x0777);
    w.PutU32(7);
    w.EndChunk();
    // The lists hold -1 and then 0. The result must be {0}; {-1, 0} would mean that the second
    // chunk was added to the first instead of replacing it.
    for (LONG ref : {-1, 0}) {
      w.BeginChunk(kObjectRefs);
      w.PutU32(1);
      w.PutI32(ref);
      w.EndChunk();
    }
    w.EndChunk();
    w.EndChunk();
    CraftNodeTree(w, {});
  });
  const SceneFileImage image = SceneFileImage::Parse(bytes, L"twice.kvs");
  ASSERT_EQ(image.objects.size(), 2u);
  const SceneFileObject& twice = image.objects[1];
  EXPECT_EQ(twice.classId, Class_ID(0xC1A55, 2));
  EXPECT_EQ(image.classNames[twice.className], L"Twice");
  const std::span<const int> refs = image.Refs(twice);
  EXPECT_EQ(std::vector<int>(refs.begin(), refs.end()), std::vector<int>{0});
}

// The writer's order (class, data, references, custom attributes) is read
// straight through; any other order is read chunk by chunk, to the same.
TEST_F(SceneFileErrors, AnEntryInAnotherOrderReadsAsInTheWritersOrder) {
  const auto entry = [](ChunkWriter& w, bool writersOrder) {
    const std::function<void(ChunkWriter&)> chunks[] = {
        [](ChunkWriter& c) {
          c.BeginChunk(kObjectClass);
          c.PutU32(REF_TARGET_CLASS_ID);
          c.PutU32(TEST_THING_CLASS_ID.PartA());
          c.PutU32(TEST_THING_CLASS_ID.PartB());
          c.PutWString(L"Ordered");
          c.EndChunk();
        },
        [](ChunkWriter& c) {
          c.BeginChunk(kObjectData);
          c.BeginChunk(0x0100);
          c.PutU32(7);
          c.EndChunk();
          c.EndChunk();
        },
        [](ChunkWriter& c) {
          c.BeginChunk(kObjectRefs);
          c.PutU32(2);
          c.PutI32(-1);
          c.PutI32(0);
          c.EndChunk();
        },
        [](ChunkWriter& c) {
          c.BeginChunk(kObjectCustAttribs);
          c.PutI32(0);
          c.EndChunk();
        },
    };
    w.BeginChunk(kObject);
    // The same four chunks are written forwards or backwards, so the two entries differ in order
    // only and can be held to the same expectations below.
    for (int k : writersOrder ? std::vector<int>{0, 1, 2, 3} : std::vector<int>{3, 2, 1, 0}) chunks[k](w);
    w.EndChunk();
  };
  const std::vector<BYTE> bytes = Craft([&](ChunkWriter& w) {
    w.BeginChunk(kObjectTable);
    // Its class name met before, as in a written file.
    CraftObject(w, TEST_THING_CLASS_ID, REF_TARGET_CLASS_ID, {}, {}, L"Ordered");
    entry(w, true);
    entry(w, false);
    w.EndChunk();
    CraftNodeTree(w, {});
  });
  const SceneFileImage image = SceneFileImage::Parse(bytes, L"order.kvs");
  ASSERT_EQ(image.objects.size(), 3u);
  for (const SceneFileObject& obj : {image.objects[1], image.objects[2]}) {
    SCOPED_TRACE(obj.offset);
    EXPECT_EQ(obj.superClassId, REF_TARGET_CLASS_ID);
    EXPECT_EQ(obj.classId, TEST_THING_CLASS_ID);
    EXPECT_EQ(image.classNames[obj.className], L"Ordered");
    // The data is one sub-chunk: 6 bytes of header and a 4-byte value. The two bytes checked next
    // are its id 0x0100, low byte first, which shows that the offset points at the header and not
    // past it.
    EXPECT_EQ(obj.dataLength, 10u);
    EXPECT_EQ(bytes[obj.dataOffset], 0x00);
    EXPECT_EQ(bytes[obj.dataOffset + 1], 0x01);
    const std::span<const int> refs = image.Refs(obj);
    EXPECT_EQ(std::vector<int>(refs.begin(), refs.end()), (std::vector<int>{-1, 0}));
    EXPECT_EQ(obj.custAttribs, 0);
  }
  // The first object has no custom attributes chunk, and -1 tells that apart from index 0, which
  // the other two hold.
  EXPECT_EQ(image.objects[0].custAttribs, -1);
}

TEST_F(SceneFileErrors, ObjectsOfOneClassIdAreNamedByTheirOwnClassNames) {
  const Class_ID unknown(0xBADC1A5, 0x7);
  const wchar_t* names[] = {L"Crafted", L"CraftedToo", L"Crafted", L"Craft", L"Crafted", L"CraftedToo"};
  WriteBytes(Path("names.kvs"), Craft([&](ChunkWriter& w) {
               w.BeginChunk(kObjectTable);
               for (const wchar_t* name : names) CraftObject(w, unknown, REF_TARGET_CLASS_ID, {}, {}, name);
               w.EndChunk();
               CraftNodeTree(w, {});
             }));
  GetCOREInterface()->MergeFromFile(Path("names.kvs").c_str());
  // An unknown class does not refuse the file: one log entry is expected for each object, in table
  // order. The assert stops the test before the loop could index past a shorter log.
  ASSERT_EQ(GetHostLog().Entries().size(), std::size(names));
  for (std::size_t i = 0; i < std::size(names); ++i) {
    EXPECT_THAT(Narrow(GetHostLog().Entries()[i].text),
                HasSubstr(Narrow(WStr(FormatWide(L"object %zu of class \"%ls\" (", i, names[i])))));
  }
}

TEST_F(SceneFileErrors, RandomDamageNeverCrashes) {
  const std::vector<BYTE> good = SaveSampleThenBuildKeptScene();
  // The seed is fixed and the sequence of mt19937 is set by the standard, so a round number is
  // enough to repeat a failure.
  std::mt19937 rng(2024);
  for (int round = 0; round < 400; ++round) {
    std::vector<BYTE> bad = good;
    const int hits = 1 + static_cast<int>(rng() % 4);
    // A hit may write the value already there or land on a byte hit before, and some damage still
    // reads as a valid file. So a merge may succeed here, and only the text of a refusal is
    // checked.
    for (int k = 0; k < hits; ++k) bad[rng() % bad.size()] = static_cast<BYTE>(rng());
    WriteBytes(Path("bad.kvs"), bad);
    try {
      GetCOREInterface()->MergeFromFile(Path("bad.kvs").c_str());
    } catch (const MAXException& e) {
      EXPECT_THAT(Narrow(e.ErrorMessage()), HasSubstr("Cannot read scene file")) << "round " << round;
    }
  }
}
