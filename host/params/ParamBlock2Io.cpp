// Scene-file chunks of parameter block 2, and its class descriptor (the
// scene reader makes blocks through it before loading them).
//
// 0x0001  u32 owner SuperClassID, u32 owner Class_ID a, u32 b, i32 block id
// 0x0002  one per saved parameter, holding:
//   0x0003  i32 ParamID, i32 type, i32 entry count
//   0x0004  the entries' values, packed: f32 (float), i32 (int, bool),
//           3 × f32 (point3, colour); absent for other types
//   0x0005  one per entry of a string or file name: the text
// Transient parameters are not written. Reference values and controllers
// are the block's references, written by the scene writer.
#include "ParamBlock2.h"

#include "core/FloatToInt.h"
#include "io/HostLog.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "plugins/ClassDirectory.h"

#include <algorithm>

namespace {

constexpr USHORT kHeaderChunk = 0x0001;
constexpr USHORT kParamChunk = 0x0002;
constexpr USHORT kParamHeadChunk = 0x0003;
constexpr USHORT kNumbersChunk = 0x0004;
constexpr USHORT kTextChunk = 0x0005;

template <class T>
IOResult WriteValue(ISave* isave, const T& v) {
  ULONG nb = 0;
  return isave->Write(&v, sizeof v, &nb);
}

template <class T>
IOResult ReadValue(ILoad* iload, T& v) {
  ULONG nb = 0;
  return iload->Read(&v, sizeof v, &nb);
}

bool IsFloatType(ParamType2 t) {
  const ParamType2 b = BaseParamType(t);
  return b == TYPE_FLOAT;
}
bool IsIntType(ParamType2 t) {
  const ParamType2 b = BaseParamType(t);
  return b == TYPE_INT || b == TYPE_BOOL;
}
bool IsTextType(ParamType2 t) {
  const ParamType2 b = BaseParamType(t);
  return b == TYPE_STRING || b == TYPE_FILENAME;
}

class ParamBlock2ClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 0; }
  void* Create(BOOL /*loading*/) override { return static_cast<Animatable*>(new ParamBlock2(nullptr, nullptr)); }
  const MCHAR* ClassName() override { return L"ParamBlock2"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return PARAMETER_BLOCK2_CLASS_ID; }
  Class_ID ClassID() override { return PARAM_BLOCK2_CLASS_ID_HOST; }
  const MCHAR* Category() override { return L"Host"; }
};

[[maybe_unused]] const bool kRegistered = [] {
  static ParamBlock2ClassDesc desc;
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&desc, whyNot);
}();

} // namespace

IOResult ParamBlock2::Save(ISave* isave) {
  ClassDesc2* cd = desc_ ? desc_->cd : nullptr;
  isave->BeginChunk(kHeaderChunk);
  IOResult res = WriteValue(isave, static_cast<ULONG>(cd ? cd->SuperClassID() : 0));
  if (res == IO_OK) res = WriteValue(isave, cd ? cd->ClassID().PartA() : ULONG(0xffffffff));
  if (res == IO_OK) res = WriteValue(isave, cd ? cd->ClassID().PartB() : ULONG(0xffffffff));
  if (res == IO_OK) res = WriteValue(isave, static_cast<int>(ID()));
  isave->EndChunk();
  if (res != IO_OK) return res;

  for (int j = 0; j < static_cast<int>(values_.size()); ++j) {
    const ParamDef& def = desc_->GetParamDefByIndex(j);
    if (def.flags & P_TRANSIENT) continue;
    const auto& entries = values_[static_cast<std::size_t>(j)];
    isave->BeginChunk(kParamChunk);
    isave->BeginChunk(kParamHeadChunk);
    res = WriteValue(isave, static_cast<int>(def.ID));
    if (res == IO_OK) res = WriteValue(isave, static_cast<int>(def.type));
    if (res == IO_OK) res = WriteValue(isave, static_cast<int>(entries.size()));
    isave->EndChunk();
    if (res == IO_OK && (IsFloatType(def.type) || IsIntType(def.type) || IsPoint3ControlledType(def.type))) {
      isave->BeginChunk(kNumbersChunk);
      for (const PBEntry& e : entries) {
        if (res != IO_OK) break;
        if (IsFloatType(def.type)) res = WriteValue(isave, e.f);
        else if (IsIntType(def.type)) res = WriteValue(isave, e.i);
        else {
          res = WriteValue(isave, e.p.x);
          if (res == IO_OK) res = WriteValue(isave, e.p.y);
          if (res == IO_OK) res = WriteValue(isave, e.p.z);
        }
      }
      isave->EndChunk();
    }
    if (IsTextType(def.type)) {
      for (const PBEntry& e : entries) {
        if (res != IO_OK) break;
        isave->BeginChunk(kTextChunk);
        res = isave->WriteWString(e.s.data());
        isave->EndChunk();
      }
    }
    isave->EndChunk();
    if (res != IO_OK) return res;
  }
  return IO_OK;
}

namespace {

// The bytes one entry takes in the numbers chunk.
std::size_t NumberBytes(ParamType2 t) { return IsFloatType(t) || IsIntType(t) ? 4 : 12; }

// Whether the entries of type t are held in the parameter's own chunk (its
// numbers or texts). The others (references) are the block's reference
// slots, which the scene writer writes elsewhere, each in 4 bytes.
bool HeldInChunk(ParamType2 t) { return IsFloatType(t) || IsIntType(t) || IsPoint3ControlledType(t) || IsTextType(t); }

// One parameter chunk's contents. The entries are made as their values are
// read, never ahead from the saved count: a count the chunk cannot hold is a
// read error.
struct SavedParam {
  int id = -1;
  int type = -1;
  int count = 0;
  std::vector<PBEntry> entries;
  bool haveNumbers = false;
};

IOResult ReadSavedParam(ILoad* iload, SavedParam& saved) {
  IOResult res;
  int texts = 0;
  while ((res = iload->OpenChunk()) == IO_OK) {
    switch (iload->CurChunkID()) {
    case kParamHeadChunk:
      res = ReadValue(iload, saved.id);
      if (res == IO_OK) res = ReadValue(iload, saved.type);
      if (res == IO_OK) res = ReadValue(iload, saved.count);
      if (res == IO_OK && saved.count < 0) res = IO_ERROR;
      break;
    case kNumbersChunk: {
      const std::size_t count = static_cast<std::size_t>(saved.count);
      if (count > iload->CurChunkLength() / NumberBytes(saved.type)) {
        res = IO_ERROR;
        break;
      }
      saved.haveNumbers = true;
      saved.entries.resize(std::max(saved.entries.size(), count));
      for (std::size_t k = 0; k < count && res == IO_OK; ++k) {
        PBEntry& e = saved.entries[k];
        if (IsFloatType(saved.type)) res = ReadValue(iload, e.f);
        else if (IsIntType(saved.type)) res = ReadValue(iload, e.i);
        else {
          res = ReadValue(iload, e.p.x);
          if (res == IO_OK) res = ReadValue(iload, e.p.y);
          if (res == IO_OK) res = ReadValue(iload, e.p.z);
        }
      }
      break;
    }
    case kTextChunk: {
      wchar_t* text = nullptr;
      res = iload->ReadWStringChunk(&text);
      if (res == IO_OK && texts < saved.count) {
        const std::size_t at = static_cast<std::size_t>(texts);
        if (saved.entries.size() <= at) saved.entries.resize(at + 1);
        saved.entries[at].s = text ? text : L"";
      }
      ++texts;
      break;
    }
    default: break;
    }
    if (res != IO_OK) return res;
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

} // namespace

IOResult ParamBlock2::Load(ILoad* iload) {
  IOResult res;
  // The reference slots the file can hold, which the saved counts of
  // reference parameters share.
  std::size_t slotsLeft = iload->FileLength() / 4;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kHeaderChunk) {
      ULONG sclass = 0, a = 0, b = 0;
      int blockId = -1;
      res = ReadValue(iload, sclass);
      if (res == IO_OK) res = ReadValue(iload, a);
      if (res == IO_OK) res = ReadValue(iload, b);
      if (res == IO_OK) res = ReadValue(iload, blockId);
      if (res != IO_OK) return res;
      if (!desc_) {
        auto* cd = dynamic_cast<ClassDesc2*>(GetClassDirectory().FindClass(sclass, Class_ID(a, b)));
        ParamBlockDesc2* found = cd ? cd->GetParamBlockDescByID(static_cast<BlockID>(blockId)) : nullptr;
        if (found) {
          Describe(found);
        } else {
          GetHostLog().Warning(WStr(FormatWide(
              L"Scene file \"%s\": parameter block %d of class (0x%08X, 0x%08X) 0x%08X has no description; its values "
              L"are skipped",
              iload->FileName(), blockId, a, b, sclass)));
        }
      }
    } else if (iload->CurChunkID() == kParamChunk && desc_) {
      SavedParam saved;
      res = ReadSavedParam(iload, saved);
      if (res != IO_OK) return res;
      std::size_t saveCount = saved.entries.size();
      if (!HeldInChunk(saved.type)) {
        saveCount = static_cast<std::size_t>(saved.count);
        if (saveCount > slotsLeft) return IO_ERROR;
        slotsLeft -= saveCount;
      }
      const int index = desc_->IDtoIndex(static_cast<ParamID>(saved.id));
      // A parameter whose definition changed type since is left at its default.
      if (index >= 0 && desc_->GetParamDefByIndex(index).type == saved.type) {
        const ParamDef& def = desc_->GetParamDefByIndex(index);
        auto& entries = values_[static_cast<std::size_t>(index)];
        if (IsTabParamType(def.type)) entries.assign(saveCount, DefaultEntry(index));
        const std::size_t n = std::min(entries.size(), saved.entries.size());
        for (std::size_t k = 0; k < n; ++k) {
          PBEntry& e = entries[k];
          const PBEntry& s = saved.entries[k];
          if (IsTextType(def.type)) e.s = s.s;
          else if (saved.haveNumbers) {
            if (IsFloatType(def.type)) {
              e.f = s.f;
              e.i = TruncToInt(s.f);
            } else {
              e.f = static_cast<float>(s.i);
              e.i = s.i;
            }
            e.p = s.p;
          }
        }
      }
    }
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}
