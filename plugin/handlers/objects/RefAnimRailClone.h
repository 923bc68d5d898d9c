// RefAnimRailClone: the record kind that follows the rail-clone object of
// another firm's plug-in: a RefAnimWithRefs whose object counts as edited
// only while the plug-in's "Style Editor" window is active (the object
// changes on its own while the user works elsewhere).
//
// Around a scene save the record sets the object's parameter 0 of block 3 to
// 1 when it is non-zero, once the file is written (PostSaveProc).
#pragma once

#include "handlers/objects/RefAnimWithRefs.h"

struct NotifyInfo;

class RefAnimRailClone : public RefAnimWithRefs {
public:
  RefAnimRailClone() = default;
  // Unregisters a pending post-save callback.
  ~RefAnimRailClone() override;

  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  // No capture: only a pre-save registers the post-save callback.
  void Collect(Animatable* root) override;
  void ReleaseExtraRefs() override;
  void MarkModified() override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x30038);

private:
  static void PostSaveProc(void* param, NotifyInfo* info);
};

ClassDesc2* GetRefAnimRailCloneDesc();
