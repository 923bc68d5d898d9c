/*
 * Converts between a biped node's world placement, which the master interface reads and writes,
 * and one relative to its parent. Positions use the scene parent's matrix, while rotations use the
 * parent rotation the master gives for the node's id and link. The rotation setter also reads the
 * result back and corrects it at most once.
 */
#include "handlers/rigs/BipedNodes.h"

#include "anim/AnimateMode.h"
#include "anim/Control.h"
#include "anim/RotationMath.h"
#include "plugins/BipMaster.h"
#include "scene/INode.h"

#include <cmath>

namespace {

// |q·c| below this: the node did not take the rotation as set.
constexpr float kSameRotation = 0.9999f;

// The parent's world transform at 0, or null at the top of the scene.
bool ParentTM(INode* node, Matrix3& tm) {
  INode* parent = node->GetParentNode();
  if (!parent || parent->IsRootNode()) return false;
  tm = parent->GetNodeTM(0);
  return true;
}

bool MixerModeOn(IBipMaster* master) { return (master->GetActiveModes() & BMODE_MIXER) != 0; }

} // namespace

IBipMaster* GetBipMaster(Animatable* control) {
  return control ? static_cast<IBipMaster*>(control->GetInterface(I_BIPMASTER)) : nullptr;
}

IBipMaster* GetNodeBipMaster(INode* node) { return node ? GetBipMaster(node->GetTMController()) : nullptr; }

Point3 GetBipedLocalPosition(INode* node) {
  IBipMaster* master = GetNodeBipMaster(node);
  if (!master) return Point3();
  Point3 p = master->GetBipedPos(0, node);
  Matrix3 parent;
  // A part at world (12, 0, 0) under an unrotated, unscaled parent at (10, 0, 0) gives (2, 0, 0);
  // the setter multiplies by the parent to undo this.
  if (ParentTM(node, parent)) p = p * Inverse(parent);
  return p;
}

Quat GetBipedLocalRotation(INode* node) {
  IBipMaster* master = GetNodeBipMaster(node);
  int id = 0, link = 0;
  if (!master || !master->GetIdLink(node, id, link)) return Quat();
  return master->GetBipedRot(0, node, FALSE) * Inverse(master->GetParentNodeRot(0, id, link));
}

void SetBipedLocalPosition(INode* node, const Point3& p) {
  IBipMaster* master = GetNodeBipMaster(node);
  if (!master || MixerModeOn(master)) return;
  Matrix3 parent;
  master->SetBipedPos(ParentTM(node, parent) ? p * parent : p, 0, node, FALSE);
}

void SetBipedLocalRotation(INode* node, const Quat& local) {
  IBipMaster* master = GetNodeBipMaster(node);
  if (!master || MixerModeOn(master)) return;
  Quat q = local;
  int id = 0, link = 0;
  // Without an id and link the given rotation is used as the world rotation.
  if (master->GetIdLink(node, id, link)) q = q * master->GetParentNodeRot(0, id, link);
  const bool animating = Animating();
  if (animating) AnimateOff();
  master->SetBipedRot(q, 0, node, FALSE);
  Point3 p, s;
  Quat c;
  DecomposeMatrix(node->GetNodeTM(0), p, c, s);
  // q and -q are one rotation, hence the absolute value; the product is the cosine of half the
  // angle between them, so about 1.6 degrees is tolerated. The retry adds the missing turn: asked
  // for 30 degrees about an axis and got 25, it sets 35.
  if (std::fabs(DotProd(q, c)) < kSameRotation) master->SetBipedRot((q * Inverse(c)) * q, 0, node, FALSE);
  if (animating) AnimateOn();
}
