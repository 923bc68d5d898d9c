#include "records/AnimPath.h"

#include "anim/Control.h"
#include "entry/ClassIds.h"
#include "entry/Resources.h"
#include "objects/IDerivedObject.h"
#include "objects/Modifier.h"
#include "params/IParamBlock.h"
#include "params/IParamBlock2.h"
#include "params/ParamType.h"
#include "records/KindClassifier.h"
#include "objects/CustAttrib.h"
#include "objects/ICustAttribContainer.h"
#include "scene/INode.h"
#include "util/NameUtils.h"
#include "util/OperationState.h"

#include <array>
#include <cassert>

namespace {

// Class_IDs that the path rules single out.
constexpr Class_ID kMorpherClass(0x17BB6854, 0xA5CBA2A3);
constexpr Class_ID kClothClassA(0x67C1CD47, 0x7782F878);
constexpr Class_ID kClothClassB(0x0EE23DE9, 0xFA432946);
constexpr Class_ID kPFSourceClass(0x50320C9A, 0);
constexpr Class_ID kPFActionListClass(0x74F93B03, 0x1EB34300);
constexpr Class_ID kHelperFirstHiddenClass(0x56AE72E5, 0x389B6659);
constexpr Class_ID kTexmapSeventhHiddenClass(0x6EC3730C, 0);
constexpr Class_ID kAnimLayerControlClass(0x742D30AC, 0x37984F09);
constexpr Class_ID kScriptFloatClass(0x094E2D9C, 0x02C702B5);
constexpr Class_ID kMultiMaterialClass(0x200, 0);

bool IsNode(Animatable* anim) { return anim != nullptr && anim->SuperClassID() == BASENODE_CLASS_ID; }

bool IsDerivedObject(Animatable* anim) { return anim != nullptr && anim->SuperClassID() == GEN_DERIVOB_CLASS_ID; }

bool IsOneOf(const Class_ID& id, std::initializer_list<Class_ID> ids) {
  for (const Class_ID& c : ids)
    if (c == id) return true;
  return false;
}

// anim as a derived object, or null.
IDerivedObject* AsDerivedObject(Animatable* anim) {
  return IsDerivedObject(anim) ? static_cast<IDerivedObject*>(anim->GetInterface(I_DERIVEDOBJECT)) : nullptr;
}

// The first object below the derived objects of the chain that starts at obj.
Animatable* BaseObjectBelow(Animatable* obj) {
  while (IsDerivedObject(obj)) {
    IDerivedObject* dobj = AsDerivedObject(obj);
    if (dobj == nullptr) return nullptr;
    obj = dobj->GetObjRef();
  }
  return obj;
}

// The modifiers of the chain of nested derived objects from anim down.
int ModifierCount(Animatable* anim) {
  int count = 0;
  for (IDerivedObject* dobj = AsDerivedObject(anim); dobj != nullptr; dobj = AsDerivedObject(dobj->GetObjRef()))
    count += dobj->NumModifiers();
  return count;
}

// Modifier fromTop of that chain, counted from the top.
Modifier* ModifierFromTop(Animatable* anim, int fromTop) {
  if (fromTop < 0) return nullptr;
  for (IDerivedObject* dobj = AsDerivedObject(anim); dobj != nullptr; dobj = AsDerivedObject(dobj->GetObjRef())) {
    const int n = dobj->NumModifiers();
    if (fromTop < n) return dobj->GetModifier(fromTop);
    fromTop -= n;
  }
  return nullptr;
}

// Modifier k of that chain, counted from the bottom: the one nearest the base
// object is 0. The chain is walked down once and counted off from its bottom
// level up: a walk asks a derived object for each of its modifiers, and
// counting the chain before a walk from the top went down it twice for each.
// A chain deeper than the levels kept here (most are a level or two) is
// counted first.
Modifier* ModifierFromBottom(Animatable* anim, int k) {
  if (k < 0) return nullptr;
  std::array<IDerivedObject*, 8> levels;
  std::size_t depth = 0;
  for (IDerivedObject* dobj = AsDerivedObject(anim); dobj != nullptr; dobj = AsDerivedObject(dobj->GetObjRef())) {
    if (depth == levels.size()) return ModifierFromTop(anim, ModifierCount(anim) - 1 - k);
    levels[depth++] = dobj;
  }
  while (depth > 0) {
    IDerivedObject* dobj = levels[--depth];
    const int n = dobj->NumModifiers();
    if (k < n) return dobj->GetModifier(n - 1 - k);
    k -= n;
  }
  return nullptr;
}

// Writes text into name's own room: the walks hand every child of a level
// the same name, which then allocates only for a name longer than any before
// (the host's string keeps its room when a text that fits is assigned).
void SetName(MSTR& name, const MCHAR* text) { name = text; }
void SetName(MSTR& name, const MSTR& text) { name = text; }

// The name a rule gives its child. A caller that keeps no names of empty
// children has no name written for them: a rule finds its child first and
// makes the name (a host string, a table text, a copy) only for a child that
// is there. Handed on by value, in two registers, so that the dispatch to a
// rule is a jump.
struct ChildName {
  MSTR& text;
  bool forEmpty;

  // child, named by what makeText answers when the name is wanted.
  template <class MakeText> Animatable* Give(Animatable* child, MakeText&& makeText) const {
    if (child != nullptr || forEmpty) SetName(text, makeText());
    return child;
  }
};

// The name of a pseudo-level (IDS_PATH_TAB_ITEM to IDS_PATH_MBO), kept as the
// string table first gives it: a walk names three or four of them for every
// node it meets, and each had been looked up in the table and copied into its
// buffer before it was copied into the walk's name. The texts are fixed for
// the life of the module; one the table does not give (no module yet) is asked
// for again the next time. The names live at namespace scope, not in the
// function: a function's own statics are checked for their construction at
// every call.
std::array<MSTR, IDS_PATH_MBO - IDS_PATH_TAB_ITEM + 1> pseudoLevelNames;
const MSTR& PseudoLevelName(int id) {
  MSTR& name = pseudoLevelNames[static_cast<std::size_t>(id - IDS_PATH_TAB_ITEM)];
  if (name.isNull())
    if (const MCHAR* text = GetString(id)) name = text;
  return name;
}

// The text maker of ChildName::Give for a pseudo-level.
auto PseudoLevel(int id) {
  return [id]() -> const MSTR& { return PseudoLevelName(id); };
}

// The rules below are functions of their own, which the dispatch
// (ChildByRule) jumps to: a walk asks for a score of children a node, and
// with the rules inlined every question paid for saving and restoring the
// registers the largest of them needs.

// A container's attributes are its path children, named by their own names.
[[gnu::noinline]] Animatable* CustAttribOf(Animatable* anim, int e, MSTR& name) {
  auto* container = dynamic_cast<ICustAttribContainer*>(anim);
  CustAttrib* attribute = container != nullptr ? container->GetCustAttrib(e) : nullptr;
  if (attribute != nullptr) {
    const MCHAR* own = attribute->GetName(true);
    SetName(name, own);
  }
  return attribute;
}

void SetBlockName(MSTR& name, IParamBlock2* block) {
  ParamBlockDesc2* desc = block != nullptr ? block->GetDesc() : nullptr;
  if (desc != nullptr) name = desc->int_name;
  else name = L"";
}

Animatable* ReferenceAt(Animatable* anim, int i) {
  auto* maker = anim != nullptr && anim->IsRefMaker() ? static_cast<ReferenceMaker*>(anim) : nullptr;
  if (maker == nullptr || i < 0 || i >= maker->NumRefs()) return nullptr;
  return maker->GetReference(i);
}

Animatable* SubAnimAt(Animatable* anim, int e) { return e >= 0 && e < anim->NumSubs() ? anim->SubAnim(e) : nullptr; }

// The general rule: sub-animatables first, then the parameter blocks.
[[gnu::noinline]] Animatable* GeneralChild(const PathParent& parent, int e, ChildName name) {
  Animatable* anim = parent.anim;
  const int subs = parent.NumSubs();
  if (parent.listController) return name.Give(SubAnimAt(anim, e), [&] { return GetSubAnimName(anim, e); });
  if (e < subs) {
    Animatable* sub = anim->SubAnim(e);
    // The sub-animatable's family is read once for the rules below.
    const SClass_ID subClass = sub != nullptr ? sub->SuperClassID() : 0;
    if (sub != nullptr && subClass == PARAMETER_BLOCK2_CLASS_ID) {
      // The animatable's own blocks are reached through the block children.
      if (IsOwnParamBlock(anim, sub)) return nullptr;
      SetBlockName(name.text, dynamic_cast<IParamBlock2*>(sub));
      return sub;
    }
    if (sub != nullptr && (subClass == MATERIAL_CLASS_ID || subClass == TEXMAP_CLASS_ID) &&
        parent.superClass != REFRECORD_SUPER_CLASS_ID && parent.classId != kMultiMaterialClass)
      return nullptr;
    return name.Give(sub, [&] {
      MSTR text = GetSubAnimName(anim, e);
      const SClass_ID sc = parent.superClass;
      if (sc == MATERIAL_CLASS_ID || sc == TEXMAP_CLASS_ID || sc == 0x1080) text = GetNameBeforeColon(text);
      return text;
    });
  }
  IParamBlock2* block = anim->GetParamBlock(e - subs);
  if (block == nullptr) return nullptr;
  SetBlockName(name.text, block);
  return block;
}

[[gnu::noinline]] Animatable* NodeChild(INode* node, int e, ChildName name) {
  switch (e) {
  case 0: return name.Give(node->GetVisController(), PseudoLevel(IDS_PATH_VIS));
  case 1: {
    Object* top = node->GetObjOrWSMRef();
    return name.Give(IsDerivedObject(top) ? top : nullptr, PseudoLevel(IDS_PATH_MODS));
  }
  case 2: return name.Give(node->GetTMController(), PseudoLevel(IDS_PATH_TM));
  case 3: return name.Give(BaseObjectBelow(node->GetObjOrWSMRef()), PseudoLevel(IDS_PATH_BO));
  case 5: return name.Give(node->GetImageBlurMultController(), PseudoLevel(IDS_PATH_IMBM));
  case 6: return name.Give(node->GetMotBlurOnOffController(), PseudoLevel(IDS_PATH_MBO));
  default: return nullptr;
  }
}

[[gnu::noinline]] Animatable* DerivedObjectChild(const PathParent& parent, int i, ChildName name) {
  int k = i - 1;
  if (!parent.contextIsNode) {
    if (i == 1) return name.Give(BaseObjectBelow(parent.anim), PseudoLevel(IDS_PATH_BO));
    k = i - 2;
  }
  // A chain of one level (most are) holds its modifiers bottom last.
  Modifier* mod = nullptr;
  if (parent.nestedChain) mod = ModifierFromBottom(parent.anim, k);
  else if (k >= 0 && k < parent.modifiers && parent.derived != nullptr)
    mod = parent.derived->GetModifier(parent.modifiers - 1 - k);
  if (mod == nullptr) return nullptr;
  SetName(name.text, mod->GetName(true));
  return mod;
}

// Element i of the table parameter at tableIndex.
Animatable* TableElement(IParamBlock2* block, int tableIndex, int i) {
  const ParamID id = block->IndextoID(tableIndex);
  if (id < 0 || i >= block->Count(id)) return nullptr;
  const ParamDef& def = block->GetDesc()->GetParamDefByIndex(tableIndex);
  if (def.flags & P_TRANSIENT) return nullptr;
  if (Control* control = block->GetControllerByIndex(tableIndex, i)) return control;
  if ((def.flags & P_OWNERS_REF) && block->GetOwner() == nullptr) return nullptr;
  const ParamType2 type = def.type;
  if (type == TYPE_MTL_TAB || type == TYPE_TEXMAP_TAB || type == TYPE_INODE_TAB || (def.flags & P_SUBANIM))
    return block->GetReferenceTarget(id, 0, i);
  return nullptr;
}

// The child of parameter id at index e (def is its definition, which holds
// the type the block would answer: asking the block looked the parameter up
// again for every parameter of every walk). general is set when the general
// rule decides.
Animatable* ParameterChild(IParamBlock2* block, ParamID id, int e, const ParamDef& def, bool& general) {
  if (def.flags & P_TRANSIENT) return nullptr;
  const ParamType2 type = def.type;
  if (IsTabParamType(type)) return block;
  if ((def.flags & P_OWNERS_REF) && block->GetOwner() == nullptr) {
    general = true;
    return nullptr;
  }
  if (Control* control = block->GetControllerByIndex(e, 0)) return control;
  if (type == TYPE_MTL || type == TYPE_TEXMAP || type == TYPE_INODE || (def.flags & P_SUBANIM))
    return block->GetReferenceTarget(id, 0, 0);
  return nullptr;
}

// A parameter's name on its path.
const MSTR& ParameterName(const ParamDef& def) {
  static const MSTR unnamed(L"unnamed");
  return def.int_name.isNull() ? unnamed : def.int_name;
}

// child, parameter def of a block, with its name given. Out of line: most
// parameters a walk meets have no child to name.
[[gnu::noinline]] Animatable* NamedParameter(Animatable* child, const ParamDef& def, MSTR& text) {
  SetName(text, ParameterName(def));
  return child;
}

// Parameter e of a block (desc is its description, which the level read
// with its class), named by its parameter. general is set when the
// general rule decides (the parameter then names nothing). The definition
// and the controller are read by the index the walk has: by the id, the
// block searched its parameters for it once for each. The id is the
// definition's own: asking the block for it was a second call into the
// description for every parameter of every walk.
Animatable* BlockParameter(IParamBlock2* block, ParamBlockDesc2* desc, int e, ChildName name, bool& general) {
  if (desc == nullptr || e < 0 || e >= desc->Count()) return nullptr;
  const ParamDef& def = desc->GetParamDefByIndex(e);
  const ParamID id = def.ID;
  if (id < 0) return nullptr;
  Animatable* child = ParameterChild(block, id, e, def, general);
  if (general) return nullptr;
  return name.Give(child, [&]() -> const MSTR& { return ParameterName(def); });
}

// Element i of a table parameter, the parent's table.
[[gnu::noinline]] Animatable* TableChild(const PathParent& parent, int i, ChildName name) {
  IParamBlock2* block = parent.block;
  if (block == nullptr) return nullptr;
  return name.Give(TableElement(block, parent.tableIndex, i), PseudoLevel(IDS_PATH_TAB_ITEM));
}

[[gnu::noinline]] Animatable* ParamBlockChild(Animatable* anim, Animatable* context, int e, ChildName name) {
  auto* block = dynamic_cast<IParamBlock*>(anim);
  const int param = block != nullptr ? block->AnimNumToParamNum(e) : -1;
  return name.Give(param >= 0 ? block->GetController(param) : nullptr, [&] {
    return context != nullptr && context->ClassID() == kMorpherClass ? MSTR(L"MT") : GetSubAnimName(anim, e);
  });
}

[[gnu::noinline]] Animatable* Block2Child(const PathParent& parent, int e, ChildName name) {
  IParamBlock2* block = parent.block;
  if (block == nullptr) return nullptr;
  bool general = false;
  Animatable* child = BlockParameter(block, parent.blockDesc, e, name, general);
  return general ? GeneralChild(parent, e, name) : child;
}

[[gnu::noinline]] Animatable* PFSourceChild(const PathParent& parent, int e, ChildName name) {
  const int subs = parent.NumSubs();
  if (e < subs || e - subs == 3 || e - subs == 4) return nullptr;
  return GeneralChild(parent, e, name);
}

[[gnu::noinline]] Animatable* ActionListChild(const PathParent& parent, int e, ChildName name) {
  if (e <= parent.NumSubs()) return nullptr;
  return GeneralChild(parent, e, name);
}

[[gnu::noinline]] Animatable* MorpherChild(Animatable* anim, int e, ChildName name) {
  return name.Give(ReferenceAt(anim, e), [&] { return GetSubAnimName(anim, e); });
}

[[gnu::noinline]] Animatable* ClothChild(Animatable* anim, int e, ChildName name) {
  if (e >= anim->NumSubs()) return nullptr;
  return name.Give(anim->SubAnim(e), [&] { return GetSubAnimName(anim, e); });
}

[[gnu::noinline]] Animatable* CustAttribChild(Animatable* anim, int e, MSTR& text) {
  Animatable* sub = SubAnimAt(anim, e);
  if (sub != nullptr) SetName(text, GetSubAnimName(anim, e));
  return sub;
}

[[gnu::noinline]] Animatable* AnimLayerChild(const PathParent& parent, int e, ChildName name) {
  Animatable* anim = parent.anim;
  Animatable* sub = SubAnimAt(anim, e);
  if (sub == nullptr && IsHoldRestoring()) return name.Give(nullptr, [] { return L"Animation Layer"; });
  if (e < anim->NumSubs()) return name.Give(sub, [&] { return GetSubAnimName(anim, e); });
  return GeneralChild(parent, e, name);
}

// The controllers whose children are their references, each named "L".
[[gnu::noinline]] Animatable* ReferenceNamedL(Animatable* anim, int e, ChildName name) {
  return name.Give(ReferenceAt(anim, e), [] { return L"L"; });
}

// The rules in the form a level keeps (PathParent::rule): each is picked
// once for its level and jumps to its rule with the child's index as the
// rule counts it.
Animatable* NoChild(const PathParent&, int, MSTR&, bool) { return nullptr; }
Animatable* TableRule(const PathParent& parent, int i, MSTR& text, bool nameEmpty) {
  return TableChild(parent, i, ChildName{text, nameEmpty});
}
Animatable* NodeRule(const PathParent& parent, int i, MSTR& text, bool nameEmpty) {
  return NodeChild(static_cast<INode*>(parent.anim), i - 1, ChildName{text, nameEmpty});
}
Animatable* DerivedObjectRule(const PathParent& parent, int i, MSTR& text, bool nameEmpty) {
  return DerivedObjectChild(parent, i, ChildName{text, nameEmpty});
}
Animatable* ParamBlockRule(const PathParent& parent, int i, MSTR& text, bool nameEmpty) {
  return ParamBlockChild(parent.anim, parent.context, i - 1, ChildName{text, nameEmpty});
}
// Most parameters a walk asks a block for are plain values without a
// controller, and their empty children are not named: those are answered
// here, and one not animatable (which cannot hold a controller) is not asked
// for one. Every other case, and every child named when empty, goes through
// the block's full rule.
Animatable* Block2Rule(const PathParent& parent, int i, MSTR& text, bool nameEmpty) {
  const int e = i - 1;
  ParamBlockDesc2* desc = parent.blockDesc;
  if (nameEmpty || parent.block == nullptr || desc == nullptr || e < 0 || e >= desc->Count())
    return Block2Child(parent, e, ChildName{text, nameEmpty});
  const ParamDef& def = desc->GetParamDefByIndex(e);
  const ParamType2 type = def.type;
  if (def.ID < 0 || (def.flags & (P_TRANSIENT | P_SUBANIM | P_OWNERS_REF)) != 0 ||
      IsTabParamType(type) || type == TYPE_MTL || type == TYPE_TEXMAP || type == TYPE_INODE)
    return Block2Child(parent, e, ChildName{text, nameEmpty});
  if ((def.flags & P_ANIMATABLE) == 0) return nullptr;
  Control* control = parent.block->GetControllerByIndex(e, 0);
  return control != nullptr ? NamedParameter(control, def, text) : nullptr;
}
Animatable* PFSourceRule(const PathParent& parent, int i, MSTR& text, bool nameEmpty) {
  return PFSourceChild(parent, i - 1, ChildName{text, nameEmpty});
}
Animatable* ActionListRule(const PathParent& parent, int i, MSTR& text, bool nameEmpty) {
  return ActionListChild(parent, i - 1, ChildName{text, nameEmpty});
}
Animatable* GeneralRule(const PathParent& parent, int i, MSTR& text, bool nameEmpty) {
  return GeneralChild(parent, i - 1, ChildName{text, nameEmpty});
}
// The helper class that hides its first child, and the texture map class
// that hides its seventh.
Animatable* FirstHiddenRule(const PathParent& parent, int i, MSTR& text, bool nameEmpty) {
  return i == 1 ? nullptr : GeneralRule(parent, i, text, nameEmpty);
}
Animatable* SeventhHiddenRule(const PathParent& parent, int i, MSTR& text, bool nameEmpty) {
  return i == 7 ? nullptr : GeneralRule(parent, i, text, nameEmpty);
}
Animatable* CustAttribOfRule(const PathParent& parent, int i, MSTR& text, bool) {
  return CustAttribOf(parent.anim, i - 1, text);
}
Animatable* MorpherRule(const PathParent& parent, int i, MSTR& text, bool nameEmpty) {
  return MorpherChild(parent.anim, i - 1, ChildName{text, nameEmpty});
}
Animatable* ClothRule(const PathParent& parent, int i, MSTR& text, bool nameEmpty) {
  return ClothChild(parent.anim, i - 1, ChildName{text, nameEmpty});
}
Animatable* CustAttribRule(const PathParent& parent, int i, MSTR& text, bool) {
  return CustAttribChild(parent.anim, i - 1, text);
}
Animatable* AnimLayerRule(const PathParent& parent, int i, MSTR& text, bool nameEmpty) {
  return AnimLayerChild(parent, i - 1, ChildName{text, nameEmpty});
}
Animatable* ReferenceNamedLRule(const PathParent& parent, int i, MSTR& text, bool nameEmpty) {
  return ReferenceNamedL(parent.anim, i - 1, ChildName{text, nameEmpty});
}

// The same for a caller that has empty children named: the name is emptied
// first, a call the walks (which leave it as it was) do without.
[[gnu::noinline]] Animatable* NamedChildByRule(const PathParent& parent, int i, MSTR& text) {
  text = L"";
  return i < 0 ? nullptr : parent.rule(parent, i, text, true);
}

} // namespace

// The rule is picked, and the list-controller question asked, in one switch
// on the class family: the walks make a level for every animatable they
// meet, and the two separate switches cost as much as the rest. The two
// families that never read the sub-animatables answer before they are read.
PathParent::PathParent(Animatable* anim, Animatable* context, int tableIndex)
    : anim(anim), context(context), tableIndex(tableIndex) {
  listController = false;
  if (anim == nullptr) {
    superClass = 0;
    classId = Class_ID();
    subs = -1;
    rule = NoChild;
    return;
  }
  superClass = anim->SuperClassID();
  classId = anim->ClassID();
  const Class_ID& id = classId;
  rule = GeneralRule;
  // The families no controller belongs to answer at once.
  switch (superClass) {
  case GEN_DERIVOB_CLASS_ID:
    subs = -1;
    rule = DerivedObjectRule;
    contextIsNode = IsNode(context);
    modifiers = 0;
    nestedChain = false;
    derived = static_cast<IDerivedObject*>(anim->GetInterface(I_DERIVEDOBJECT));
    if (derived != nullptr) {
      modifiers = derived->NumModifiers();
      if (IDerivedObject* below = AsDerivedObject(derived->GetObjRef())) {
        nestedChain = true;
        modifiers += ModifierCount(below);
      }
    }
    return;
  case PARAMETER_BLOCK2_CLASS_ID:
    subs = -1;
    block = static_cast<IParamBlock2*>(anim->GetInterface(I_PARAMBLOCK2));
    blockDesc = block != nullptr ? block->GetDesc() : nullptr;
    rule = HoldsTableElements() ? TableRule : Block2Rule;
    return;
  default: break;
  }
  subs = anim->NumSubs();
  switch (superClass) {
  case BASENODE_CLASS_ID: rule = NodeRule; return;
  case PARAMETER_BLOCK_CLASS_ID: rule = ParamBlockRule; return;
  case GEOMOBJECT_CLASS_ID:
    if (id == kPFSourceClass) rule = PFSourceRule;
    return;
  case OSM_CLASS_ID:
    if (id == kMorpherClass) rule = MorpherRule;
    else if (id == kClothClassA || id == kClothClassB) rule = ClothRule;
    return;
  case WSM_CLASS_ID: return;
  case HELPER_CLASS_ID:
    if (id == kPFActionListClass) rule = ActionListRule;
    else if (id == kHelperFirstHiddenClass) rule = FirstHiddenRule;
    break;
  case REF_MAKER_CLASS_ID:
    if (id == CUSTATTRIB_CONTAINER_CLASS_ID) rule = CustAttribOfRule;
    break;
  case TEXMAP_CLASS_ID:
    if (id == kTexmapSeventhHiddenClass) rule = SeventhHiddenRule;
    break;
  case CUST_ATTRIB_CLASS_ID: rule = CustAttribRule; break;
  case CTRL_FLOAT_CLASS_ID:
    if (id == kAnimLayerControlClass) rule = AnimLayerRule;
    else if (id == Class_ID(0x72ED43DC, 0x3EC96A0A) || id == Class_ID(0x40585238, 0x2503240D))
      rule = ReferenceNamedLRule;
    break;
  case CTRL_MATRIX3_CLASS_ID:
    if (id == Class_ID(0x18D026A1, 0x347D1CF3)) rule = ReferenceNamedLRule;
    break;
  default: break;
  }
  assert(MayBeListController(superClass));
  listController = IsListController(anim) != FALSE;
}

int PathParent::NumSubs() const { return subs >= 0 ? subs : anim->NumSubs(); }

int NumPathSubs(Animatable* anim, Animatable* context, int tableIndex) {
  return NumPathSubs(PathParent(anim, context, tableIndex));
}

int NumPathSubs(const PathParent& parent) {
  Animatable* anim = parent.anim;
  if (anim == nullptr) return 0;
  Animatable* context = parent.context;
  const int tableIndex = parent.tableIndex;
  const Class_ID& id = parent.classId;
  // One branch on the class family: every level of every walk is counted,
  // and most fall through to the general rule.
  switch (parent.superClass) {
  case BASENODE_CLASS_ID:
    if (context != nullptr) return 0;
    break;
  case GEN_DERIVOB_CLASS_ID: return parent.modifiers + 1 + (parent.contextIsNode ? 0 : 1);
  case PARAMETER_BLOCK2_CLASS_ID: {
    // Counted by its parameters, never by its sub-animatables.
    IParamBlock2* block = parent.block;
    if (block == nullptr) return 0;
    if (tableIndex < 0) return block->NumParams() + 1;
    const ParamID pid = block->IndextoID(tableIndex);
    return pid < 0 ? 0 : block->Count(pid);
  }
  case REF_MAKER_CLASS_ID:
    if (id == CUSTATTRIB_CONTAINER_CLASS_ID) {
      auto* container = dynamic_cast<ICustAttribContainer*>(anim);
      return (container != nullptr ? container->GetNumCustAttribs() : 0) + 1;
    }
    break;
  case OSM_CLASS_ID:
    if (id == kMorpherClass) return 101;
    break;
  case MATERIAL_CLASS_ID:
    if (id == kMultiMaterialClass) return parent.subs + 1;
    break;
  case CTRL_FLOAT_CLASS_ID:
    if (id == Class_ID(0x507514E5, 0x30B07FAD)) return parent.subs + 1;
    if (id == kScriptFloatClass) {
      const int subs = parent.subs;
      if (LastParamEntryEmpty(anim)) return subs > 0 ? 2 : 1;
      return subs + 1;
    }
    break;
  case CTRL_MATRIX3_CLASS_ID:
    if (id == Class_ID(0x873FE764, 0xAABE8601)) return 2;
    if (IsOneOf(id, {{0x9156, 0}, {0x9154, 0}, {0x022D5030, 0x4344191C}, {0x4EDF6DDE, 0x3D77551C},
                     {0x68C00456, 0x455634FE}, {0x4F7C09D6, 0x6C8E29BF}, {0x71AF1A7D, 0x71C05DE1}}))
      return parent.subs + 1;
    break;
  case PARAMETER_BLOCK_CLASS_ID: return parent.subs + 1;
  default: break;
  }
  const int subs = parent.subs;
  if (parent.listController) return subs + 1;
  return subs + anim->NumParamBlocks() + 1;
}

Animatable* GetPathSub(Animatable* anim, Animatable* context, int i, MSTR& name, int tableIndex) {
  name = L"";
  if (anim == nullptr || i < 0) return nullptr;
  const PathParent parent(anim, context, tableIndex);
  // A table's elements are checked against the table's count by the rule.
  if (!parent.HoldsTableElements() && i >= NumPathSubs(parent)) return nullptr;
  return GetCountedPathSub(parent, i, name);
}

Animatable* GetCountedPathSub(Animatable* anim, Animatable* context, int i, MSTR& text, int tableIndex,
                              EmptyChildName empty) {
  return GetCountedPathSub(PathParent(anim, context, tableIndex), i, text, empty);
}

Animatable* GetCountedPathSubByRule(const PathParent& parent, int i, MSTR& text, EmptyChildName empty) {
  if (empty == EmptyChildName::FromRule) return NamedChildByRule(parent, i, text);
  return i < 0 ? nullptr : parent.rule(parent, i, text, false);
}

int FindPathSub(Animatable*& child, Animatable* anim, Animatable* context, int hint, const MSTR& name,
                int tableIndex) {
  child = nullptr;
  const PathParent parent(anim, context, tableIndex);
  const int n = NumPathSubs(parent);
  MSTR childName;
  if (hint >= 0 && hint < n) {
    Animatable* candidate = GetCountedPathSub(parent, hint, childName);
    if (childName == name) {
      child = candidate;
      return hint;
    }
  }
  if (hint < n || tableIndex == -1) {
    for (int i = 0; i < n; ++i) {
      Animatable* candidate = GetCountedPathSub(parent, i, childName);
      if (childName == name) {
        child = candidate;
        return i;
      }
    }
  }
  return -1;
}

MSTR GetSubAnimName(Animatable* anim, int i) { return anim != nullptr ? anim->SubAnimName(i, true) : MSTR(); }

BOOL LastParamEntryEmpty(Animatable* anim) {
  IParamBlock2* block = anim != nullptr ? anim->GetParamBlock(0) : nullptr;
  if (block == nullptr) return FALSE;
  const ParamID id = block->IndextoID(7);
  if (id < 0) return FALSE;
  const int count = block->Count(id);
  if (count <= 1) return FALSE;
  const ParamType2 type = BaseParamType(block->GetParameterType(id));
  if (type == TYPE_STRING || type == TYPE_FILENAME) {
    const MCHAR* text = block->GetStr(id, 0, count - 1);
    return (text == nullptr || *text == L'\0') ? TRUE : FALSE;
  }
  if (IsRefTargetParamType(type)) return block->GetReferenceTarget(id, 0, count - 1) == nullptr ? TRUE : FALSE;
  return FALSE;
}

BOOL HasDynamicSubAnims(Animatable* anim, Animatable* /*context*/) {
  if (anim == nullptr) return FALSE;
  const SClass_ID sc = anim->SuperClassID();
  const Class_ID id = anim->ClassID();
  if (sc == PARAMETER_BLOCK2_CLASS_ID) return TRUE;
  if (sc == CTRL_FLOAT_CLASS_ID && IsOneOf(id, {{0x40585238, 0x2503240D}, {0x72ED43DC, 0x3EC96A0A},
                                                {0x094E2D9C, 0x02C702B5}, {0x507514E5, 0x30B07FAD}}))
    return TRUE;
  if (sc == CTRL_MATRIX3_CLASS_ID && id == Class_ID(0x18D026A1, 0x347D1CF3)) return TRUE;
  return FALSE;
}

BOOL IsLeafAnim(Animatable* anim) {
  return (anim != nullptr && anim->NumSubs() == 0 && anim->NumParamBlocks() == 0) ? TRUE : FALSE;
}
