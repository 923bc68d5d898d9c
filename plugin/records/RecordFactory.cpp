#include "records/RecordFactory.h"

#include "handlers/objects/RefAnimBevelProfile.h"
#include "handlers/objects/RefAnimBoolean.h"
#include "handlers/objects/RefAnimCA.h"
#include "handlers/objects/RefAnimCam.h"
#include "handlers/objects/RefAnimCloth.h"
#include "handlers/objects/RefAnimContainer.h"
#include "handlers/objects/RefAnimDataChannel.h"
#include "handlers/objects/RefAnimDerivObj.h"
#include "handlers/objects/RefAnimForest.h"
#include "handlers/objects/RefAnimIndepRefs.h"
#include "handlers/objects/RefAnimLinkedXForm.h"
#include "handlers/objects/RefAnimMod.h"
#include "handlers/objects/RefAnimMorpher.h"
#include "handlers/objects/RefAnimMtl.h"
#include "handlers/objects/RefAnimMultiSubMtl.h"
#include "handlers/objects/RefAnimPFSource.h"
#include "handlers/objects/RefAnimPFTest.h"
#include "handlers/objects/RefAnimPRS.h"
#include "handlers/objects/RefAnimPblock.h"
#include "handlers/objects/RefAnimPblock2.h"
#include "handlers/objects/RefAnimPointMod.h"
#include "handlers/objects/RefAnimPointObj.h"
#include "handlers/objects/RefAnimRWMS.h"
#include "handlers/objects/RefAnimRailClone.h"
#include "handlers/objects/RefAnimReaction.h"
#include "handlers/objects/RefAnimSkin.h"
#include "handlers/objects/RefAnimStdLight.h"
#include "handlers/objects/RefAnimTexmap.h"
#include "handlers/objects/RefAnimText.h"
#include "handlers/objects/RefAnimTextPlus.h"
#include "handlers/objects/RefAnimWithRefs.h"
#include "handlers/objects/RefAnimWithRefsMod.h"
#include "handlers/objects/RefAnimXRef.h"
#include "handlers/rigs/RefAnimBip.h"
#include "handlers/rigs/RefAnimBipCtrl.h"
#include "handlers/rigs/RefAnimCAT.h"
#include "handlers/rigs/RefAnimCATCtrl.h"
#include "handlers/rigs/RefAnimConstraint.h"
#include "handlers/rigs/RefAnimEuler.h"
#include "handlers/rigs/RefAnimLayerCtrl.h"
#include "handlers/rigs/RefAnimLinkCtrl.h"
#include "handlers/rigs/RefAnimLinkTM.h"
#include "handlers/rigs/RefAnimListCtrl.h"
#include "handlers/rigs/RefAnimLocDep.h"
#include "records/IKCreationGuard.h"

namespace {

RefAnimPblock2* MakePblock2(BYTE mode, int codeVariant) {
  auto* record = new RefAnimPblock2(mode);
  record->SetHoldOnOverride(codeVariant);
  return record;
}

} // namespace

RefAnim* CreateRefAnim(int code) {
  switch (code) {
  // 0x110013 and 0x44000B make the plain record too; it reports 0x10001, so
  // an owner that asks with the full code drops it again.
  case 0x10001:
  case 0x110013:
  case 0x44000B: return new RefAnim;
  case 0x1000E: return new RefAnimBip;
  case 0x10012: return new RefAnimPointMod;
  case 0x30003: return new RefAnimPblock;
  case 0x30006: return new RefAnimIndepRefs;
  case 0x30007: return new RefAnimCA;
  case 0x30008: return new RefAnimListCtrl;
  case 0x30009: return new RefAnimWithRefs;
  case 0x3000C: return new RefAnimLocDep;
  case 0x3000D: return new RefAnimLinkCtrl;
  case 0x30014: return new RefAnimMod;
  case 0x30015: return new RefAnimWithRefsMod;
  case 0x30016: return new RefAnimPFSource(1);
  case 0x30017: return new RefAnimPFSource(0);
  case 0x30018: return new RefAnimSkin;
  case 0x30019: return new RefAnimMorpher;
  case 0x3001A: return new RefAnimMtl;
  case 0x3001B: return new RefAnimTexmap;
  case 0x3001C: return new RefAnimText;
  case 0x3001D: return new RefAnimLinkedXForm;
  case 0x3001E: return new RefAnimCloth;
  case 0x3001F: return new RefAnimConstraint;
  case 0x30020: return new RefAnimMultiSubMtl;
  case 0x30024: return new RefAnimReaction;
  case 0x30025: return new RefAnimBevelProfile;
  case 0x30026: return new RefAnimEuler;
  case 0x30027: return new RefAnimPRS;
  case 0x30028: return new RefAnimRWMS;
  case 0x3002B: return new RefAnimCAT;
  case 0x3002D: return new RefAnimBoolean;
  case 0x3002E: return new RefAnimTextPlus;
  case 0x30031: return new RefAnimXRef;
  case 0x30036: return MakePblock2(0, 1);
  case 0x30038: return new RefAnimRailClone;
  case 0x30039: return new RefAnimBipCtrl;
  case 0x3003A: return new RefAnimForest;
  case 0x3003B: return new RefAnimLinkTM;
  case 0x90010: return new RefAnimPointObj;
  case 0x90032: return new RefAnimContainer;
  case 0xB0011: return new RefAnimStdLight;
  case 0xB002C: return new RefAnimCam;
  case 0xB002F: return new RefAnimDerivObj;
  case 0xB0030: return new RefAnimLayerCtrl;
  case 0xB0033: return new RefAnimCATCtrl;
  case 0xB0035: return new RefAnimDataChannel;
  case 0x230004: return MakePblock2(0, 0);
  case 0x230029: return MakePblock2(1, 0);
  case 0x23002A: return MakePblock2(2, 0);
  case 0x230037: return new RefAnimPFTest;
  case 0xE0034:
    ArmIKCreationGuard();
    return nullptr;
  default: return nullptr;
  }
}
