// Animatable: the root of everything in a scene. Class identity, interface
// queries, sub-animatables, animatable properties, flag words and process-wide
// handles. Handles are never reused within a process, so a stale handle finds
// nothing rather than a different object.
#pragma once

#include "AnimProperty.h"
#include "LinkList.h"
#include "RefTypes.h"
#include "core/BaseInterface.h"
#include "core/BlockHeap.h"
#include "core/ClassId.h"
#include "core/Tab.h"
#include "core/WStr.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>

class IParamBlock2;
class ICustAttribContainer;
class ReferenceTarget;

class Animatable {
public:
  Animatable();
  Animatable(const Animatable&) = delete;
  Animatable& operator=(const Animatable&) = delete;
  virtual ~Animatable();

  // Every scene object's block comes from the host's heap (core/BlockHeap.h),
  // plug-ins' objects too: a scene makes and frees them by the thousand.
  static void* operator new(std::size_t bytes) { return BlockHeap::Allocate(bytes); }
  static void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept;
  static void operator delete(void* block) noexcept { BlockHeap::Free(block); }
  static void operator delete(void* block, const std::nothrow_t&) noexcept { BlockHeap::Free(block); }

  // Frees the object. A second call while the object is being deleted (from a
  // message handler during its own deletion) does nothing: deletion starts by
  // setting A_IS_DELETED. Overrides that free the object themselves must keep
  // that guard (test A_IS_DELETED first, or call Animatable::DeleteThis).
  virtual void DeleteThis();

  virtual Class_ID ClassID() { return Class_ID(0, 0); }
  virtual SClass_ID SuperClassID() = 0;
  virtual void GetClassName(MSTR& s, bool localized = true);

  // Class tests that cost a virtual call, for paths that ask them of every
  // object (a dynamic_cast walks the whole class hierarchy): whether this is
  // a ReferenceMaker, and this as a ReferenceTarget (null when it is none).
  // Unlike ReferenceMaker::IsRefTarget, which a target may answer FALSE so
  // that messages stop at it, AsReferenceTarget answers the class alone.
  virtual BOOL IsRefMaker() { return FALSE; }
  virtual ReferenceTarget* AsReferenceTarget() { return nullptr; }

  // Interface queries: by number (host-defined ids) and by Interface_ID.
  virtual void* GetInterface(ULONG id);
  virtual BaseInterface* GetInterface(Interface_ID id);

  // Sub-animatables: the tree the track view shows and records walk.
  virtual int NumSubs() { return 0; }
  virtual Animatable* SubAnim(int /*i*/) { return nullptr; }
  virtual MSTR SubAnimName(int /*i*/, bool localized = true);
  // The reference index behind sub-animatable i, or -1.
  virtual int SubNumToRefNum(int /*subNum*/) { return -1; }
  virtual BOOL CanAssignController(int /*subAnim*/) { return FALSE; }
  virtual BOOL AssignController(Animatable* /*control*/, int /*subAnim*/) { return FALSE; }
  virtual BOOL CanDeleteSubAnim(int /*i*/) { return FALSE; }
  virtual void DeleteSubAnim(int /*i*/) {}
  // Copy permission: whether this animatable may be copied and pasted.
  virtual BOOL CanCopyAnim() { return TRUE; }

  // Parameter blocks this animatable exposes.
  virtual int NumParamBlocks() { return 0; }
  virtual IParamBlock2* GetParamBlock(int /*i*/) { return nullptr; }
  virtual IParamBlock2* GetParamBlockByID(short /*id*/) { return nullptr; }

  // Custom attributes: the container, null until AllocCustAttribContainer
  // makes one. The animatable owns its container (kept as an animatable
  // property) and deletes it when it goes. These three are defined with the
  // container class (host/objects/CustAttribContainer.cpp).
  virtual ICustAttribContainer* GetCustAttribContainer();
  void AllocCustAttribContainer();
  void DeleteCustAttribContainer();

  // Generic property hooks; the default keeps nothing.
  virtual int SetProperty(ULONG /*id*/, void* /*data*/) { return 0; }
  virtual void* GetProperty(ULONG /*id*/) { return nullptr; }

  // Animatable properties, owned by this object.
  // Finding, adding and taking off are defined here: a merge marks every
  // node of the scene and takes the mark off again, a save's and a reload's
  // records look for their target's record once a node, and a call apiece
  // would cost as much as the list's own work (mostly one entry).
  AnimProperty* GetAProp(DWORD id) {
    for (AnimProperty* prop : aprops_)
      if (prop->ID() == id) return prop;
    return nullptr;
  }
  void AddAProp(AnimProperty* prop) {
    if (prop) aprops_.push_back(prop);
  }
  // Deletes the property with that id (unless it answers DontDelete); answers
  // whether one was there.
  bool DeleteAProp(DWORD id);
  // Takes every entry that is prop off the list without deleting it; answers
  // whether one was there.
  bool RemoveAProp(AnimProperty* prop) {
    if (!prop) return false;
    // Mostly the mark is there once, pushed last, and the search alone finds
    // it so.
    const auto first = aprops_.find(prop);
    if (first == aprops_.end()) return false;
    if (first + 1 == aprops_.end()) aprops_.pop_back();
    else aprops_.EraseAll(prop);
    return true;
  }
  int NumAProps() const { return static_cast<int>(aprops_.size()); }

  void SetAFlag(DWORD mask) { aflag_ |= mask; }
  void ClearAFlag(DWORD mask) { aflag_ &= ~mask; }
  bool TestAFlag(DWORD mask) const { return (aflag_ & mask) != 0; }

  // Inline: every link, release and walk of the reference system asks them.
  static AnimHandle GetHandleByAnim(Animatable* anim) { return anim ? anim->handle_ : 0; }
  static Animatable* GetAnimByHandle(AnimHandle handle) {
    const std::size_t at = handle / kHandlePage;
    if (at >= handlePageCount_) return nullptr;
    Animatable* const* page = handlePages_[at];
    return page ? page[handle % kHandlePage] : nullptr;
  }

  // Every live animatable, in creation order (for host-wide enumerations).
  // visit answers false to stop. Animatables created during the walk are
  // visited too; deleted ones are skipped.
  static void EnumerateAll(const std::function<bool(Animatable*)>& visit);

  // The callback of EnumerateAllAnimatables: proc answers false to stop.
  class EnumAnimList {
  public:
    virtual ~EnumAnimList() = default;
    virtual bool proc(Animatable* theAnim) = 0;
  };
  // EnumerateAll through a callback object.
  static void EnumerateAllAnimatables(EnumAnimList& enumProcObject);

private:
  friend class ReachWalk;

  // The live animatables by handle (Animatable.cpp keeps them): page
  // handle / kHandlePage, null once every animatable in it is gone, holds
  // slot handle % kHandlePage. Both are read by the inline lookup and
  // follow every change of the page list.
  static constexpr AnimHandle kHandlePage = 512;
  static Animatable* const* const* handlePages_;
  static std::size_t handlePageCount_;

  LinkList<AnimProperty, 1> aprops_;
  DWORD aflag_ = 0;
  // The mark of the cycle check's walk that met this object last, 0 for none
  // (ReachWalk.h): bookkeeping of a question asked of a const object, kept
  // in the room the alignment of handle_ leaves after aflag_.
  mutable std::uint32_t reachStamp_ = 0;
  AnimHandle handle_;
};
