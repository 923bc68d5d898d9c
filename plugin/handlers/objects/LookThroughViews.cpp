/*
 * Relates a record's node to its LookAt target and to the viewports that look through it. The
 * record functions first obtain the node through NodeCarrying, which accepts it only while its
 * base object is the expected one; otherwise the target counts as gone and no viewport is set.
 * Viewports travel as a mask, bit i for viewport i: CollectViewports fills it and ApplyViewports
 * replays it. TrackTarget keeps the held name as its state between calls.
 */
#include "handlers/objects/LookThroughViews.h"

#include "anim/Control.h"
#include "noderef/RefNode.h"
#include "objects/Object.h"
#include "records/RefAnim.h"
#include "scene/INode.h"
#include "scene/ViewExp.h"
#include "util/SceneQueries.h"
#include "win/Interface7.h"

namespace {

constexpr Class_ID kLookAtControlClassID{0x2006, 0};
constexpr PartID kStructurePart = 0x800037FF;

} // namespace

INode* NodeCarrying(RefAnim& record, Animatable* object) {
  INode* node = record.GetNode();
  return node && object && static_cast<Animatable*>(GetBaseObject(node)) == object ? node : nullptr;
}

INode* CarryingNode(RefAnim& record) { return NodeCarrying(record, record.GetAnim()); }

INode* LookAtTargetOf(INode* node) {
  Control* tm = node ? node->GetTMController() : nullptr;
  // The count is tested before reference 0 is read, and the cast below turns a reference that is
  // not a node into null.
  if (!tm || tm->ClassID() != kLookAtControlClassID || tm->NumRefs() < 1) return nullptr;
  return dynamic_cast<INode*>(tm->GetReference(0));
}

MSTR TargetNameOf(INode* target) {
  if (RefNode* record = FindRefNode(target)) return record->GetName();
  return MSTR(target->GetName());
}

void TrackTarget(RefAnim& record, std::optional<MSTR>& name) {
  // Read before the helper calls, so the closing message goes to the object tracked on entry.
  ReferenceTarget* object = record.GetAnim();
  if (INode* target = LookAtTargetOf(CarryingNode(record))) {
    // A held name stays as it is while some target is found, and no message is sent.
    if (name) return;
    if (RefNode* targetRecord = FindRefNode(target)) {
      name = targetRecord->GetName();
    } else {
      name = MSTR(target->GetName());
      // A target made here is the user's own node: no load brings it back.
      if (RefNode* adopted = record.HelperNotifyAnim(target, nullptr)) adopted->AdoptNode();
      target->SetNodeTM(0, target->GetNodeTM(0));
    }
  } else {
    if (!name) return;
    // The copy keeps the text alive, since the reset destroys the string the helper still has to
    // read.
    const MSTR held = *name;
    name.reset();
    record.HelperNotifyName(held.data());
  }
  if (object) object->NotifyDependents(FOREVER, kStructurePart, REFMSG_SUBANIM_STRUCTURE_CHANGED, NOTIFY_ALL, TRUE);
}

INode* ViewNode(int i, ViewKind kind) {
  ViewExp* view = GetCOREInterface7()->GetViewExpByIndex(i);
  if (!view) return nullptr;
  return kind == ViewKind::Camera ? view->GetViewCamera() : view->GetViewSpot();
}

void SetViewNode(int i, ViewKind kind, INode* node) {
  ViewExp* view = GetCOREInterface7()->GetViewExpByIndex(i);
  if (!view) return;
  if (kind == ViewKind::Camera) view->SetViewCamera(node);
  else view->SetViewSpot(node);
}

void CollectViewports(RefAnim& record, BYTE& mask, ViewKind kind) {
  if (INode* node = CarryingNode(record)) {
    mask = 0;
    // Viewports 0 and 2 looking through the node give 1 | 4 = 5.
    for (int i = 0; i < kViewportCount; ++i)
      if (ViewNode(i, kind) == node) mask = static_cast<BYTE>(mask | (1u << i));
    if (mask != 0 && !record.TestFlag(RefAnim::Modified)) record.SetFlag(RefAnim::Modified, TRUE, TRUE);
    return;
  }
  // With mask 5 and only viewport 2 showing a node of the kind, bit 2 goes and 1 remains.
  for (int i = 0; i < kViewportCount; ++i)
    if ((mask & (1u << i)) != 0 && ViewNode(i, kind)) mask = static_cast<BYTE>(mask & ~(1u << i));
}

void ApplyViewports(RefAnim& record, BYTE mask, ViewKind kind, Animatable* object) {
  INode* node = mask != 0 ? NodeCarrying(record, object) : nullptr;
  if (!node) return;
  for (int i = 0; i < kViewportCount; ++i)
    if ((mask & (1u << i)) != 0) SetViewNode(i, kind, node);
}
