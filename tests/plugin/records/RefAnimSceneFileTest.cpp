// RefAnim records written to a real scene file and read back into a fresh
// scene: the base chunks, the wrapper convention of kinds with chunks of their
// own, chunks the base does not know, and the references that come back.
#include "RefAnimTestObjects.h"

#include "entry/PluginEntry.h"
#include "handlers/rigs/RefAnimLocDep.h"
#include "host/support/TestFolder.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "objects/BoxObject.h"
#include "objects/GeomObject.h"
#include "plugins/ClassDirectory.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "util/OperationState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

namespace {

// A geometric object that holds any number of records, as an owner would.
constexpr Class_ID kHolderClass(0x7E570200, 0);

class RecordShelf : public GeomObject {
public:
  // Every slot starts as null. The default of no slots is what SimpleDesc::Create uses through new
  // T, and Load then sets the real number.
  explicit RecordShelf(int slots = 0) : refs_(static_cast<std::size_t>(slots), nullptr) {}
  // The references are dropped here, while the overrides of GetReference and SetReference still
  // take virtual calls. In the base destructor those calls would no longer reach this class.
  ~RecordShelf() override { DeleteAllRefsFromMe(); }
  Class_ID ClassID() override { return kHolderClass; }
  ObjectState Eval(TimeValue) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Shelf"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  int NumRefs() override { return static_cast<int>(refs_.size()); }
  RefTargetHandle GetReference(int i) override {
    return i >= 0 && i < NumRefs() ? refs_[static_cast<std::size_t>(i)] : nullptr;
  }
  void SetReference(int i, RefTargetHandle t) override {
    if (i >= 0 && i < NumRefs()) refs_[static_cast<std::size_t>(i)] = t;
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override { return REF_STOP; }
  // Only the slot count is written, not the references themselves. A shelf built for loading has
  // no slots and SetReference ignores an index past the end, so without this count it could take
  // no record back.
  IOResult Save(ISave* isave) override {
    const int count = NumRefs();
    ULONG nb = 0;
    isave->BeginChunk(0x100);
    const IOResult res = isave->Write(&count, sizeof(count), &nb);
    isave->EndChunk();
    return res;
  }
  IOResult Load(ILoad* iload) override {
    IOResult res;
    // A chunk with another id is closed unread. CloseChunk also runs after a failed Read, before
    // the early return, so each opened chunk is closed.
    while ((res = iload->OpenChunk()) == IO_OK) {
      if (iload->CurChunkID() == 0x100) {
        int count = 0;
        ULONG nb = 0;
        res = iload->Read(&count, sizeof(count), &nb);
        // All slots are replaced by null ones: a stored count of 4 gives NumRefs() == 4 with
        // nothing in the slots yet.
        if (res == IO_OK) refs_.assign(static_cast<std::size_t>(count), nullptr);
      }
      iload->CloseChunk();
      if (res != IO_OK) return res;
    }
    return IO_OK;
  }
  // Gives null for an index out of range, an empty slot or a target that is not a RefAnim, so
  // callers check the result before using it.
  RefAnim* Record(int i) { return dynamic_cast<RefAnim*>(GetReference(i)); }

private:
  std::vector<RefTargetHandle> refs_;
};

// A kind with data of its own: the base chunks inside chunk 0x29, its own
// chunk 0x2A, and chunks of ids nobody knows in between.
constexpr Class_ID kWrappedKindClass = RefAnimClassID(0x7E57);

class WrappedKind : public RefAnim {
public:
  Class_ID ClassID() override { return kWrappedKindClass; }
  // The two odd chunks test different levels. 0x77 lies beside the wrapper, where this class's own
  // Load passes over it. 0x40 lies inside the wrapper, where RefAnim::Load meets it and has to
  // hand it to LoadChunk.
  IOResult Save(ISave* isave) override {
    ULONG nb = 0;
    isave->BeginChunk(0x77); // before the base chunks, at the top
    isave->Write(&ownValue, sizeof(ownValue), &nb);
    isave->EndChunk();
    isave->BeginChunk(kBaseChunksWrapper);
    isave->BeginChunk(0x40); // among the base chunks
    isave->WriteWString(L"not a path name");
    isave->EndChunk();
    // The base chunks nest in the wrapper because it is still open here. The result is kept in res
    // so that the wrapper is closed before a failure is returned.
    IOResult res = RefAnim::Save(isave);
    isave->EndChunk();
    isave->BeginChunk(kFirstKindChunk);
    // After a failed base save the value is left out, but the chunk is still opened and closed, so
    // the nesting stays balanced.
    if (res == IO_OK) res = isave->Write(&ownValue, sizeof(ownValue), &nb);
    isave->EndChunk();
    return res;
  }
  // RefAnim::Load runs while the wrapper is open and so reads only the chunks nested in it. IO_END
  // from OpenChunk means there are no more chunks at this level and counts as success, while any
  // other result goes back to the caller.
  IOResult Load(ILoad* iload) override {
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
      ULONG nb = 0;
      if (iload->CurChunkID() == kBaseChunksWrapper) res = RefAnim::Load(iload);
      else if (iload->CurChunkID() == kFirstKindChunk) res = iload->Read(&ownValue, sizeof(ownValue), &nb);
      iload->CloseChunk();
      if (res != IO_OK) return res;
    }
    return res == IO_END ? IO_OK : res;
  }
  // Notes the id and returns IO_OK without reading the contents, so the base goes on with the next
  // chunk.
  IOResult LoadChunk(ILoad* iload) override {
    skipped.push_back(iload->CurChunkID());
    return IO_OK;
  }

  // Written to both 0x77 and kFirstKindChunk, but read back only from the latter.
  int ownValue = 0;
  std::vector<USHORT> skipped;
};

template <class T>
class SimpleDesc : public ClassDesc2 {
public:
  SimpleDesc(SClass_ID sc, Class_ID id, const wchar_t* name) : sc_(sc), id_(id), name_(name) {}
  int IsPublic() override { return 0; }
  // The pointer is converted to Animatable* before it becomes void*, because a void* keeps no type
  // and can only be cast back safely to the type it came from. T needs a default constructor, and
  // a failed allocation gives null instead of an exception.
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) T); }
  const MCHAR* ClassName() override { return name_; }
  const MCHAR* NonLocalizedClassName() override { return name_; }
  SClass_ID SuperClassID() override { return sc_; }
  Class_ID ClassID() override { return id_; }
  const MCHAR* Category() override { return L"Tests"; }

private:
  SClass_ID sc_;
  Class_ID id_;
  // Only the pointer is kept, so the name has to outlive the descriptor, as the string literals
  // below do.
  const wchar_t* name_;
};

// The class directory is given pointers to these descriptors, so they have static lifetime and
// outlast each test's fixture.
SimpleDesc<RecordShelf> shelfDesc(GEOMOBJECT_CLASS_ID, kHolderClass, L"RecordShelf");
SimpleDesc<WrappedKind> wrappedDesc(REFANIM_SUPER_CLASS_ID, kWrappedKindClass, L"WrappedKind");

class RefAnimSceneFile : public ::testing::Test {
protected:
  void SetUp() override {
    // GetModuleHandleW(nullptr) is the handle of the running executable, so the plugin's entry
    // point is attached with the test program as its module.
    DllMain(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH, nullptr);
    std::wstring whyNot;
    for (ClassDesc* cd : {static_cast<ClassDesc*>(GetRefAnimDesc()), static_cast<ClassDesc*>(GetRefAnimLocDepDesc()),
                          static_cast<ClassDesc*>(&shelfDesc), static_cast<ClassDesc*>(&wrappedDesc)}) {
      // SetUp runs before each test while the directory is shared by the whole process, so classes
      // that are already registered are passed over.
      if (GetClassDirectory().FindClass(cd->SuperClassID(), cd->ClassID())) continue;
      // A fatal failure in SetUp keeps the test body from running, so no test works with a class
      // missing from the directory.
      ASSERT_TRUE(GetClassDirectory().AddClass(cd, whyNot)) << WStr(whyNot).ToUTF8();
    }
    SetOperationState(Idle);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name is part of the folder name, so the tests of this fixture do not share files.
    dir_ = TestFolder() / (std::string("kv_refanim_") + info->name());
    // Clears what a run that stopped before TearDown may have left. A folder that does not exist
    // is no error for remove_all.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    GetCOREInterface()->ResetScene();
  }
  void TearDown() override {
    GetCOREInterface()->ResetScene();
    std::error_code ignored;
    // The error_code overload does not throw, so a file that cannot be removed does not fail the
    // test.
    std::filesystem::remove_all(dir_, ignored);
  }

  std::filesystem::path dir_;
};

// Each of the four slots holds a different case: a Modified record with its own animatable, a weak
// reference to a node's object, a kind with chunks of its own, and an empty record. All four go
// through one file, and the checks below follow the slot order.
TEST_F(RefAnimSceneFile, RecordsComeBackWithPathStateAndAnimatable) {
  Interface* ip = GetCOREInterface();
  auto* crateBox = new BoxObject(Point3(1.0f, 2.0f, 3.0f));
  INode* crate = ip->CreateObjectNode(crateBox);
  crate->SetName(L"Crate");
  auto* shelf = new RecordShelf(4);
  INode* shelfNode = ip->CreateObjectNode(shelf);
  shelfNode->SetName(L"Shelf");

  // A Modified record keeps an animatable no node holds: it is saved for it.
  auto* kept = new RefAnim;
  shelf->ReplaceReference(0, kept);
  kept->SetPath(PathOf({L"BO", L"Height"}));
  kept->SetPathByNumber(NumbersOf({4, 3}), FALSE);
  kept->SetFlags(RefAnim::Modified | RefAnim::Toggled, 0);
  kept->SetForceApply(TRUE);
  // The size differs from the crate's 1, 2, 3, so the check after loading can tell this box from
  // the other one.
  kept->SetAnim(new BoxObject(Point3(7.0f, 8.0f, 9.0f)));

  // A local-dependency record of the crate's object, without bits.
  auto* locDep = new RefAnimLocDep;
  shelf->ReplaceReference(1, locDep);
  locDep->SetPath(PathOf({L"BO"}));
  locDep->SetPathByNumber(NumbersOf({4}), FALSE);
  // This is the very object the crate node holds, so the file gets the box through the node and
  // the record only has to find it again.
  locDep->SetAnim(crateBox);

  auto* wrapped = new WrappedKind;
  shelf->ReplaceReference(2, wrapped);
  wrapped->SetPath(PathOf({L"TM", L"Position", L"X Position"}));
  wrapped->SetPathByNumber(NumbersOf({3, 1, 1}), FALSE);
  wrapped->SetFlags(RefAnim::Added, 0);
  // Differs from the default 0, so the check after loading passes only if the kind's own chunk was
  // read.
  wrapped->ownValue = 31337;

  shelf->ReplaceReference(3, new RefAnim); // no path at all

  const std::filesystem::path file = dir_ / "records.kvs";
  ip->SaveToFile(file.wstring().c_str());
  // Empties the scene so that whatever is found afterwards came from the file. The pointers taken
  // above are not used past this point, and the nodes are looked up again by name.
  ip->ResetScene();
  ip->LoadFromFile(file.wstring().c_str());

  INode* loadedShelfNode = ip->GetINodeByName(L"Shelf");
  INode* loadedCrate = ip->GetINodeByName(L"Crate");
  ASSERT_NE(loadedShelfNode, nullptr);
  ASSERT_NE(loadedCrate, nullptr);
  auto* loadedShelf = dynamic_cast<RecordShelf*>(loadedShelfNode->GetObjectRef());
  ASSERT_NE(loadedShelf, nullptr);
  // A shelf made by its descriptor starts with no slots, so 4 shows that chunk 0x100 was read.
  ASSERT_EQ(loadedShelf->NumRefs(), 4);

  RefAnim* a = loadedShelf->Record(0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->ClassID(), RefAnim::kClassID);
  EXPECT_EQ(a->GetPath(), PathOf({L"BO", L"Height"}));
  EXPECT_EQ(a->GetPathByNumber(), NumbersOf({4, 3}));
  EXPECT_EQ(a->GetFlags(), RefAnim::Modified | RefAnim::Toggled);
  EXPECT_TRUE(a->GetForceApply());
  auto* keptBox = dynamic_cast<BoxObject*>(a->GetAnim());
  ASSERT_NE(keptBox, nullptr) << "the Modified record's animatable was not saved with it";
  EXPECT_EQ(keptBox->GetSize(), Point3(7.0f, 8.0f, 9.0f));

  RefAnim* b = loadedShelf->Record(1);
  ASSERT_NE(b, nullptr);
  // The record must come back as its own kind, not as a plain RefAnim with the same path.
  EXPECT_EQ(b->ClassID(), Class_ID(0xC, 0));
  EXPECT_EQ(b->KindCode(), 0x3000C);
  EXPECT_TRUE(b->IsExactKind());
  EXPECT_EQ(b->GetPath(), PathOf({L"BO"}));
  EXPECT_EQ(b->GetFlags(), 0);
  // Compares addresses, so a second box of equal size would not pass.
  EXPECT_EQ(b->GetAnim(), loadedCrate->GetObjectRef()) << "the weak reference comes back to the saved box";

  auto* c = dynamic_cast<WrappedKind*>(loadedShelf->Record(2));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->ownValue, 31337);
  EXPECT_EQ(c->GetPath(), PathOf({L"TM", L"Position", L"X Position"}));
  EXPECT_EQ(c->GetPathByNumber(), NumbersOf({3, 1, 1}));
  EXPECT_EQ(c->GetFlags(), RefAnim::Added);
  // 0x77 is not in the list, because WrappedKind::Load skips it without calling LoadChunk.
  EXPECT_EQ(c->skipped, std::vector<USHORT>{0x40}) << "the unknown chunk between the base chunks";

  RefAnim* d = loadedShelf->Record(3);
  ASSERT_NE(d, nullptr);
  // A record without a path must still come back as an object in its slot, with both lists empty
  // and no animatable.
  EXPECT_EQ(d->GetPathSize(), 0);
  EXPECT_EQ(d->GetPathByNumber().Count(), 0);
  EXPECT_EQ(d->GetAnim(), nullptr);
}

// Records what a Save writes: chunk ids in order, with the bytes of each.
class RecordingSave : public ISave {
public:
  struct Chunk {
    USHORT id;
    std::vector<unsigned char> bytes;
  };
  // Chunks are listed flat in the order they are opened, so a wrapper's id stands directly before
  // the ids nested in it. Only depth follows the nesting, and it is 0 again once every chunk is
  // closed.
  void BeginChunk(USHORT id) override {
    chunks.push_back({id, {}});
    ++depth;
  }
  void EndChunk() override { --depth; }
  IOResult Write(const void* buf, ULONG nbytes, ULONG* nb) override {
    auto* p = static_cast<const unsigned char*>(buf);
    // Bytes go to the chunk opened last, even if it is closed already. A chunk must therefore have
    // been opened before the first Write, and a chunk's own bytes must come before any nested
    // chunk.
    chunks.back().bytes.insert(chunks.back().bytes.end(), p, p + nbytes);
    *nb = nbytes;
    return IO_OK;
  }
  IOResult WriteWString(const wchar_t* str) override {
    // The terminator is counted, so an empty name still gives one character of data. The interface
    // has no count to return here, so it goes to scratch.
    return Write(str, static_cast<ULONG>((std::wcslen(str) + 1) * sizeof(wchar_t)), &scratch);
  }
  IOResult WriteCString(const char* str) override {
    return Write(str, static_cast<ULONG>(std::strlen(str) + 1), &scratch);
  }
  ULONG GetRefID(void*) override { return static_cast<ULONG>(-1); }
  const MCHAR* FileName() override { return L"recorded"; }

  std::vector<USHORT> Ids() const {
    std::vector<USHORT> ids;
    for (const Chunk& c : chunks) ids.push_back(c.id);
    return ids;
  }
  // Reads the first bytes of chunk i as an int. The chunk must hold at least sizeof(int) bytes, so
  // the one-byte flags chunk is compared through bytes instead.
  int IntOf(std::size_t i) const {
    int v = 0;
    std::memcpy(&v, chunks[i].bytes.data(), sizeof(v));
    return v;
  }

  std::vector<Chunk> chunks;
  int depth = 0;
  ULONG scratch = 0;
};

// A kind that keeps the base chunks inside the wrapper chunk.
class WrapperOnlyKind : public RefAnim {
public:
  IOResult Save(ISave* isave) override { return SaveBaseChunksWrapped(isave); }
};

// Calls Save directly on records that no scene holds, so the exact chunk sequence can be checked
// without a file.
TEST_F(RefAnimSceneFile, SaveWritesTheBaseChunksInOrderWithoutAVersion) {
  auto* record = new RefAnim;
  record->SetPath(PathOf({L"TM", L"Rotation"}));
  record->SetPathByNumber(NumbersOf({3, 2}), FALSE);
  record->SetFlags(RefAnim::Replaced, 0);
  RecordingSave save;
  EXPECT_EQ(record->Save(&save), IO_OK);
  EXPECT_EQ(save.depth, 0);
  // By index: 0 is the name count, 1 and 2 the names, 3 the number count, 4 and 5 the numbers 3
  // and 2, 6 the flags, and 7 an int that is 0 here.
  EXPECT_EQ(save.Ids(), (std::vector<USHORT>{0x23, 0x24, 0x24, 0x25, 0x26, 0x26, 0x27, 0x28}));
  EXPECT_EQ(save.IntOf(0), 2);
  EXPECT_EQ(save.IntOf(3), 2);
  EXPECT_EQ(save.IntOf(4), 3);
  EXPECT_EQ(save.IntOf(5), 2);
  // Comparing the whole vector also checks that the flags take exactly one byte.
  EXPECT_EQ(save.chunks[6].bytes, std::vector<unsigned char>{RefAnim::Replaced});
  EXPECT_EQ(save.IntOf(7), 0);

  auto* empty = new RefAnim;
  RecordingSave emptySave;
  empty->Save(&emptySave);
  // Both counts are written even when they are 0, and only the chunks per entry, 0x24 and 0x26,
  // are absent.
  EXPECT_EQ(emptySave.Ids(), (std::vector<USHORT>{0x23, 0x25, 0x27, 0x28}));
  EXPECT_EQ(emptySave.IntOf(0), 0);
  EXPECT_EQ(emptySave.IntOf(1), 0);
  auto* wrapped = new WrapperOnlyKind;
  RecordingSave wrappedSave;
  EXPECT_EQ(wrapped->Save(&wrappedSave), IO_OK);
  EXPECT_EQ(wrappedSave.depth, 0);
  EXPECT_EQ(wrappedSave.Ids(), (std::vector<USHORT>{0x29, 0x23, 0x25, 0x27, 0x28}));
  // The two lists keep their own lengths, empty names included.
  auto* uneven = new RefAnim;
  uneven->SetPath(PathOf({L"TM", L"", L"X Position"}));
  uneven->SetPathByNumber(NumbersOf({3}), FALSE);
  EXPECT_EQ(uneven->GetPath(), PathOf({L"TM", L"", L"X Position"}));
  EXPECT_EQ(uneven->GetPathByNumber(), NumbersOf({3}));
  RecordingSave unevenSave;
  EXPECT_EQ(uneven->Save(&unevenSave), IO_OK);
  // Three names and one number give three 0x24 chunks but a single 0x26, which moves the number
  // count to index 4 and the number itself to index 5.
  EXPECT_EQ(unevenSave.Ids(), (std::vector<USHORT>{0x23, 0x24, 0x24, 0x24, 0x25, 0x26, 0x27, 0x28}));
  EXPECT_EQ(unevenSave.IntOf(0), 3);
  EXPECT_EQ(unevenSave.IntOf(4), 1);
  EXPECT_EQ(unevenSave.IntOf(5), 3);
  // No owner ever held these records, so the test deletes them itself. The checks above are all
  // EXPECT, which do not leave the test early, so these calls are reached even when one fails.
  record->DeleteThis();
  empty->DeleteThis();
  wrapped->DeleteThis();
  uneven->DeleteThis();
}

} // namespace
