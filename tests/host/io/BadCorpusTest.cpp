// The bad-input corpus in tests/data/bad: scene files that each break one
// rule of the layout. Read through the host's load and merge, each is
// refused with what is wrong and where, the scene it was read into stays as
// it was, every pre-open is closed, and nothing leaks or crashes (run under
// ASan/UBSan). A good file cut at every chunk boundary is refused the same way.
#include "SceneFileFixture.h"
#include "io/ChunkFormat.h"
#include "io/SceneFileFormat.h"
#include "objects/BoxObject.h"

#include <gmock/gmock.h>

#include <set>

using ::testing::HasSubstr;

namespace {

std::vector<BYTE> CorpusFile(const char* name) {
  const std::filesystem::path path = std::filesystem::path(KV_BAD_CORPUS_DIR) / name;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "missing corpus file " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file offsets where a chunk begins or ends, at every depth: the chunk
// tree walked through its headers (6 bytes: id, then length with the
// container bit).
void ChunkBoundaries(const std::vector<BYTE>& bytes, std::size_t from, std::size_t to, std::set<std::size_t>& out) {
  std::size_t at = from;
  while (at + ChunkFormat::kHeaderSize <= to) {
    const ULONG word = ULONG(bytes[at + 2]) | ULONG(bytes[at + 3]) << 8 | ULONG(bytes[at + 4]) << 16 |
                       ULONG(bytes[at + 5]) << 24;
    const std::size_t start = at + ChunkFormat::kHeaderSize;
    const std::size_t end = start + (word & ChunkFormat::kMaxLength);
    out.insert(at);
    out.insert(start);
    out.insert(end);
    if (word & ChunkFormat::kContainerBit) ChunkBoundaries(bytes, start, end, out);
    at = end;
  }
}

} // namespace

class BadCorpus : public SceneFileFixture {
protected:
  void SetUp() override {
    SceneFileFixture::SetUp();
    INode* keep = MakeNode(L"Keep", new BoxObject());
    MakeNode(L"KeepChild", nullptr, keep)->ReplaceReference(INode::MTL_REF, new TestThing(1));
    kept_ = Snapshot();
    GetHostLog().Clear();
    broadcasts.clear();
  }

  // Load and merge both refuse bytes with a message holding each of
  // expected; the scene is left as it was and every pre-open was closed.
  void ExpectRefused(const std::vector<BYTE>& bytes, const std::vector<std::string>& expected) {
    WriteBytes(Path("bad.kvs"), bytes);
    for (bool merge : {false, true}) {
      SCOPED_TRACE(merge ? "merge" : "load");
      try {
        if (merge) GetCOREInterface()->MergeFromFile(Path("bad.kvs").c_str());
        else GetCOREInterface()->LoadFromFile(Path("bad.kvs").c_str());
        ADD_FAILURE() << "a bad file was read";
      } catch (const MAXException& e) {
        const std::string message = Narrow(e.ErrorMessage());
        EXPECT_THAT(message, HasSubstr("Cannot read scene file \"" + Narrow(WStr(Path("bad.kvs"))) + "\""));
        for (const std::string& s : expected) EXPECT_THAT(message, HasSubstr(s));
      }
      EXPECT_EQ(Snapshot(), kept_) << "the scene changed";
    }
    int open = 0;
    for (const Broadcast& b : broadcasts) open += b.code == NOTIFY_FILE_PRE_OPEN ? 1 : b.code == NOTIFY_FILE_POST_OPEN ? -1 : 0;
    EXPECT_EQ(open, 0) << "a pre-open without its post-open";
  }

  std::vector<std::wstring> kept_;
};

TEST_F(BadCorpus, EachFileIsRefusedSayingWhatAndWhere) {
  struct Case {
    const char* file;
    std::vector<std::string> expected; // what, then where
  };
  const Case cases[] = {
      {"wrong-magic.kvs", {"not a scene file of this host", "does not begin with its signature"}},
      {"newer-version.kvs", {"format version 65536 is newer than this host reads (up to 1)"}},
      {"chunk-past-end.kvs", {"chunk 0x0010 says it holds", "the stream has only", "offset 12"}},
      {"reference-out-of-range.kvs", {"references object 7, but the table holds 1 objects", "object at offset 18"}},
      {"reference-cycle.kvs", {"a reference cycle among the objects 1 -> 2 -> 1", "(object 1 at offset 90)"}},
      {"reference-self.kvs", {"a reference cycle among the objects 1 -> 1", "(object 1 at offset 90)"}},
      {"node-parent-itself.kvs", {"node 0 has parent 0, which is not a node listed before it", "in chunk 0x0020"}},
      {"string-unterminated.kvs", {"wide string ends in a partial character", "in chunk 0x0010 > 0x0011 > 0x0001"}},
      {"huge-node-count.kvs", {"4294967280 nodes do not fit in the chunk", "in chunk 0x0020"}},
      {"huge-reference-count.kvs", {"2147483647 references do not fit in the chunk", "in chunk 0x0010 > 0x0011 > 0x0003"}},
      {"huge-parameter-count.kvs", {"object 1 of class", "failed to load"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    broadcasts.clear();
    ExpectRefused(CorpusFile(c.file), c.expected);
  }
}

// A class nobody registered is no error: its object is left out with a
// warning naming it and its place in the file, and the rest is read.
TEST_F(BadCorpus, AnUnknownClassIsSkippedWithAWarning) {
  WriteBytes(Path("unknown.kvs"), CorpusFile("unknown-class.kvs"));
  GetCOREInterface()->MergeFromFile(Path("unknown.kvs").c_str());
  ASSERT_EQ(GetHostLog().Entries().size(), 1u);
  const std::string warning = Narrow(GetHostLog().Entries()[0].text);
  EXPECT_THAT(warning, HasSubstr("unknown.kvs"));
  EXPECT_THAT(warning, HasSubstr("object 1 of class \"Mystery\" (SuperClassID 0x10, Class_ID (0xBADC1A5, 0x5)) skipped"));
  const std::vector<std::wstring> after = Snapshot();
  ASSERT_EQ(after.size(), kept_.size() + 1);
  EXPECT_EQ(std::vector<std::wstring>(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(kept_.size())), kept_);
  EXPECT_EQ(TopLevel(1)->GetObjectRef(), nullptr) << "the node of the unknown object has none";
}

TEST_F(BadCorpus, AGoodFileCutAtEveryChunkBoundaryIsRefused) {
  // A good file with nodes, a shared object and references between objects.
  GetCOREInterface()->ResetScene();
  auto* box = new BoxObject(Point3(1.0f, 2.0f, 3.0f));
  INode* a = MakeNode(L"A", box);
  MakeNode(L"B", box, a);
  auto* thing = new TestThing(3, 2);
  thing->ReplaceReference(1, new TestThing(4));
  a->ReplaceReference(INode::MTL_REF, thing);
  GetCOREInterface()->SaveToFile(Path("good.kvs").c_str());
  const std::vector<BYTE> good = ReadBytes(Path("good.kvs"));
  SetUp(); // the scene to read into, and no broadcasts so far

  std::set<std::size_t> cuts{0, sizeof(SceneFileFormat::kMagic)};
  ChunkBoundaries(good, SceneFileFormat::kPreambleSize, good.size(), cuts);
  cuts.erase(good.size());
  ASSERT_GT(cuts.size(), 20u) << "the walk found the chunks";
  for (std::size_t cut : cuts) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const std::vector<BYTE> bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    // Where: past the header, the offset at which the file stops making sense.
    std::vector<std::string> expected;
    if (cut >= SceneFileFormat::kPreambleSize) expected.push_back("offset ");
    ExpectRefused(bytes, expected);
  }
  EXPECT_TRUE(broadcasts.empty()) << "a cut file is refused before the scene hears of it";
}
