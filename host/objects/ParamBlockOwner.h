// ParamBlockOwner: the shape shared by the host's data-driven classes
// (objects, shapes, helpers, modifiers, custom attributes): one parameter
// block 2 that holds every value, kept as the reference after the base
// class's own and shown as the sub-animatable after the base's, named
// "Parameters". Values change through the block (undoable, told to the
// dependents by the block), and scene files keep them with the block.
#pragma once

#include "params/IParamBlock2.h"

template <class Base>
class ParamBlockOwner : public Base {
public:
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pblock_ : nullptr; }
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlockByID(short id) override { return pblock_ && pblock_->ID() == id ? pblock_ : nullptr; }

  int NumRefs() override { return BlockRef() + 1; }
  RefTargetHandle GetReference(int i) override { return i == BlockRef() ? pblock_ : Base::GetReference(i); }
  void SetReference(int i, RefTargetHandle rtarg) override {
    if (i == BlockRef()) pblock_ = rtarg ? static_cast<IParamBlock2*>(rtarg->GetInterface(I_PARAMBLOCK2)) : nullptr;
    else Base::SetReference(i, rtarg);
  }
  int NumSubs() override { return BlockSub() + 1; }
  Animatable* SubAnim(int i) override { return i == BlockSub() ? pblock_ : Base::SubAnim(i); }
  MSTR SubAnimName(int i, bool localized = true) override {
    return i == BlockSub() ? MSTR::Static(L"Parameters") : Base::SubAnimName(i, localized);
  }
  int SubNumToRefNum(int subNum) override { return subNum == BlockSub() ? BlockRef() : Base::SubNumToRefNum(subNum); }
  // Changes of the block reach the dependents by propagation.
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }

protected:
  // The reference slot and sub-animatable index of the block: after the base's.
  int BlockRef() { return Base::NumRefs(); }
  int BlockSub() { return Base::NumSubs(); }
  // Copies the block into copy through remap (as a clone's block).
  void CloneBlockInto(ParamBlockOwner* copy, RemapDir& remap) {
    if (pblock_) copy->ReplaceReference(BlockRef(), remap.CloneRef(pblock_));
  }

  IParamBlock2* pblock_ = nullptr;
};
