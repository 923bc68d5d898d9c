// The modifier helpers of RefAnim, used by the modifier kinds: putting the
// record's kept modifier back into the freshly merged stack in place of the
// fresh one, and carrying a modifier with its ModContext away from its stack.
#include "records/RefAnim.h"

#include "objects/IDerivedObject.h"
#include "objects/ModContext.h"
#include "objects/Modifier.h"
#include "records/EmptyBaseObject.h"
#include "util/ModifierStack.h"

namespace {

IDerivedObject* AsDerivedObject(Animatable* anim) {
  return anim && anim->SuperClassID() == GEN_DERIVOB_CLASS_ID ? static_cast<IDerivedObject*>(anim->GetInterface(I_DERIVEDOBJECT)) : nullptr;
}

} // namespace

void RefAnim::RelinkModifier(Animatable* root, IDerivedObject* oldDerivedObject, ModContext* modContext) {
  ReferenceTarget* tracked = GetAnim();
  if (!tracked) return;
  Animatable* found = nullptr;
  Animatable* parent = nullptr;
  int subIndex = -1;
  int tabIndex = -1;
  PathNumbers used;
  if (!GetAnimByPath(root, found, parent, subIndex, tabIndex, used) || !found ||
      found->ClassID() != tracked->ClassID())
    return;
  if (found == tracked) {
    SetPathByNumber(used, FALSE);
    return;
  }
  IDerivedObject* derived = AsDerivedObject(parent);
  if (!derived) {
    // Outside a stack the modifier is re-applied like any animatable. The
    // base re-apply, never the record's own Override: a modifier kind's
    // Override comes back here, and would never end.
    RefAnim::Override(root);
    return;
  }
  if (!TestFlag(Modified)) return;
  auto* modifier = static_cast<Modifier*>(tracked->GetInterface(I_MODIFIER));
  ReferenceTarget* fresh = found->AsReferenceTarget();
  if (!modifier || !fresh) return;

  int index = subIndex - 1;
  ResolveModifierIndex(derived, index);
  if (!derived) return;
  ModContext* context = modContext;
  if (oldDerivedObject) {
    context = oldDerivedObject->NumModifiers() > 0 && oldDerivedObject->GetModifier(0) == tracked
                  ? oldDerivedObject->GetModContext(0)
                  : nullptr;
  }
  // A derived object shares what it is handed and deletes it with its last
  // holder, while the caller's ModContext stays the caller's: the stack gets
  // its own copy. A carrier's ModContext is shared on purpose, its local data
  // moving into the fresh stack.
  if (!oldDerivedObject && context) context = new ModContext(*context);
  ReplaceAnimShallow(fresh, tracked, nullptr);
  derived->AddModifier(modifier, context, index);
  derived->DeleteModifier(index + 1);
  SetPathByNumber(used, FALSE);
}

ModContext* RefAnim::FindModContext(Animatable* root) {
  Animatable* found = nullptr;
  Animatable* parent = nullptr;
  int subIndex = -1;
  int tabIndex = -1;
  PathNumbers used;
  GetAnimByPath(root, found, parent, subIndex, tabIndex, used);
  IDerivedObject* derived = AsDerivedObject(parent);
  if (!found || found != GetAnim() || !derived) return nullptr;
  int index = subIndex - 1;
  ResolveModifierIndex(derived, index);
  return derived ? derived->GetModContext(index) : nullptr;
}

IDerivedObject* RefAnim::MakeModifierCarrier(Animatable* root, ModContext*& modContext) {
  modContext = nullptr;
  if (!GetAnim()) return nullptr;
  modContext = FindModContext(root);
  if (!modContext || !modContext->localData) return nullptr;
  return MakeCarrier(modContext);
}

IDerivedObject* RefAnim::MakeModifierCarrierEx(Animatable* root) {
  if (!GetAnim()) return nullptr;
  ModContext* modContext = FindModContext(root);
  return modContext ? MakeCarrier(modContext) : nullptr;
}

IDerivedObject* RefAnim::MakeCarrier(ModContext* modContext) {
  auto* modifier = dynamic_cast<Modifier*>(GetAnim());
  if (!modifier) return nullptr;
  auto* base = new EmptyBaseObject;
  IDerivedObject* carrier =
      modifier->SuperClassID() == WSM_CLASS_ID ? CreateWSDerivedObject(base) : CreateDerivedObject(base);
  carrier->AddModifier(modifier, modContext, 0);
  return carrier;
}
