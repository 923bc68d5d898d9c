// Re-targeting a RefNode to a freshly merged node (Update) and re-applying
// its overrides in their fixed order (Override).
#include "noderef/RefNode.h"

#include "noderef/RefNodeMessages.h"
#include "objects/IDerivedObject.h"
#include "objects/Object.h"
#include "records/SpareRecords.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "util/ReferenceTransfer.h"
#include "util/SceneQueries.h"
#include "util/StepLabels.h"

namespace {

// One row of the override sequence: the step label reported when the apply
// step fails, the bit that asks for it and the step.
struct OverrideRow {
  int step;
  DWORD bit;
  void (RefNode::*apply)();
};

// Rows 1 to 19 of the fixed order. The order matters: the name goes on
// before the parent, the parent before the layer and the properties, and the
// recorded children come last, after the RefAnims (Override).
constexpr OverrideRow kOverrideRows[] = {
    {StepOverrideName, OverrideName, &RefNode::ApplyOverrideName},
    {StepOverrideMaterial, OverrideMaterial, &RefNode::ApplyOverrideMaterial},
    {StepOverrideParent, OverrideParent, &RefNode::ApplyOverrideParent},
    {StepOverrideGrouping, OverrideGrouping, &RefNode::ApplyOverrideGrouping},
    {StepOverrideLayer, OverrideLayer, &RefNode::ApplyOverrideLayer},
    {StepOverrideObjectOffsetTM, OverrideObjectOffsetTM, &RefNode::ApplyOverrideObjectOffsetTM},
    {StepOverrideSkinPose, OverrideSkinPose, &RefNode::ApplyOverrideSkinPose},
    {StepOverrideWireColor, OverrideWireColor, &RefNode::ApplyOverrideWireColor},
    {StepOverrideHidden, OverrideHidden, &RefNode::ApplyOverrideHidden},
    {StepOverrideFrozen, OverrideFrozen, &RefNode::ApplyOverrideFrozen},
    {StepOverridePropsDisplay, OverridePropsDisplay, &RefNode::ApplyOverridePropsDisplay},
    {StepOverridePropsRender, OverridePropsRender, &RefNode::ApplyOverridePropsRender},
    {StepOverridePropsUser, OverridePropsUser, &RefNode::ApplyOverridePropsUser},
    {StepOverridePropsBone, OverridePropsBone, &RefNode::ApplyOverridePropsBone},
    {StepOverrideTMLocksFlags, OverrideTMLocksFlags, &RefNode::ApplyOverrideTMLocksFlags},
    {StepOverrideExclList, OverrideExclList, &RefNode::ApplyOverrideExclList},
    {StepOverrideExclListMisc, OverrideExclListMisc, &RefNode::ApplyOverrideExclListMisc},
    {StepOverrideSelectionSets, OverrideSelectionSets, &RefNode::ApplyOverrideSelectionSets},
    {StepOverrideObjLocDep, OverrideObjLocDep, &RefNode::ApplyOverrideObjLocDep},
};

} // namespace

void RefNode::Override() {
  int step = StepNone;
  try {
    OverrideSteps(step);
  } catch (const MAXException& e) {
    ThrowRefNodeError(this, nullptr, MSTR(L"Error Overriding RefNode"), step, &e);
  } catch (...) {
    ThrowRefNodeError(this, nullptr, MSTR(L"Unknown Error Overriding RefNode"), step, nullptr);
  }
}

void RefNode::OverrideSteps(int& step) {
  if (!GetNode()) return;
  BusyScope busy(*this);
  for (const OverrideRow& row : kOverrideRows) {
    step = row.step;
    if (TestOverrideFlag(row.bit)) (this->*row.apply)();
  }
  // The modifier records and then the RefAnims re-apply under the
  // kept-object label.
  step = StepOverrideObjLocDep;
  OverrideModifiers();
  RefBase::Override();
  step = StepOverrideChildren;
  if (TestOverrideFlag(OverrideChildren)) ApplyOverrideChildren();
}

void RefNode::Update(ReferenceTarget* newTarget) {
  auto* newNode = dynamic_cast<INode*>(newTarget);
  int step = StepNone;
  try {
    BusyScope busy(*this);
    loaded_ = TRUE;
    INode* oldNode = GetNode();
    if (oldNode) {
      if (IsModsReplaced()) MoveReplacedStack(oldNode, newNode);
      step = StepNodePreTransfer;
      // Moves this record's reference 0 too, which captures the properties
      // whose bits are clear from the new node.
      TransferNodeReferences(oldNode, newNode, TRUE);
      step = StepNodePostTransfer;
      if (newNode) newNode->NotifyDependents(FOREVER, 0, REFMSG_KV_NODE_RETARGETED, 0, TRUE);
      step = StepNodeTransfer;
    } else {
      ReplaceReference(0, newNode);
    }
    PurgeNullChildren();
    {
      // The walk takes back the unchanged records the drop kept; those it
      // does not take are let go of as the rebuild ends.
      SpareRecords spares(*this);
      DropUnchangedRefAnims(&spares);
      step = StepNodeCleaned;
      Override();
      step = StepNodeOverrideRef;
      RebuildTreeAndRefAnims(&spares);
    }
    if (oldNode && oldNode != newNode && oldNode->IsInScene()) GetCOREInterface()->DeleteNode(oldNode);
  } catch (const MAXException& e) {
    ThrowRefNodeError(this, newNode, MSTR(L"Error Updating RefNode"), step, &e);
  } catch (...) {
    ThrowRefNodeError(this, newNode, MSTR(L"Unknown Error Updating RefNode"), step, nullptr);
  }
}

void RefNode::MoveReplacedStack(INode* oldNode, INode* newNode) {
  if (!newNode) return;
  Object* newBase = GetBaseObject(newNode);
  Object* oldObject = oldNode->GetObjectRef();
  if (oldObject && oldObject->SuperClassID() == GEN_DERIVOB_CLASS_ID) {
    auto* lowest = dynamic_cast<IDerivedObject*>(oldObject);
    while (lowest) {
      Object* below = lowest->GetObjRef();
      if (!below || below->SuperClassID() != GEN_DERIVOB_CLASS_ID) break;
      lowest = dynamic_cast<IDerivedObject*>(below);
    }
    if (lowest) lowest->ReferenceObject(newBase);
  }
  newNode->SetObjectRef(oldObject);
}
