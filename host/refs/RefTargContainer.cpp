/*
 * Keeps an ordered list of references whose list index is also the reference index. Items are
 * changed through ReplaceReference and DeleteReference, while SetReference only stores the pointer
 * in an existing slot. Save writes just the count; Load makes that many slots, without which
 * SetReference would ignore the index.
 */
#include "RefTargContainer.h"

#include "io/ILoad.h"
#include "io/ISave.h"
#include "plugins/ClassDesc.h"
#include "plugins/ClassDirectory.h"

namespace {

constexpr USHORT kCountChunk = 0x0100;
constexpr int kMaxItemsRead = 1 << 20;

class RefTargContainerClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 0; }
  void* Create(BOOL /*loading*/) override { return static_cast<Animatable*>(new RefTargContainer()); }
  const MCHAR* ClassName() override { return L"ReferenceTargetContainer"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return REFTARG_CONTAINER_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

RefTargContainerClassDesc containerDesc;

// Initialized after containerDesc, which stands above it, so the directory is handed a constructed
// descriptor.
[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&containerDesc, whyNot);
}();

} // namespace

void RefTargContainer::GetClassName(MSTR& s, bool /*localized*/) { s = containerDesc.ClassName(); }

ReferenceTarget* RefTargContainer::GetItem(int i) const { return i >= 0 && i < GetNumItems() ? items_[i] : nullptr; }

// The empty slot comes first because SetReference drops an index past the end: with 3 items, the
// count is 4 before index 3 is set.
int RefTargContainer::AppendItem(ReferenceTarget* target) {
  ReferenceTarget* none = nullptr;
  items_.Append(1, &none);
  const int index = GetNumItems() - 1;
  ReplaceReference(index, target);
  return index;
}

void RefTargContainer::SetItem(int i, ReferenceTarget* target) {
  if (i >= 0 && i < GetNumItems()) ReplaceReference(i, target);
}

void RefTargContainer::RemoveItem(int i) {
  if (i < 0 || i >= GetNumItems()) return;
  DeleteReference(i);
  // Tested again, as the count may have changed during DeleteReference.
  if (i < GetNumItems()) items_.Delete(i, 1);
}

void RefTargContainer::SetReference(int i, RefTargetHandle target) {
  if (i >= 0 && i < GetNumItems()) items_[i] = target;
}

IOResult RefTargContainer::Save(ISave* isave) {
  const int count = GetNumItems();
  ULONG written = 0;
  isave->BeginChunk(kCountChunk);
  const IOResult res = isave->Write(&count, sizeof(count), &written);
  isave->EndChunk();
  return res;
}

IOResult RefTargContainer::Load(ILoad* iload) {
  IOResult res = IO_OK;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kCountChunk) {
      int count = 0;
      ULONG read = 0;
      res = iload->Read(&count, sizeof(count), &read);
      if (res != IO_OK) return res;
      // Checked before the list is sized: 1048576 still passes, one more or a negative count
      // fails.
      if (count < 0 || count > kMaxItemsRead) return IO_ERROR;
      items_.SetCount(count);
    }
    // A chunk with another ID is closed unread, and the loop goes on.
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

ReferenceTarget* RefTargContainer::Clone(RemapDir& remap) {
  auto* copy = new RefTargContainer();
  // The copy refers to the same targets, not to clones; null items are appended too, keeping later
  // indexes aligned.
  for (int i = 0; i < GetNumItems(); ++i) copy->AppendItem(items_[i]);
  BaseClone(this, copy, remap);
  return copy;
}
