// The record's side of node names: the reference's name prefix put in front
// of the node name, and a name the user gave the node locally.
#include "noderef/RefNode.h"

#include "scene/INode.h"
#include "util/NameNumbering.h"

void RefNode::ApplyNamePrefix(const MCHAR* prefix) {
  INode* node = GetNode();
  if (!node || TestOverrideFlag(NameUnprefixed)) return;
  const MSTR& base = TestOverrideFlag(OverrideName) ? overriddenName_ : recordName_;
  MSTR name;
  if (prefix && *prefix) {
    name = MSTR(prefix);
    name.Append(L"_");
  }
  name += base;
  node->SetName(name.data());
}

void RefNode::SetOverriddenName(const MSTR& newName) {
  if (!TestOverrideFlag(OverrideName)) SetOverrideFlag(OverrideName, TRUE, TRUE);
  overriddenName_ = newName;
  if (TestOverrideFlag(NameUnprefixed)) return;
  // A name that lacks the prefix is the user's whole name: from now on no
  // prefix is put on.
  if (StripNamePrefix(GetNamePrefix(), overriddenName_)) SetOverrideFlag(NameUnprefixed, TRUE, TRUE);
}
