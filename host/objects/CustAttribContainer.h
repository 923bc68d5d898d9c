// CustAttribContainer: the host's custom-attribute container (see
// ICustAttribContainer.h). Reference i is attribute i. The owner keeps its
// container as an animatable property (id CUSTATTRIB_CONTAINER_PROPERTY_ID),
// which deletes the container with the owner. Scene files keep the attribute
// count; the scene writer saves an object's container with it and the reader
// gives it back through AdoptCustAttribContainer.
#pragma once

#include "ICustAttribContainer.h"

#include <vector>

constexpr DWORD CUSTATTRIB_CONTAINER_PROPERTY_ID = 0x48535440;

class CustAttribContainer : public ICustAttribContainer {
public:
  explicit CustAttribContainer(Animatable* owner = nullptr) : owner_(owner) {}

  int GetNumCustAttribs() override { return static_cast<int>(attribs_.size()); }
  CustAttrib* GetCustAttrib(int i) override;
  void AppendCustAttrib(CustAttrib* attribute) override { InsertCustAttrib(GetNumCustAttribs(), attribute); }
  void InsertCustAttrib(int i, CustAttrib* attribute) override;
  void SetCustAttrib(int i, CustAttrib* attribute) override;
  void RemoveCustAttrib(int i) override;
  Animatable* GetOwner() override { return owner_; }

  void GetClassName(MSTR& s, bool localized = true) override;
  // The container belongs to its owner: the reference system never deletes it.
  BOOL CanAutoDelete() override { return FALSE; }
  int NumRefs() override { return GetNumCustAttribs(); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumSubs() override { return GetNumCustAttribs(); }
  Animatable* SubAnim(int i) override;
  MSTR SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override { return subNum >= 0 && subNum < NumSubs() ? subNum : -1; }
  // Attributes can be deleted as sub-animatables (RemoveCustAttrib).
  BOOL CanDeleteSubAnim(int i) override { return GetCustAttrib(i) != nullptr; }
  void DeleteSubAnim(int i) override { RemoveCustAttrib(i); }
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                             RefMessage message, BOOL propagate) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  // The attributes, for the undo record.
  std::vector<CustAttrib*> GetAttribs() const { return attribs_; }
  // Makes the list next (undo and redo) and tells the owner's dependents.
  void PutAttribs(const std::vector<CustAttrib*>& next);
  void SetOwner(Animatable* owner) { owner_ = owner; }

private:
  // Runs change (which edits the list through references) as one undoable
  // step, then tells the owner's dependents.
  template <class Change>
  void Edit(Change change);
  void NotifyOwner();

  Animatable* owner_;
  std::vector<CustAttrib*> attribs_;
};

// Gives owner the container cc that the scene reader made for it, in place of
// any it has.
void AdoptCustAttribContainer(Animatable* owner, ICustAttribContainer* cc);
// Gives to copies (through remap) of the attributes of from's container that
// allow it (CustAttrib::CheckCopyAttribTo); nothing when from has none.
void CloneCustAttribs(Animatable* from, Animatable* to, RemapDir& remap);
