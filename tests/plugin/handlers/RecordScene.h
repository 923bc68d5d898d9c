// What the modifier-record tests build and look up in a scene: a box node
// of a given name, and a node record's record of an animatable.
#pragma once

#include "noderef/RefNode.h"
#include "objects/BoxObject.h"
#include "records/RefAnim.h"
#include "scene/INode.h"
#include "scene/Interface.h"

// The record of record that tracks anim; null when none.
inline RefAnim* RecordOf(RefNode* record, Animatable* anim) {
  for (RefAnim* r : record->GetRefAnims())
    if (r && r->GetAnim() == anim) return r;
  return nullptr;
}

// A new box node named name.
inline INode* NewNode(const MCHAR* name) {
  INode* node = GetCOREInterface()->CreateObjectNode(new BoxObject);
  node->SetName(name);
  return node;
}
