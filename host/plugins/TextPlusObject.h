// TextPlusObject: stand-in of the host's multi-element text object
// (geometric object (0x6C3600A5, 0x11634EB8)). Reference 0 its parameter
// block 0 ("size", float; "elementMode", int parameter 16), reference 1
// empty, reference 2 its element list (a RefTargContainer) whose entries are
// the per-element nodes. Adding or removing an element tells the dependents
// message 0x102 (what the element count means to the object is its own
// business). The element nodes are ordinary scene nodes; the list only
// references them.
#pragma once

#include "objects/GeomObject.h"
#include "params/IParamBlock2.h"

class INode;
class RefTargContainer;

constexpr Class_ID TEXT_PLUS_OBJECT_CLASS_ID{0x6C3600A5, 0x11634EB8};

class TextPlusObject : public GeomObject {
public:
  enum ParamIDs : ParamID { kSize = 0, kElementMode = 16 };
  static constexpr RefMessage kElementsChanged = 0x102;

  // While loading, no block and no list (the scene reader restores them).
  explicit TextPlusObject(BOOL loading = FALSE);

  Class_ID ClassID() override { return TEXT_PLUS_OBJECT_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;

  RefTargContainer* GetElementList();
  // Appends node to the element list and tells the dependents.
  void AddElement(INode* node);

  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pblock_ : nullptr; }
  IParamBlock2* GetParamBlockByID(short id) override { return id == 0 ? pblock_ : nullptr; }
  int NumRefs() override { return 3; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumSubs() override { return 1; }
  Animatable* SubAnim(int i) override { return i == 0 ? pblock_ : nullptr; }
  MSTR SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override { return subNum == 0 ? 0 : -1; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }

  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"TextPlus"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  ReferenceTarget* Clone(RemapDir& remap) override;

private:
  IParamBlock2* pblock_ = nullptr;
  ReferenceTarget* elements_ = nullptr;
};
