/*
 * Keeps an ordered list of custom attributes for an animatable, attached to it as a property that
 * deletes the container when it goes. Inserting, setting and removing go through Edit, which makes
 * the reference changes with undo recording suspended, stores the lists before and after as one
 * record, and then tells the owner's dependents. PutAttribs swaps in a whole list for undo and
 * redo. List slots double as reference indices, so a slot has to exist before a reference can be
 * put in it.
 */
#include "CustAttribContainer.h"

#include "CustAttrib.h"
#include "CustAttribRestore.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "plugins/ClassDirectory.h"
#include "undo/Hold.h"

#include <algorithm>

namespace {

constexpr USHORT kCountChunk = 0x0100; // u32: the number of attributes

class CustAttribContainerClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 0; }
  void* Create(BOOL /*loading*/) override { return static_cast<Animatable*>(new CustAttribContainer()); }
  const MCHAR* ClassName() override { return L"Custom Attribute Container"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return L"CustAttribContainer"; }
  SClass_ID SuperClassID() override { return REF_MAKER_CLASS_ID; }
  Class_ID ClassID() override { return CUSTATTRIB_CONTAINER_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

[[maybe_unused]] const bool kRegistered = [] {
  static CustAttribContainerClassDesc desc;
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&desc, whyNot);
}();

// How an animatable keeps its container: the property deletes the container
// when the animatable goes.
class ContainerProperty : public AnimProperty {
public:
  explicit ContainerProperty(ICustAttribContainer* cc) : cc(cc) {}
  ~ContainerProperty() override {
    if (cc) cc->DeleteThis();
  }
  ContainerProperty(const ContainerProperty&) = delete;
  ContainerProperty& operator=(const ContainerProperty&) = delete;
  DWORD ID() override { return CUSTATTRIB_CONTAINER_PROPERTY_ID; }
  ICustAttribContainer* cc;
};

// The container's reference changes are recorded once for the whole list
// (CustAttribRestore).
class HoldSuspended {
public:
  // Pairing the calls in a scope object resumes recording however the scope is left.
  HoldSuspended() { theHold.Suspend(); }
  ~HoldSuspended() { theHold.Resume(); }
};

} // namespace

// Animatable's container members live with the container class.
ICustAttribContainer* Animatable::GetCustAttribContainer() {
  // Every path walk asks each animatable it meets, and most carry no
  // properties at all: those answer without the search.
  if (aprops_.empty()) return nullptr;
  // The unchecked cast relies on this id being used for ContainerProperty alone.
  auto* prop = static_cast<ContainerProperty*>(GetAProp(CUSTATTRIB_CONTAINER_PROPERTY_ID));
  return prop ? prop->cc : nullptr;
}

void Animatable::AllocCustAttribContainer() {
  // An existing container is kept, so repeated calls do not lose attributes.
  if (!GetAProp(CUSTATTRIB_CONTAINER_PROPERTY_ID)) AddAProp(new ContainerProperty(new CustAttribContainer(this)));
}

void Animatable::DeleteCustAttribContainer() { DeleteAProp(CUSTATTRIB_CONTAINER_PROPERTY_ID); }

void AdoptCustAttribContainer(Animatable* owner, ICustAttribContainer* cc) {
  if (!owner || !cc) return;
  // This deletes the container the owner has now, so cc must not be that same one.
  owner->DeleteCustAttribContainer();
  // The class descriptor creates containers without an owner. Until one is set, NotifyOwner has
  // nobody to tell.
  if (auto* host = dynamic_cast<CustAttribContainer*>(cc)) host->SetOwner(owner);
  owner->AddAProp(new ContainerProperty(cc));
}

void CloneCustAttribs(Animatable* from, Animatable* to, RemapDir& remap) {
  ICustAttribContainer* source = from ? from->GetCustAttribContainer() : nullptr;
  // Returning early for an empty source also avoids giving the target an empty container.
  if (!source || !to || source->GetNumCustAttribs() == 0) return;
  to->AllocCustAttribContainer();
  ICustAttribContainer* target = to->GetCustAttribContainer();
  for (int i = 0; i < source->GetNumCustAttribs(); ++i) {
    CustAttrib* attribute = source->GetCustAttrib(i);
    if (!attribute || !attribute->CheckCopyAttribTo(target)) continue;
    // Copies are added after any attributes the target already has. A clone that is missing or not
    // a CustAttrib is skipped.
    if (auto* copy = dynamic_cast<CustAttrib*>(remap.CloneRef(attribute))) target->AppendCustAttrib(copy);
  }
}

void CustAttribContainer::GetClassName(MSTR& s, bool /*localized*/) {
  s = MSTR::Literal(L"Custom Attribute Container");
}

CustAttrib* CustAttribContainer::GetCustAttrib(int i) {
  return i >= 0 && i < GetNumCustAttribs() ? attribs_[static_cast<std::size_t>(i)] : nullptr;
}

template <class Change>
void CustAttribContainer::Edit(Change change) {
  // Made before the change runs, because the record's constructor takes its copy of the old list.
  CustAttribRestore* rec = theHold.Holding() ? new CustAttribRestore(this) : nullptr;
  bool changed;
  {
    HoldSuspended suspended;
    changed = change();
  }
  if (!changed) {
    // A change that fails leaves neither an undo step nor a notification.
    delete rec;
    return;
  }
  if (rec) {
    rec->SetAfter(attribs_);
    // Has to come after the suspended scope has closed, since the record is meant for the hold
    // that was suspended there.
    theHold.Put(rec);
  }
  NotifyOwner();
}

void CustAttribContainer::InsertCustAttrib(int i, CustAttrib* attribute) {
  if (!attribute || attribute->TestAFlag(A_IS_DELETED)) return;
  // With 3 attributes, index -1 inserts at the front and index 10 at position 3, the end.
  const int at = std::clamp(i, 0, GetNumCustAttribs());
  Edit([&] {
    // SetReference ignores indices outside the list, so the empty slot is opened first and taken
    // out again if the reference is refused.
    attribs_.insert(attribs_.begin() + at, nullptr);
    if (ReplaceReference(at, attribute) == REF_SUCCEED) return true;
    attribs_.erase(attribs_.begin() + at);
    return false;
  });
}

void CustAttribContainer::SetCustAttrib(int i, CustAttrib* attribute) {
  // Setting the attribute already in the slot returns here, so it adds no undo step.
  if (i < 0 || i >= GetNumCustAttribs() || !attribute || attribute == GetCustAttrib(i)) return;
  Edit([&] { return ReplaceReference(i, attribute) == REF_SUCCEED; });
}

void CustAttribContainer::RemoveCustAttrib(int i) {
  if (i < 0 || i >= GetNumCustAttribs()) return;
  Edit([&] {
    ReplaceReference(i, nullptr);
    // A handler told of the release may have changed the list: drop the
    // emptied slot.
    if (i < GetNumCustAttribs() && !attribs_[static_cast<std::size_t>(i)]) {
      attribs_.erase(attribs_.begin() + i);
    } else if (auto it = std::find(attribs_.begin(), attribs_.end(), nullptr); it != attribs_.end()) {
      // The expected slot is gone or filled again, so the first empty slot found is dropped
      // instead.
      attribs_.erase(it);
    }
    return true;
  });
}

void CustAttribContainer::PutAttribs(const std::vector<CustAttrib*>& next) {
  {
    HoldSuspended suspended;
    // References are released while their slots still exist, and only then is the list resized.
    // The caller must keep the attributes in next alive through this, and next must not be
    // attribs_ itself, which is cleared before next is read.
    for (int i = GetNumCustAttribs() - 1; i >= 0; --i) ReplaceReference(i, nullptr);
    attribs_.assign(next.size(), nullptr);
    for (std::size_t i = 0; i < next.size(); ++i) ReplaceReference(static_cast<int>(i), next[i]);
  }
  NotifyOwner();
}

void CustAttribContainer::NotifyOwner() {
  // An owner that is null or not a ReferenceTarget is passed over.
  if (auto* target = dynamic_cast<ReferenceTarget*>(owner_))
    target->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

RefTargetHandle CustAttribContainer::GetReference(int i) { return GetCustAttrib(i); }

void CustAttribContainer::SetReference(int i, RefTargetHandle rtarg) {
  // A target of another class leaves the slot null.
  if (i >= 0 && i < GetNumCustAttribs()) attribs_[static_cast<std::size_t>(i)] = dynamic_cast<CustAttrib*>(rtarg);
}

Animatable* CustAttribContainer::SubAnim(int i) { return GetCustAttrib(i); }

MSTR CustAttribContainer::SubAnimName(int i, bool localized) {
  CustAttrib* attribute = GetCustAttrib(i);
  return attribute ? MSTR(attribute->GetName(localized)) : MSTR();
}

RefResult CustAttribContainer::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) {
  return REF_SUCCEED;
}

IOResult CustAttribContainer::Save(ISave* isave) {
  // Only the count is written here, because the attributes themselves are the container's
  // references.
  const ULONG count = static_cast<ULONG>(GetNumCustAttribs());
  ULONG nb = 0;
  isave->BeginChunk(kCountChunk);
  const IOResult res = isave->Write(&count, sizeof count, &nb);
  isave->EndChunk();
  return res;
}

IOResult CustAttribContainer::Load(ILoad* iload) {
  IOResult res;
  // Chunks with other ids are closed unread, and the loop goes on to the next one.
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kCountChunk) {
      ULONG count = 0, nb = 0;
      res = iload->Read(&count, sizeof count, &nb);
      if (res != IO_OK) return res;
      // Slots for the reference system to fill; a count the file cannot
      // back up with references stays empty slots, never a huge allocation.
      if (count > 0x10000) return IO_ERROR;
      // Counts up to 65536 are accepted, while 65537 already fails the load.
      attribs_.assign(count, nullptr);
    }
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  // IO_END is the normal way out of the loop and counts as success; other results go to the
  // caller.
  return res == IO_END ? IO_OK : res;
}
