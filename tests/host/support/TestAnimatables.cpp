/*
 * Gives the test modifier a registered class and a chunk format for its local data, and the test
 * controller its value access. Saving writes one integer in one chunk, and loading rebuilds the
 * local data from it. The controller's superclass decides whether a value pointer is read as a
 * matrix or as a float.
 */
#include "TestAnimatables.h"

#include "io/ILoad.h"
#include "io/ISave.h"
#include "plugins/ClassDirectory.h"

namespace {

constexpr USHORT kValueChunk = 0x0001; // int32: TestLocalModData::value

class TestModifierClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 0; }
  void* Create(BOOL /*loading*/) override { return static_cast<Animatable*>(new TestModifier()); }
  const MCHAR* ClassName() override { return L"TestModifier"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
  Class_ID ClassID() override { return TEST_MODIFIER_CLASS_ID; }
  const MCHAR* Category() override { return L"Test"; }
};

[[maybe_unused]] const bool kRegistered = [] {
  // Static, so the descriptor outlives this lambda; the directory is handed its address.
  static TestModifierClassDesc desc;
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&desc, whyNot);
}();

} // namespace

// Null data or data of another type writes no chunk and still counts as success.
IOResult TestModifier::SaveLocalData(ISave* isave, LocalModData* ld) {
  auto* data = dynamic_cast<TestLocalModData*>(ld);
  if (!data) return IO_OK;
  ULONG nb = 0;
  isave->BeginChunk(kValueChunk);
  const IOResult res = isave->Write(&data->value, sizeof data->value, &nb);
  isave->EndChunk();
  return res;
}

// Reads chunks until IO_END, which is the normal finish and becomes IO_OK. Chunks with other ids
// are opened and closed unread, and without a value chunk *pld stays as the caller set it.
IOResult TestModifier::LoadLocalData(ILoad* iload, LocalModData** pld) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kValueChunk) {
      int value = 0;
      ULONG nb = 0;
      res = iload->Read(&value, sizeof value, &nb);
      if (res != IO_OK) return res;
      *pld = new TestLocalModData(value);
    }
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

void TestControl::Copy(Control* from) {
  if (auto* other = dynamic_cast<TestControl*>(from)) value = other->value;
}

void TestControl::GetValue(TimeValue, void* val, Interval&, GetSetMethod method) {
  if (SuperClassID() == CTRL_MATRIX3_CLASS_ID) {
    // The identity local transform: relative leaves the parent's as it is.
    if (method == CTRL_ABSOLUTE) *static_cast<Matrix3*>(val) = Matrix3();
    return;
  }
  *static_cast<float*>(val) = value;
}

void TestControl::SetValue(TimeValue, void* val, int, GetSetMethod) {
  // Returns before val is read as a float, since here it points to a matrix; nothing is stored and
  // no dependent is notified.
  if (SuperClassID() == CTRL_MATRIX3_CLASS_ID) return;
  value = *static_cast<float*>(val);
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}
