/*
 * Gives scene-file tests an object whose saved state is small and whose load can be observed. A
 * descriptor registered during static initialization lets the class directory create empty
 * instances, which Load then fills from the nested chunks Save wrote. Only the slot count goes
 * through those chunks, not the slot pointers, so Load leaves the slots null and queues a callback
 * that records whether slot 0 had been filled by the time it ran.
 */
#include "TestThing.h"

#include "io/ILoad.h"
#include "io/ISave.h"
#include "plugins/ClassDirectory.h"

namespace {

class TestThingClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 0; }
  void* Create(BOOL /*loading*/) override { return static_cast<Animatable*>(new TestThing()); }
  const MCHAR* ClassName() override { return L"TestThing"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return TEST_THING_CLASS_ID; }
  const MCHAR* Category() override { return L"Tests"; }
};

// Runs before main, so no test has to register the class. The descriptor is a function-local
// static because the directory is handed its address.
[[maybe_unused]] const bool kRegistered = [] {
  static TestThingClassDesc desc;
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&desc, whyNot);
}();

// For a target in no slot the callers turn -1 into opposite defaults: it is a real dependency, but
// not a weak reference to persist.
int SlotOf(const std::vector<ReferenceTarget*>& refs, ReferenceTarget* target) {
  for (std::size_t i = 0; i < refs.size(); ++i)
    if (refs[i] == target) return static_cast<int>(i);
  return -1;
}

} // namespace

int TestThing::live = 0;

TestThing::TestThing(int v, int numRefs)
    : value(v), weak(numRefs, false), persistWeak(numRefs, false), refs_(numRefs, nullptr) {
  ++live;
}

TestThing::~TestThing() { --live; }

void TestThing::GetClassName(MSTR& s, bool) { s = L"TestThing"; }
void UnregisteredThing::GetClassName(MSTR& s, bool) { s = L"UnregisteredThing"; }

RefTargetHandle TestThing::GetReference(int i) {
  return i >= 0 && i < NumRefs() ? refs_[static_cast<std::size_t>(i)] : nullptr;
}

// A raw store without the reference system's checks, which is how the cycle test links two objects
// after ReplaceReference refused to.
void TestThing::SetReference(int i, RefTargetHandle rtarg) {
  if (i >= 0 && i < NumRefs()) refs_[static_cast<std::size_t>(i)] = rtarg;
}

BOOL TestThing::IsRealDependency(ReferenceTarget* target) {
  const int slot = SlotOf(refs_, target);
  return slot >= 0 && weak[static_cast<std::size_t>(slot)] ? FALSE : TRUE;
}

BOOL TestThing::ShouldPersistWeakRef(RefTargetHandle target) {
  const int slot = SlotOf(refs_, target);
  return slot >= 0 && persistWeak[static_cast<std::size_t>(slot)] ? TRUE : FALSE;
}

IOResult TestThing::Save(ISave* isave) {
  ULONG nb = 0;
  if (writeOutsideChunk) return isave->Write(&value, sizeof value, &nb);
  isave->BeginChunk(0x10);
  isave->BeginChunk(0x11);
  isave->Write(&value, sizeof value, &nb);
  isave->EndChunk();
  isave->BeginChunk(0x12);
  isave->WriteWString(label.c_str());
  isave->EndChunk();
  isave->BeginChunk(0x13);
  const int count = NumRefs();
  isave->Write(&count, sizeof count, &nb);
  isave->EndChunk();
  isave->EndChunk();
  return IO_OK;
}

IOResult TestThing::Load(ILoad* iload) {
  IOResult res;
  ULONG nb = 0;
  // IO_END is the normal end at both levels: the inner loop gets it once the children of 0x10 are
  // used up, and only then is 0x10 itself closed. An unknown id leaves res at IO_OK, so its chunk
  // is closed and skipped.
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == 0x10) {
      while ((res = iload->OpenChunk()) == IO_OK) {
        switch (iload->CurChunkID()) {
          case 0x11: res = iload->Read(&value, sizeof value, &nb); break;
          case 0x12: {
            wchar_t* s = nullptr;
            res = iload->ReadWStringChunk(&s);
            if (res == IO_OK) {
              label = s;
              // Keeps the loader's own pointer beside the copy in label, so the callback can
              // compare the two.
              loadedLabel_ = s;
            }
            break;
          }
          case 0x13: {
            int count = 0;
            res = iload->Read(&count, sizeof count, &nb);
            // The range check comes before assign, where -1 would convert to an enormous size. A
            // count of 2 gives all three vectors two entries, keeping them indexable by the same
            // slot number.
            if (res == IO_OK && count >= 0 && count < 1000) {
              refs_.assign(count, nullptr);
              weak.assign(count, false);
              persistWeak.assign(count, false);
            }
            break;
          }
        }
        if (res != IO_OK) return res;
        iload->CloseChunk();
      }
      if (res != IO_END) return res;
    }
    iload->CloseChunk();
  }
  if (res != IO_END) return res;
  iload->RegisterPostLoadCallback([this] {
    ++postLoadRuns;
    refsSetAtPostLoad = NumRefs() == 0 || refs_[0] != nullptr;
    labelTextKeptUntilPostLoad = loadedLabel_ && label == loadedLabel_;
  });
  return IO_OK;
}
