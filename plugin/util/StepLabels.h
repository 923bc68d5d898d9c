// Step labels: the string-table ids that operations record as the last step
// they reached and that failure reports print after "LastOperation: " or
// "Last Operation: ". An operation keeps its step in a local int starting at
// StepNone; records keep theirs in a field. A negative step prints nothing.
#pragma once

#include "core/HostTypes.h"

enum StepLabel : int {
  StepNone = -1,

  // Load.
  StepLoadCleaned = 81,
  StepLoadMerged = 82,
  StepLoadLayersCollected = 83,
  StepLoadLayersParentCollected = 84,
  StepLoadMaterialsMonitored = 85,
  StepLoadNodesToDeleteCollected = 86,
  StepLoadNodesMonitored = 87,
  StepLoadMaterialsAddedToScene = 88,
  StepLoadNodesDeleted = 89,
  StepLoadPreLoaded = 90,
  StepLoadUndoCleared = 91,

  // Unload.
  StepUnloadUndoCleared = 92,
  StepUnloadHoldChecked = 93,
  StepUnloadRemembered = 94,
  StepUnloadLightened = 95,
  StepUnloadNodesDeleted = 96,
  StepUnloadLighting2 = 97,
  StepUnloadLightingNormal = 98,

  // Scene pre-save and post-save.
  StepPreSaveCleaned = 99,
  StepPreSaveRemembered = 100,
  StepPreSaveLinking = 101,
  StepPreSaveLocDepCollect = 102,
  StepPreSaveLighting2 = 103,
  StepPostSaveLightingRestore = 104,
  StepPostSaveLinkingRestore = 105,
  StepPostSaveRestore = 106,

  // Layer organisation of a load.
  StepLayersCleaned = 107,
  StepLayersMonitored = 108,
  StepLayersStored = 109,

  // File merge of a load.
  StepMergeInitialized = 110,
  StepMergeSceneMtls = 111,
  StepMergeMerged = 112,
  StepMergeXRefCheck = 113,

  StepLayersExistedCheck = 114,
  StepLayersNewLayerName = 115,
  StepLayersRenaming = 116,

  StepPostSaveLightingRestore2 = 117,

  // RefAnim binding, path lookup and override.
  StepOverrideLocDep = 118,
  StepGetAnimByPath = 119,
  StepDefaultOverride = 120,
  StepPblock1PreOverride = 121,
  StepPblock2PreOverride = 122,
  StepDefaultOverride2 = 123,
  StepSetAnim = 124,

  // RefNode update.
  StepNodePreTransfer = 125,
  StepNodePostTransfer = 126,
  StepNodeTransfer = 127,
  StepNodeCleaned = 128,
  StepNodeOverrideRef = 129,

  // RefNode overrides.
  StepOverrideName = 140,
  StepOverrideMaterial = 141,
  StepOverrideParent = 142,
  StepOverrideGrouping = 143,
  StepOverrideLayer = 144,
  StepOverrideObjectOffsetTM = 145,
  StepOverrideSkinPose = 146,
  StepOverrideWireColor = 147,
  StepOverrideHidden = 148,
  StepOverrideFrozen = 149,
  StepOverridePropsDisplay = 150,
  StepOverridePropsRender = 151,
  StepOverridePropsUser = 152,
  StepOverridePropsBone = 153,
  StepOverrideTMLocksFlags = 154,
  StepOverrideExclList = 155,
  StepOverrideObjLocDep = 156,
  StepOverrideChildren = 157,
  StepOverrideSelectionSets = 161,
  StepOverrideExclListMisc = 165,
};
