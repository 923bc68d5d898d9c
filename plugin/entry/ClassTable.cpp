/*
 * Maps a class index to the descriptor the host receives for it. The table holds getter functions,
 * not descriptors, so it is a compile-time constant and reading it depends on no start-up order; a
 * getter runs only when its row is asked for. LibClassDesc passes the host's index straight to
 * ClassTableEntry, which checks it and calls that row's getter. LibNumberClasses reports the same
 * kNumClasses that sizes the array, so the count and the rows must change together. Too many rows
 * fail to compile, but too few compile and leave null getters at the end.
 */
#include "entry/ClassTable.h"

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
#include "helper/KelvaronsHelper.h"
#include "noderef/RefNode.h"
#include "records/EmptyBaseObject.h"
#include "records/EmptyController.h"
#include "records/EmptyShape.h"
#include "records/RefAnim.h"
#include "records/RefBase.h"
#include "records/RefHolder.h"
#include "records/RefMaterial.h"

#include <array>

namespace {

using DescriptorGetter = ClassDesc2* (*)();

// The order is part of the host contract: LibClassDesc(i) answers row i.
constexpr std::array<DescriptorGetter, kNumClasses> kClassTable = {
    GetKelvaronsHelperDesc, // 0
    GetRefBaseDesc, // 1
    GetRefNodeDesc, // 2
    GetRefMaterialDesc, // 3
    GetEmptyBaseObjectDesc, // 4
    GetEmptyControllerDesc, // 5
    GetRefHolderDesc, // 6
    GetRefAnimDesc, // 7
    GetRefAnimPblockDesc, // 8
    GetRefAnimPblock2Desc, // 9
    GetRefAnimIndepRefsDesc, // 10
    GetRefAnimCADesc, // 11
    GetRefAnimListCtrlDesc, // 12
    GetRefAnimWithRefsDesc, // 13
    GetRefAnimLocDepDesc, // 14
    GetRefAnimLinkCtrlDesc, // 15
    GetRefAnimBipDesc, // 16
    GetRefAnimPointObjDesc, // 17
    GetRefAnimStdLightDesc, // 18
    GetRefAnimPointModDesc, // 19
    GetRefAnimModDesc, // 20
    GetRefAnimWithRefsModDesc, // 21
    GetRefAnimPFSourceDesc, // 22
    GetRefAnimSkinDesc, // 23
    GetRefAnimMtlDesc, // 24
    GetRefAnimTexmapDesc, // 25
    GetRefAnimTextDesc, // 26
    GetRefAnimLinkedXFormDesc, // 27
    GetRefAnimClothDesc, // 28
    GetRefAnimConstraintDesc, // 29
    GetRefAnimMultiSubMtlDesc, // 30
    GetRefAnimReactionDesc, // 31
    GetRefAnimMorpherDesc, // 32
    GetRefAnimBevelProfileDesc, // 33
    GetRefAnimEulerDesc, // 34
    GetRefAnimPRSDesc, // 35
    GetRefAnimRWMSDesc, // 36
    GetRefAnimCATDesc, // 37
    GetRefAnimCamDesc, // 38
    GetRefAnimBooleanDesc, // 39
    GetRefAnimTextPlusDesc, // 40
    GetRefAnimDerivObjDesc, // 41
    GetRefAnimLayerCtrlDesc, // 42
    GetRefAnimXRefDesc, // 43
    GetRefAnimContainerDesc, // 44
    GetRefAnimCATCtrlDesc, // 45
    GetRefAnimDataChannelDesc, // 46
    GetRefAnimPFTestDesc, // 47
    GetEmptyShapeDesc, // 48
    GetRefAnimRailCloneDesc, // 49
    GetRefAnimBipCtrlDesc, // 50
    GetRefAnimForestDesc, // 51
    GetRefAnimLinkTMDesc, // 52
};

} // namespace

// The index arrives unchanged from LibClassDesc, so this is the one place where its range is
// checked. The getters return ClassDesc2 pointers, which convert here to the ClassDesc base that
// the host's interface uses.
ClassDesc* ClassTableEntry(int i) {
  // The test must come before the lookup, because operator[] of std::array checks nothing. It is
  // made on the signed value: -1 would turn into a huge index once cast to size_t. With 53
  // classes, 0 and 52 pass, while -1 and 53 answer null.
  if (i < 0 || i >= kNumClasses) return nullptr;
  // The trailing parentheses call the getter found in the row: i = 6 picks GetRefHolderDesc and
  // returns its result. The call has no null check, so every row needs a real getter.
  return kClassTable[static_cast<std::size_t>(i)]();
}
