/*
 * Turns a kind code into a newly made record through one switch. A case names the class, and Make
 * or MakePblock2 hands the size of the path room to RefAnim::MakeWithPathRoom. RefAnimPFSource and
 * RefAnimPblock2 serve several codes each, told apart by a constructor argument or by a value set
 * right after the making. A code without a class gives null, and so does the one code that arms a
 * guard instead.
 */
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

// Kind has to be named by the caller, as no argument tells it. The result is returned as RefAnim*,
// so a class that does not derive from RefAnim fails to compile here.
template <class Kind, class... Args> RefAnim* Make(std::size_t pathBytes, Args... args) {
  return RefAnim::MakeWithPathRoom<Kind>(pathBytes, args...);
}

// Four codes share this class: mode goes to the constructor, codeVariant is set on the finished
// record. That second step needs the pointer as RefAnimPblock2, which Make would already have
// turned into RefAnim*.
RefAnim* MakePblock2(std::size_t pathBytes, BYTE mode, int codeVariant) {
  auto* record = RefAnim::MakeWithPathRoom<RefAnimPblock2>(pathBytes, mode);
  record->SetHoldOnOverride(codeVariant);
  return record;
}

} // namespace

RefAnim* CreateRefAnim(int code, std::size_t pathBytes) {
  // The whole code is matched, high bits included: 0x230004 has a case, while 0x30004 falls to the
  // default and gives null.
  switch (code) {
  // 0x110013 and 0x44000B make the plain record too; it reports 0x10001, so
  // an owner that asks with the full code drops it again.
  case 0x10001:
  case 0x110013:
  case 0x44000B: return Make<RefAnim>(pathBytes);
  case 0x1000E: return Make<RefAnimBip>(pathBytes);
  case 0x10012: return Make<RefAnimPointMod>(pathBytes);
  case 0x30003: return Make<RefAnimPblock>(pathBytes);
  case 0x30006: return Make<RefAnimIndepRefs>(pathBytes);
  case 0x30007: return Make<RefAnimCA>(pathBytes);
  case 0x30008: return Make<RefAnimListCtrl>(pathBytes);
  case 0x30009: return Make<RefAnimWithRefs>(pathBytes);
  case 0x3000C: return Make<RefAnimLocDep>(pathBytes);
  case 0x3000D: return Make<RefAnimLinkCtrl>(pathBytes);
  case 0x30014: return Make<RefAnimMod>(pathBytes);
  case 0x30015: return Make<RefAnimWithRefsMod>(pathBytes);
  // The argument, 1 here and 0 for the next code, is all that tells these two apart.
  case 0x30016: return Make<RefAnimPFSource>(pathBytes, 1);
  case 0x30017: return Make<RefAnimPFSource>(pathBytes, 0);
  case 0x30018: return Make<RefAnimSkin>(pathBytes);
  case 0x30019: return Make<RefAnimMorpher>(pathBytes);
  case 0x3001A: return Make<RefAnimMtl>(pathBytes);
  case 0x3001B: return Make<RefAnimTexmap>(pathBytes);
  case 0x3001C: return Make<RefAnimText>(pathBytes);
  case 0x3001D: return Make<RefAnimLinkedXForm>(pathBytes);
  case 0x3001E: return Make<RefAnimCloth>(pathBytes);
  case 0x3001F: return Make<RefAnimConstraint>(pathBytes);
  case 0x30020: return Make<RefAnimMultiSubMtl>(pathBytes);
  case 0x30024: return Make<RefAnimReaction>(pathBytes);
  case 0x30025: return Make<RefAnimBevelProfile>(pathBytes);
  case 0x30026: return Make<RefAnimEuler>(pathBytes);
  case 0x30027: return Make<RefAnimPRS>(pathBytes);
  case 0x30028: return Make<RefAnimRWMS>(pathBytes);
  case 0x3002B: return Make<RefAnimCAT>(pathBytes);
  case 0x3002D: return Make<RefAnimBoolean>(pathBytes);
  case 0x3002E: return Make<RefAnimTextPlus>(pathBytes);
  case 0x30031: return Make<RefAnimXRef>(pathBytes);
  // Mode 0, as for 0x230004; the variant, 1 here and 0 there, makes the difference.
  case 0x30036: return MakePblock2(pathBytes, 0, 1);
  case 0x30038: return Make<RefAnimRailClone>(pathBytes);
  case 0x30039: return Make<RefAnimBipCtrl>(pathBytes);
  case 0x3003A: return Make<RefAnimForest>(pathBytes);
  case 0x3003B: return Make<RefAnimLinkTM>(pathBytes);
  case 0x90010: return Make<RefAnimPointObj>(pathBytes);
  case 0x90032: return Make<RefAnimContainer>(pathBytes);
  case 0xB0011: return Make<RefAnimStdLight>(pathBytes);
  case 0xB002C: return Make<RefAnimCam>(pathBytes);
  case 0xB002F: return Make<RefAnimDerivObj>(pathBytes);
  case 0xB0030: return Make<RefAnimLayerCtrl>(pathBytes);
  case 0xB0033: return Make<RefAnimCATCtrl>(pathBytes);
  case 0xB0035: return Make<RefAnimDataChannel>(pathBytes);
  // This code and the next two share variant 0 and differ in mode: 0, 1 and 2.
  case 0x230004: return MakePblock2(pathBytes, 0, 0);
  case 0x230029: return MakePblock2(pathBytes, 1, 0);
  case 0x23002A: return MakePblock2(pathBytes, 2, 0);
  case 0x230037: return Make<RefAnimPFTest>(pathBytes);
  case 0xE0034:
    // Happens at any call with this code, so asking merely to see whether a record comes back arms
    // the guard as well.
    ArmIKCreationGuard();
    return nullptr;
  // Null rather than a plain record, which would report 0x10001 for a code that has no class.
  default: return nullptr;
  }
}
