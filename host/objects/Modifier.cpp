#include "Modifier.h"

#include "io/ILoad.h"
#include "io/ISave.h"
#include "io/LentChunks.h"
#include "undo/Hold.h"

#include <cstring>
#include <span>
#include <utility>

namespace {

constexpr USHORT kNameChunk = 0x4000;     // the stack name, a wide string; only when renamed
constexpr USHORT kSwitchesChunk = 0x4010; // u32: bit 0 off, bit 1 off in viewports, bit 2 off in renders

// The switches' chunk as the writer lays it: its header is known bytes.
constexpr BYTE kSwitchesHeader[ChunkFormat::kHeaderSize] = {kSwitchesChunk & 0xff, kSwitchesChunk >> 8, sizeof(DWORD),
                                                            0, 0, 0};

} // namespace

// A rename or a switch, put back by handle so that a record outliving its
// modifier does nothing.
class ModifierStateRestore : public RestoreObj {
public:
  explicit ModifierStateRestore(Modifier* mod)
      : mod_(Animatable::GetHandleByAnim(mod)), name_(mod->name_), switches_(mod->switches_) {}
  void Restore(int /*isUndo*/) override { Swap(); }
  void Redo() override { Swap(); }
  MSTR Description() override { return MSTR(L"Modifier state"); }

private:
  void Swap() {
    auto* mod = dynamic_cast<Modifier*>(Animatable::GetAnimByHandle(mod_));
    if (!mod) return;
    const bool renamed = !(mod->name_ == name_);
    std::swap(mod->name_, name_);
    const bool switched = mod->switches_ != switches_;
    std::swap(mod->switches_, switches_);
    if (renamed) mod->NotifyNameChanged();
    if (switched) mod->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  }
  AnimHandle mod_;
  MSTR name_;
  DWORD switches_;
};

MSTR Modifier::GetName(bool localized) {
  if (!name_.isNull()) return name_;
  MSTR className;
  GetClassName(className, localized);
  return className;
}

void Modifier::SetName(const MSTR& name) {
  if (name == name_) return;
  if (theHold.Holding()) theHold.Put(new ModifierStateRestore(this));
  name_ = name;
  NotifyNameChanged();
}

void Modifier::NotifyNameChanged() {
  // The rename concerns the modifier's own dependents only (its stack, the
  // records that follow it), not the node's.
  NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE, NOTIFY_ALL, FALSE);
}

void Modifier::SetSwitch(DWORD bit, bool off) {
  const DWORD next = off ? (switches_ | bit) : (switches_ & ~bit);
  if (next == switches_) return;
  if (theHold.Holding()) theHold.Put(new ModifierStateRestore(this));
  switches_ = next;
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

void Modifier::CopyModifierState(Modifier* to) const {
  to->name_ = name_;
  to->switches_ = switches_;
}

IOResult Modifier::Save(ISave* isave) {
  if (!name_.isNull()) {
    isave->BeginChunk(kNameChunk);
    const IOResult res = isave->WriteWString(name_.data());
    isave->EndChunk();
    if (res != IO_OK) return res;
  }
  return isave->WriteChunk(kSwitchesChunk, &switches_, sizeof switches_);
}

IOResult Modifier::Load(ILoad* iload) {
  {
    // A modifier not renamed is its switches alone, taken whole where the
    // stream lends them.
    LentChunks chunks(iload);
    const std::span<const BYTE> ahead = chunks.Ahead();
    if (ahead.size() == sizeof kSwitchesHeader + sizeof switches_ &&
        std::memcmp(ahead.data(), kSwitchesHeader, sizeof kSwitchesHeader) == 0) {
      std::memcpy(&switches_, ahead.data() + sizeof kSwitchesHeader, sizeof switches_);
      chunks.TakeBytes(ahead.size());
      return IO_OK;
    }
  }
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    switch (iload->CurChunkID()) {
    case kNameChunk: {
      wchar_t* name = nullptr;
      res = iload->ReadWStringChunk(&name);
      if (res == IO_OK) name_ = MSTR(name);
      break;
    }
    case kSwitchesChunk: {
      ULONG nb = 0;
      res = iload->Read(&switches_, sizeof switches_, &nb);
      break;
    }
    default: res = LoadOwnChunk(iload); break;
    }
    if (res != IO_OK) return res;
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}
