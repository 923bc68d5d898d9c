// DerivedObject: the host's derived objects, object-space and world-space
// (one class, two Class_IDs). Reference 0 is the object the stack applies
// to, references 1 to n the modifiers from the top down; sub-animatables are
// the modifiers from the top down, then the object. Scene files keep the
// modifier count and each ModContext's transform, box and local data (the
// modifier writes and reads its own local data). Made through CreateDerivedObject and
// CreateWSDerivedObject, and by the class directory when a file is read.
#pragma once

#include "IDerivedObject.h"
#include "ModContext.h"
#include "ModStackEntries.h"

#include <vector>

constexpr Class_ID DERIVED_OBJECT_CLASS_ID{0x48535420, 0x00000001};
constexpr Class_ID WS_DERIVED_OBJECT_CLASS_ID{0x48535421, 0x00000001};

class DerivedObject : public IDerivedObject {
public:
  explicit DerivedObject(bool worldSpace);
  ~DerivedObject() override;

  using Entry = ModStackEntry;
  // A stack as the undo records keep it.
  using Stack = std::vector<Entry>;

  Class_ID ClassID() override { return worldSpace_ ? WS_DERIVED_OBJECT_CLASS_ID : DERIVED_OBJECT_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  void* GetInterface(ULONG id) override;
  using IDerivedObject::GetInterface;

  void AddModifier(Modifier* mod, ModContext* mc = nullptr, int before = 0) override;
  void DeleteModifier(int index = 0) override;
  int NumModifiers() override { return static_cast<int>(stack_.size()); }
  Modifier* GetModifier(int index) override;
  void SetModifier(int index, Modifier* mod) override;
  ModContext* GetModContext(int index) override;
  Object* GetObjRef() override;
  RefResult ReferenceObject(Object* pob) override;
  bool IsWorldSpace() override { return worldSpace_; }

  // The pipeline shows the object below: the stand-in applies no geometry.
  ObjectState Eval(TimeValue t) override;
  void InitNodeName(MSTR& s) override;
  int IsRenderable() override;
  Object* FindBaseObject() override;
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }

  int NumRefs() override { return 1 + NumModifiers(); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumSubs() override { return NumModifiers() + 1; }
  Animatable* SubAnim(int i) override;
  MSTR SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override;
  // Modifiers can be deleted as sub-animatables (DeleteModifier); the object
  // cannot.
  BOOL CanDeleteSubAnim(int i) override { return GetModifier(i) != nullptr; }
  void DeleteSubAnim(int i) override { DeleteModifier(i); }
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                             RefMessage message, BOOL propagate) override;
  // The object and the modifiers through the remap (shared ones stay
  // shared), with copies of the ModContexts.
  ReferenceTarget* Clone(RemapDir& remap) override;

  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  // The current stack, for the undo record.
  Stack GetStack() const { return stack_.Copy(); }
  // Makes the stack next (undo and redo), sharing its ModContexts, and tells
  // the dependents.
  void PutStack(const Stack& next);

private:
  // Tells the dependents that the stack changed.
  void NotifyStackChanged();
  // Reads the run of usual chunks at the read position (the count, and
  // contexts of a transform and a box) in one step, when the stream lends
  // their bytes (ILoad::ChunksAhead); the contexts go on the stack. True
  // when it took every chunk of the level (LentChunks::TookAll).
  bool LoadUsualChunks(ILoad* iload, ULONG& count);
  // After a file is read: each modifier reads the local data kept for it.
  void LoadPendingLocalData();

  bool worldSpace_;
  Object* obj_ = nullptr;
  ModStackEntries stack_;
  // Local data read from a file, as chunk bytes per stack entry, until the
  // modifiers are known.
  std::vector<std::pair<std::size_t, std::vector<BYTE>>> pendingLocalData_;
};
