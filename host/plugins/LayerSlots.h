// LayerSlots: the shape of a rig object that holds one entry per layer of
// the rig (an IK target's layered transform, its footprints): entry i is
// reference and sub-animatable i, named "L". The entry count is saved in
// its own chunk, read before the references are restored so that they have
// their slots. Messages from the entries stop here, as the rig's do.
#pragma once

#include "SlotCountChunk.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "refs/ReferenceTarget.h"

#include <cstddef>
#include <vector>

template <class Base>
class LayerSlots : public Base {
public:
  int NumRefs() override { return static_cast<int>(entries_.size()); }
  RefTargetHandle GetReference(int i) override {
    return i >= 0 && i < NumRefs() ? entries_[static_cast<std::size_t>(i)] : nullptr;
  }
  void SetReference(int i, RefTargetHandle rtarg) override {
    if (i >= 0 && i < NumRefs()) entries_[static_cast<std::size_t>(i)] = rtarg;
  }
  int NumSubs() override { return NumRefs(); }
  Animatable* SubAnim(int i) override { return GetReference(i); }
  MSTR SubAnimName(int, bool = true) override { return MSTR(L"L"); }
  int SubNumToRefNum(int subNum) override { return subNum; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override { return REF_STOP; }
  IOResult Save(ISave* isave) override { return WriteSlotCount(isave, countChunk_, NumRefs()); }
  IOResult Load(ILoad* iload) override {
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
      if (iload->CurChunkID() == countChunk_) {
        int count = 0;
        res = ReadSlotCount(iload, count);
        if (res == IO_OK) entries_.assign(static_cast<std::size_t>(count), nullptr);
      }
      if (res != IO_OK) return res;
      res = iload->CloseChunk();
      if (res != IO_OK) return res;
    }
    return res == IO_END ? IO_OK : res;
  }

protected:
  explicit LayerSlots(USHORT countChunk) : countChunk_(countChunk) {}
  // entry in a new last slot.
  void AddEntry(ReferenceTarget* entry) {
    entries_.push_back(nullptr);
    this->ReplaceReference(NumRefs() - 1, entry);
  }
  // copy (made empty) gets a clone of every entry through remap.
  void CloneEntriesInto(LayerSlots* copy, RemapDir& remap) {
    copy->entries_.assign(entries_.size(), nullptr);
    for (int i = 0; i < NumRefs(); ++i) copy->ReplaceReference(i, remap.CloneRef(GetReference(i)));
    this->BaseClone(this, copy, remap);
  }

private:
  USHORT countChunk_;
  std::vector<RefTargetHandle> entries_;
};
