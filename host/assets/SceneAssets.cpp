// The asset enumeration's walk: the default of every reference maker, and
// the scene's (Interface::EnumAuxFiles).
#include "AssetEnumCallback.h"
#include "IAssetManager.h"
#include "IPathConfigMgr.h"
#include "objects/ICustAttribContainer.h"
#include "scene/INode.h"
#include "scene/Interface.h"

void ReferenceMaker::EnumAuxFiles(AssetEnumCallback& callback, DWORD flags) {
  if (flags & FILE_ENUM_CHECK_AWORK1) {
    if (TestAFlag(A_WORK1)) return;
    SetAFlag(A_WORK1);
  }
  if (ICustAttribContainer* cc = GetCustAttribContainer()) cc->EnumAuxFiles(callback, flags);
  for (int i = 0; i < NumRefs(); ++i)
    if (ReferenceTarget* target = GetReference(i)) target->EnumAuxFiles(callback, flags);
}

void Interface::EnumAuxFiles(AssetEnumCallback& callback, DWORD flags) {
  Animatable::EnumerateAll([](Animatable* anim) {
    anim->ClearAFlag(A_WORK1);
    return true;
  });
  flags |= FILE_ENUM_CHECK_AWORK1;
  INode* root = GetRootNode();
  // The external-reference entries' files are read by the scene as well.
  for (int i = 0; i < root->GetXRefFileCount(); ++i)
    IPathConfigMgr::GetPathConfigMgr()->RecordInputAsset(root->GetXRefFile(i), callback, flags);
  EnumerateNodes([&](INode* node) {
    node->EnumAuxFiles(callback, flags);
    return true;
  });
}
