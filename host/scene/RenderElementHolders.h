// Stand-ins of three render-element classes of other plug-ins that keep node
// lists and publish them through a function-publishing interface of their
// own, as plug-ins that keep nodes in their lists read and write them:
//
//   class                  Class_ID                  Interface_ID              lists  get / set ids
//   RenderElementHolderA   (0x963A9436, 0x30D57A4A)  (0x21482D22, 0x2F863572)  3      0, 4, 8 / 1, 5, 9
//   RenderElementHolderB   (0x6D5C764B, 0x084F18FD)  (0x540F10A8, 0x30521421)  1      0 / 1
//   RenderElementHolderC   (0x7E99293C, 0x0A9013C7)  (0x3E9F3354, 0x13DC2F00)  1      0 / 1
//
// A getter answers the list as a node table (TYPE_INODE_TAB, null entries for
// nodes deleted since); a setter takes one node table and makes it the list
// (null entries, repeats and nodes out of the scene are left out). Each list
// is an ExclList in the holder's slots: the holder depends on the nodes,
// saves them, and its changes are undoable. Nothing else of those classes is
// stood in for.
#pragma once

#include "RenderElementMgr.h"
#include "objects/ExclList.h"
#include "script/FPInterface.h"

#include <memory>
#include <vector>

class RenderElementHolder;

// The published interface of a holder.
class RenderElementHolderInterface : public FPMixinInterface {
public:
  explicit RenderElementHolderInterface(RenderElementHolder& holder) : holder_(holder) {}
  FPInterfaceDesc* GetDesc() override;

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

private:
  RenderElementHolder& holder_;
};

class RenderElementHolder : public IRenderElement, public ExclListOwner {
public:
  // The scene-file chunk of list i is kListChunk + i.
  static constexpr USHORT kListChunk = 0x0100;

  int NumNodeLists() const { return static_cast<int>(lists_.size()); }
  // Null outside 0..NumNodeLists()-1.
  ExclList* GetNodeList(int i) { return GetOwnedExclList(i); }
  // The id of the published interface.
  virtual Interface_ID GetHolderInterfaceID() = 0;
  virtual FPInterfaceDesc* GetHolderInterfaceDesc() = 0;

  using IRenderElement::GetInterface;
  BaseInterface* GetInterface(Interface_ID id) override;

  // The lists' nodes, list after list.
  int NumRefs() override;
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  // Changes of the listed nodes are no change of the element.
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_STOP;
  }
  IOResult Save(ISave* isave) override;
  // Chunks of lists the holder does not have are skipped.
  IOResult Load(ILoad* iload) override;

  ExclList* GetOwnedExclList(int which) override;
  int GetExclListFirstRef(int which) override;

protected:
  explicit RenderElementHolder(int numLists);
  // Gives copy this holder's lists.
  void CopyListsInto(RenderElementHolder* copy);

private:
  // Which list holds slot i, and where in it; false past the last list.
  bool Locate(int i, int& list, int& entry);

  std::vector<std::unique_ptr<ExclList>> lists_;
  RenderElementHolderInterface fpi_{*this};
};

constexpr Class_ID RENDER_ELEMENT_HOLDER_A_CLASS_ID{0x963A9436, 0x30D57A4A};
constexpr Class_ID RENDER_ELEMENT_HOLDER_B_CLASS_ID{0x6D5C764B, 0x084F18FD};
constexpr Class_ID RENDER_ELEMENT_HOLDER_C_CLASS_ID{0x7E99293C, 0x0A9013C7};
constexpr Interface_ID RENDER_ELEMENT_HOLDER_A_INTERFACE{0x21482D22, 0x2F863572};
constexpr Interface_ID RENDER_ELEMENT_HOLDER_B_INTERFACE{0x540F10A8, 0x30521421};
constexpr Interface_ID RENDER_ELEMENT_HOLDER_C_INTERFACE{0x3E9F3354, 0x13DC2F00};

class RenderElementHolderA : public RenderElementHolder {
public:
  RenderElementHolderA() : RenderElementHolder(3) {}
  Class_ID ClassID() override { return RENDER_ELEMENT_HOLDER_A_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  Interface_ID GetHolderInterfaceID() override { return RENDER_ELEMENT_HOLDER_A_INTERFACE; }
  FPInterfaceDesc* GetHolderInterfaceDesc() override;
  ReferenceTarget* Clone(RemapDir& remap) override;
};

class RenderElementHolderB : public RenderElementHolder {
public:
  RenderElementHolderB() : RenderElementHolder(1) {}
  Class_ID ClassID() override { return RENDER_ELEMENT_HOLDER_B_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  Interface_ID GetHolderInterfaceID() override { return RENDER_ELEMENT_HOLDER_B_INTERFACE; }
  FPInterfaceDesc* GetHolderInterfaceDesc() override;
  ReferenceTarget* Clone(RemapDir& remap) override;
};

class RenderElementHolderC : public RenderElementHolder {
public:
  RenderElementHolderC() : RenderElementHolder(1) {}
  Class_ID ClassID() override { return RENDER_ELEMENT_HOLDER_C_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  Interface_ID GetHolderInterfaceID() override { return RENDER_ELEMENT_HOLDER_C_INTERFACE; }
  FPInterfaceDesc* GetHolderInterfaceDesc() override;
  ReferenceTarget* Clone(RemapDir& remap) override;
};
