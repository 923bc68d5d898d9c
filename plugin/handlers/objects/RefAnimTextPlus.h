// RefAnimTextPlus: the record kind that follows the multi-element text
// object, whose per-element nodes live in a node list held by the object
// (its reference 2, a reference-target container). It watches the object as
// RefAnimWithRefs does, without mirroring anything.
//
// Once the record carries any override bit, every Collect (unload,
// pre-save, duplicate) takes the element nodes out of the list, keeps them
// (by handle: the record holds no reference to them), sets the object's
// parameter 16 to 0 and marks the nodes' wire colour as overridden; after
// the save (PostSaveProc) or the duplicate (ReleaseExtraRefs) they go back
// and parameter 16 is restored. After a reload Override hands the fresh
// element nodes to the local object and makes the missing ones. New element
// nodes that appear while the user works join the reference at once.
//
// Persistence: 0x29 the base chunks; 0x2A the element count and the kept
// parameter 16.
#pragma once

#include "handlers/objects/RefAnimWithRefs.h"
#include "refs/RefTypes.h"

#include <vector>

class INode;
class RefTargContainer;
struct NotifyInfo;

class RefAnimTextPlus : public RefAnimWithRefs {
public:
  static constexpr USHORT kElementsChunk = 0x2A;
  static constexpr RefMessage kElementsChanged = 0x102;
  static constexpr short kParam16 = 16;

  RefAnimTextPlus() = default;
  // Unregisters a pending post-save callback.
  ~RefAnimTextPlus() override;

  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  ReferenceTarget* Clone(RemapDir& remap) override;

  // The base bind (no mirror), then the element count.
  void SetAnim(ReferenceTarget* anim) override;
  void Collect(Animatable* root) override;
  void ReleaseExtraRefs() override;
  void Override(Animatable* root) override;

  // The entries of object's element list that are scene nodes, each once,
  // in list order.
  static Tab<INode*> GetElementNodes(ReferenceTarget* object);
  // Integer parameter 16 of the tracked object's block 0 at time 0.
  void SetParam16(int value);

  int GetElementCount() const { return elementCount; }
  int GetParam16Value() const { return param16Value; }
  // The kept element nodes that still exist, in order.
  Tab<INode*> GetKeptElementNodes() const;

  static constexpr Class_ID kClassID = RefAnimClassID(0x3002E);

private:
  static void PostSaveProc(void* param, NotifyInfo* info);
  void WatchElements(RefTargetHandle from, RefMessage message);

  int elementCount = 0;
  int param16Value = 0;
  std::vector<AnimHandle> keptElementNodes;
};

// A new element node for index below parent (when given): an editable mesh
// named "ElementNode_%04i" whose position, rotation and scale run through
// list controllers with the node's controller as entry 0, named "Text
// Control", and a new default controller as the active entry 1. Null when
// the object or the node cannot be made.
INode* MakeTextPlusElementNode(int index, INode* parent);

ClassDesc2* GetRefAnimTextPlusDesc();
