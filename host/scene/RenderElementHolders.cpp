/*
 * Implements node-list holders whose lists scripts and plug-ins reach through numbered getter and
 * setter functions. At load, the class descriptors are registered first, then one interface
 * descriptor is built for each holder class. A call arrives at the interface object inside a
 * holder, which turns the function id into a list and reads or replaces its nodes. The same lists
 * also back the holder's reference slots, laid end to end, so a slot's number shifts whenever an
 * earlier list grows or shrinks.
 */
#include "RenderElementHolders.h"

#include "io/ILoad.h"
#include "io/ISave.h"
#include "plugins/ClassDirectory.h"

namespace {

// Published function ids: list i is read by 4 i and written by 4 i + 1.
constexpr int kIdsPerList = 4;

template <class Holder>
class HolderClassDesc : public ClassDesc2 {
public:
  HolderClassDesc(const MCHAR* name, Class_ID cid) : name_(name), cid_(cid) {}
  int IsPublic() override { return 0; }
  // The holder has several bases and void* forgets which one it points to, so the pointer is fixed
  // as Animatable* here; whoever receives it must cast back to that same type.
  void* Create(BOOL /*loading*/) override { return static_cast<Animatable*>(new Holder()); }
  const MCHAR* ClassName() override { return name_; }
  const MCHAR* NonLocalizedClassName() override { return name_; }
  const MCHAR* InternalName() override { return name_; }
  SClass_ID SuperClassID() override { return RENDER_ELEMENT_CLASS_ID; }
  Class_ID ClassID() override { return cid_; }
  const MCHAR* Category() override { return L"Render Elements"; }

private:
  const MCHAR* name_;
  Class_ID cid_;
};

HolderClassDesc<RenderElementHolderA> holderADesc(L"RenderElementHolderA", RENDER_ELEMENT_HOLDER_A_CLASS_ID);
HolderClassDesc<RenderElementHolderB> holderBDesc(L"RenderElementHolderB", RENDER_ELEMENT_HOLDER_B_CLASS_ID);
HolderClassDesc<RenderElementHolderC> holderCDesc(L"RenderElementHolderC", RENDER_ELEMENT_HOLDER_C_CLASS_ID);

// The getter and setter of each list; names number the lists from 1 when
// there are several.
FPInterfaceDesc& MakeDesc(Interface_ID id, const MCHAR* name, ClassDesc* cd, int numLists) {
  // Nothing here deletes the descriptor: each caller binds it to a function-local static, so it
  // lasts for the whole process.
  auto* desc = new FPInterfaceDesc(id, name, 0, cd, FP_MIXIN);
  for (int list = 0; list < numLists; ++list) {
    const std::wstring suffix = numLists > 1 ? std::to_wstring(list + 1) : std::wstring();
    // With three lists the getters get ids 0, 4 and 8, and each setter the id after its getter;
    // _dispatch_fn undoes this arithmetic, so both must use kIdsPerList.
    const auto getter = static_cast<FunctionID>(kIdsPerList * list);
    desc->AppendFunction(FPFunctionDef::Make(getter, (L"getNodeList" + suffix).c_str(), TYPE_INODE_TAB, {}))
        .AppendFunction(FPFunctionDef::Make(static_cast<FunctionID>(getter + 1), (L"setNodeList" + suffix).c_str(), TYPE_VOID,
                                 {FPParamDef::Positional(L"nodes", TYPE_INODE_TAB)}));
  }
  return *desc;
}

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  GetClassDirectory().AddClass(&holderADesc, whyNot);
  GetClassDirectory().AddClass(&holderBDesc, whyNot);
  GetClassDirectory().AddClass(&holderCDesc, whyNot);
  return true;
}();

} // namespace

// ---- the published interface

FPInterfaceDesc* RenderElementHolderInterface::GetDesc() { return holder_.GetHolderInterfaceDesc(); }

FPStatus RenderElementHolderInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
  // Id 9 gives list 9 / 4 = 2 and remainder 1, the third list's setter. Negative ids are refused
  // first because division truncates toward zero: -1 / 4 would be 0 and pick the first list.
  ExclList* list = fid >= 0 ? holder_.GetNodeList(fid / kIdsPerList) : nullptr;
  if (!list) return FPS_NO_SUCH_FUNCTION;
  switch (fid % kIdsPerList) {
  case 0: {
    const Tab<INode*> nodes = list->GetNodes();
    result.LoadNodeTab(&nodes);
    return FPS_OK;
  }
  case 1: {
    // at() raises the host's argument-range error for a missing argument.
    const FPValue& arg = p->params.at(0);
    // An argument of another type, or a null table, reaches SetNodes as an empty table.
    list->SetNodes(arg.type == TYPE_INODE_TAB && arg.n_tab ? *arg.n_tab : Tab<INode*>());
    return FPS_OK;
  }
  // Ids 2 and 3 of each group of four are unassigned and end here even when the list exists.
  default: return FPS_NO_SUCH_FUNCTION;
  }
}

// ---- the holders

RenderElementHolder::RenderElementHolder(int numLists) {
  // The index given to each ExclList is its position in lists_, the same number GetOwnedExclList
  // and GetExclListFirstRef take. Holding the lists by pointer keeps their addresses fixed while
  // the vector grows.
  for (int i = 0; i < numLists; ++i) lists_.push_back(std::make_unique<ExclList>(this, i));
}

BaseInterface* RenderElementHolder::GetInterface(Interface_ID id) {
  if (id == GetHolderInterfaceID()) return &fpi_;
  return IRenderElement::GetInterface(id);
}

ExclList* RenderElementHolder::GetOwnedExclList(int which) {
  return which >= 0 && which < NumNodeLists() ? lists_[static_cast<std::size_t>(which)].get() : nullptr;
}

// Sums the counts of the lists before this one. With counts 2, 0 and 3, list 2 starts at slot 2;
// passing the number of lists gives the total, 5, which is how NumRefs uses it.
int RenderElementHolder::GetExclListFirstRef(int which) {
  int first = 0;
  for (int i = 0; i < which && i < NumNodeLists(); ++i) first += lists_[static_cast<std::size_t>(i)]->Count();
  return first;
}

int RenderElementHolder::NumRefs() { return GetExclListFirstRef(NumNodeLists()); }

// Walks the lists, taking each count off i until i falls inside one. With counts 2, 0 and 3, slot
// 3 becomes 1 after the first list, passes the empty one and ends as entry 1 of list 2. The
// outputs mean something only when the result is true.
bool RenderElementHolder::Locate(int i, int& list, int& entry) {
  if (i < 0) return false;
  for (list = 0; list < NumNodeLists(); ++list) {
    const int count = lists_[static_cast<std::size_t>(list)]->Count();
    if (i < count) {
      entry = i;
      return true;
    }
    i -= count;
  }
  return false;
}

RefTargetHandle RenderElementHolder::GetReference(int i) {
  int list = 0, entry = 0;
  return Locate(i, list, entry) ? lists_[static_cast<std::size_t>(list)]->GetRef(entry) : nullptr;
}

void RenderElementHolder::SetReference(int i, RefTargetHandle rtarg) {
  int list = 0, entry = 0;
  if (Locate(i, list, entry)) lists_[static_cast<std::size_t>(list)]->SetRef(entry, rtarg);
}

IOResult RenderElementHolder::Save(ISave* isave) {
  for (int i = 0; i < NumNodeLists(); ++i) {
    // Three lists use chunks 0x0100 to 0x0102. Load recovers the list from the id alone, so
    // reordering the lists would change what existing scene files mean.
    const IOResult res = lists_[static_cast<std::size_t>(i)]->Save(isave, static_cast<USHORT>(kListChunk + i));
    if (res != IO_OK) return res;
  }
  return IO_OK;
}

IOResult RenderElementHolder::Load(ILoad* iload) {
  IOResult res = IO_OK;
  while ((res = iload->OpenChunk()) == IO_OK) {
    const int list = iload->CurChunkID() - kListChunk;
    // An id below kListChunk gives a negative index and one past the last list is too large; both
    // yield null, leaving res at IO_OK so the loop goes on to the next chunk.
    if (ExclList* nodes = GetOwnedExclList(list)) res = nodes->Load(iload);
    // The chunk is closed before res is tested, so a failed list load still leaves opens and
    // closes paired.
    iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  // IO_END from OpenChunk is the normal way out of the loop and counts as success; other results
  // are passed on.
  return res == IO_END ? IO_OK : res;
}

void RenderElementHolder::CopyListsInto(RenderElementHolder* copy) {
  for (int i = 0; i < NumNodeLists() && i < copy->NumNodeLists(); ++i) *copy->GetNodeList(i) = *GetNodeList(i);
}

void RenderElementHolderA::GetClassName(MSTR& s, bool) { s = MSTR::Literal(L"RenderElementHolderA"); }
void RenderElementHolderB::GetClassName(MSTR& s, bool) { s = MSTR::Literal(L"RenderElementHolderB"); }
void RenderElementHolderC::GetClassName(MSTR& s, bool) { s = MSTR::Literal(L"RenderElementHolderC"); }

namespace {

// The descriptors, made once and registered when the host library loads.
FPInterfaceDesc* HolderAInterfaceDesc() {
  // Built on the first call and reused afterwards; the 3 must match the list count given to the
  // RenderElementHolderA constructor, or published ids and lists would disagree.
  static FPInterfaceDesc& desc = MakeDesc(RENDER_ELEMENT_HOLDER_A_INTERFACE, L"RenderElementHolderA", &holderADesc, 3);
  return &desc;
}
FPInterfaceDesc* HolderBInterfaceDesc() {
  static FPInterfaceDesc& desc = MakeDesc(RENDER_ELEMENT_HOLDER_B_INTERFACE, L"RenderElementHolderB", &holderBDesc, 1);
  return &desc;
}
FPInterfaceDesc* HolderCInterfaceDesc() {
  static FPInterfaceDesc& desc = MakeDesc(RENDER_ELEMENT_HOLDER_C_INTERFACE, L"RenderElementHolderC", &holderCDesc, 1);
  return &desc;
}

[[maybe_unused]] const bool kDescsRegistered = [] {
  HolderAInterfaceDesc();
  HolderBInterfaceDesc();
  HolderCInterfaceDesc();
  return true;
}();

} // namespace

FPInterfaceDesc* RenderElementHolderA::GetHolderInterfaceDesc() { return HolderAInterfaceDesc(); }
FPInterfaceDesc* RenderElementHolderB::GetHolderInterfaceDesc() { return HolderBInterfaceDesc(); }
FPInterfaceDesc* RenderElementHolderC::GetHolderInterfaceDesc() { return HolderCInterfaceDesc(); }

ReferenceTarget* RenderElementHolderA::Clone(RemapDir& remap) {
  auto* copy = new RenderElementHolderA();
  // The lists are assigned straight from this holder without consulting remap, which only
  // BaseClone receives.
  CopyListsInto(copy);
  BaseClone(this, copy, remap);
  return copy;
}

ReferenceTarget* RenderElementHolderB::Clone(RemapDir& remap) {
  auto* copy = new RenderElementHolderB();
  CopyListsInto(copy);
  BaseClone(this, copy, remap);
  return copy;
}

ReferenceTarget* RenderElementHolderC::Clone(RemapDir& remap) {
  auto* copy = new RenderElementHolderC();
  CopyListsInto(copy);
  BaseClone(this, copy, remap);
  return copy;
}
