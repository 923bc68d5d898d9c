// Sub-animatable paths: the address space in which a RefAnim record finds its
// animatable again below its owner's root animatable (a node, an object, a
// material) after a reload.
//
// Path children are not the host's sub-animatables one for one: child 0 of
// every animatable is its custom-attribute container ("CAC", which may be
// empty), a node shows pseudo-levels ("Vis", "Mods", "TM", "BO", "IMBM",
// "MBO"), a derived object shows its modifiers counted from the bottom of its
// chain of nested derived objects, a parameter block 2 shows its parameters
// and, one level further, a table parameter's elements ("TabItem"), and a few
// classes hide some of their sub-animatables. An empty child has the empty
// name and no animatable; it occupies its index but never matches a
// non-empty name.
//
// The context is the animatable one level up in the walk (null at the top;
// the owning object for a parameter block 2). The table index is -1, or,
// right below a table parameter, that parameter's index: the children are
// then the table's elements, counted from 0.
//
// The owner records build their trees of records with the same enumeration,
// and the kind classifier counts children with it. Child queries never fail:
// an index outside a class's children gives an empty child.
#pragma once

#include "core/ClassId.h"
#include "core/HostTypes.h"
#include "core/WStr.h"
#include "objects/ICustAttribContainer.h"
#include "params/IParamBlock2.h"
#include "refs/RefTypes.h"

class IDerivedObject;
class IParamBlock2;
class ParamBlockDesc2;

// An animatable whose path children a walk reads one after another, with its
// class read once: the rules ask for it when counting and for every child.
struct PathParent {
  PathParent(Animatable* anim, Animatable* context, int tableIndex);
  // Not copied: the members of the families other than anim's are unset.
  PathParent(const PathParent&) = delete;
  PathParent& operator=(const PathParent&) = delete;

  Animatable* anim;
  Animatable* context;
  int tableIndex;
  // The class of anim (0 and the default id for null).
  SClass_ID superClass;
  Class_ID classId;
  // Whether anim is a list controller (IsListController), asked once as
  // well: the rules, the classifier and the walks' trees ask it of every
  // level, and each time it was an interface query. Only the families a
  // controller can belong to are asked.
  bool listController;
  // anim's number of sub-animatables, read with the class for the families
  // whose counts and rules read it (-1 for the others, a derived object's
  // and a parameter block 2's): a walk counts a level and then asks it for
  // each child, and each question asked the animatable again.
  int subs;
  // The members below are set for their family only, and read only by its
  // count and rules: a walk makes a level for every animatable it meets,
  // and filling each member for every level was a store each.
  //
  // For a parameter block 2: its interface and its description, asked once
  // with the class: the count and every parameter asked anim for the
  // interface, and the interface for its description, again.
  IParamBlock2* block;
  ParamBlockDesc2* blockDesc;
  // For a derived object: its interface, the modifiers of its chain of
  // nested derived objects, whether the chain has more than one level, and
  // whether the context is a node, read once with the class: the count, the
  // classifier and the child asked for each walked the chain or asked the
  // context again.
  IDerivedObject* derived;
  int modifiers;
  bool nestedChain;
  bool contextIsNode;
  // The class rule that answers path child i > 0 (any i of a table's
  // elements), named when nameEmpty or present. Picked with the class: a
  // walk asks a level for each of its children, and picking the rule by the
  // class for every child cost more than most rules.
  using ChildRule = Animatable* (*)(const PathParent& parent, int i, MSTR& name, bool nameEmpty);
  ChildRule rule;

  // anim's number of sub-animatables, as read with the class or asked now.
  int NumSubs() const;
  // Whether the children are the elements of a table parameter of anim.
  bool HoldsTableElements() const { return superClass == PARAMETER_BLOCK2_CLASS_ID && tableIndex >= 0; }
};

// The number of path children of anim.
int NumPathSubs(Animatable* anim, Animatable* context, int tableIndex);
int NumPathSubs(const PathParent& parent);
// Path child i of anim and its name (name is always set; empty for an empty
// child), or null.
Animatable* GetPathSub(Animatable* anim, Animatable* context, int i, MSTR& name, int tableIndex);
// How a child query names an empty child.
enum class EmptyChildName {
  // With its rule's name, as a present child.
  FromRule,
  // Not at all: name is left as it was, for the walks that read the names
  // of present children only (most path children are empty, and the rule
  // then neither makes a name nor empties the one there).
  Unwritten,
};
// GetPathSub for an i below the count NumPathSubs answered for the same
// arguments while the children stay as they were: the walks count a level
// once and skip the recount per child. Past the count the answer is
// whatever the class's rule gives.
Animatable* GetCountedPathSub(Animatable* anim, Animatable* context, int i, MSTR& name, int tableIndex,
                              EmptyChildName empty = EmptyChildName::FromRule);
// The class rules of GetCountedPathSub: a table's elements, and the children
// past child 0 of any other level.
Animatable* GetCountedPathSubByRule(const PathParent& parent, int i, MSTR& name, EmptyChildName empty);
// Inline for child 0, the custom-attribute container: a walk asks every
// level it meets for it, most animatables carry none, and the call into the
// class rules cost several times the question. A walk that leaves empty
// children unnamed calls the level's rule itself: it asks for every child
// of every level, and the call on to the rule was a third call per child.
inline Animatable* GetCountedPathSub(const PathParent& parent, int i, MSTR& name,
                                     EmptyChildName empty = EmptyChildName::FromRule) {
  if (i != 0 || parent.anim == nullptr || parent.HoldsTableElements()) {
    if (empty == EmptyChildName::Unwritten && i >= 0) return parent.rule(parent, i, name, false);
    return GetCountedPathSubByRule(parent, i, name, empty);
  }
  ICustAttribContainer* container = parent.anim->GetCustAttribContainer();
  if (container != nullptr || empty == EmptyChildName::FromRule) name = L"CAC";
  return container;
}
// The index of the child named name (exact, case-sensitive), trying hint
// first; -1 when none matches (child is then null). Past the count of a
// table's elements no scan is made.
int FindPathSub(Animatable*& child, Animatable* anim, Animatable* context, int hint, const MSTR& name,
                int tableIndex);

// anim's sub-animatable name i, localized.
MSTR GetSubAnimName(Animatable* anim, int i);
// TRUE when anim's parameter block 0 has a parameter 7 with more than one
// entry whose last entry (at time 0) is empty.
BOOL LastParamEntryEmpty(Animatable* anim);
// TRUE for the animatables whose number of children changes while the
// reference lives (parameter blocks 2 and a few controllers), so that the
// owner's tree comparison expects it. The context is not used.
BOOL HasDynamicSubAnims(Animatable* anim, Animatable* context);
// TRUE when anim has no sub-animatables and no parameter blocks.
BOOL IsLeafAnim(Animatable* anim);
// Whether sub is one of anim's own parameter blocks. Inline: a record that
// mirrors references asks it for every block among its targets.
inline bool IsOwnParamBlock(Animatable* anim, Animatable* sub) {
  const int n = anim->NumParamBlocks();
  for (int j = 0; j < n; ++j)
    if (anim->GetParamBlock(j) == sub) return true;
  return false;
}
