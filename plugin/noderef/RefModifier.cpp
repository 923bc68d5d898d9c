/*
 * Builds, copies and frees the entries that describe a node's modifiers. An entry made for a
 * target takes its toggles, and its name unless one is given, from the modifier that
 * StandInModifier finds. Copies share the modifier pointer but own their ModContext, so each entry
 * can be deleted without touching another.
 */
#include "noderef/RefModifier.h"

#include "objects/IDerivedObject.h"
#include "objects/ModContext.h"
#include "objects/Modifier.h"
#include "refs/Animatable.h"
#include "util/AnimNames.h"
#include "util/ModContextCopy.h"

RefModifier::RefModifier(const RefModifier& other)
    : mod(other.mod), state(other.state), name(other.name), index(other.index), toggles(other.toggles) {
  // modContext starts null here, so a source without a context leaves the copy without one.
  // Sharing the pointer instead would delete the context twice.
  if (other.modContext) AssignModContext(other.modContext, modContext);
}

RefModifier::~RefModifier() { delete modContext; }

void* RefModifier::operator new(std::size_t bytes) { return Animatable::operator new(bytes); }

void RefModifier::operator delete(void* block) noexcept { Animatable::operator delete(block); }

Modifier* StandInModifier(ReferenceTarget* target) {
  if (!target) return nullptr;
  const SClass_ID sc = target->SuperClassID();
  if (sc == OSM_CLASS_ID || sc == WSM_CLASS_ID) return static_cast<Modifier*>(target->GetInterface(I_MODIFIER));
  if (sc != GEN_DERIVOB_CLASS_ID) return nullptr;
  auto* derived = static_cast<IDerivedObject*>(target->GetInterface(I_DERIVEDOBJECT));
  return derived && derived->NumModifiers() > 0 ? derived->GetModifier(0) : nullptr;
}

BYTE GetModifierToggles(Modifier* mod) {
  if (!mod) return 0;
  // The switches combine: enabled and in renders but not in views gives 0x1 | 0x4 = 0x5.
  BYTE bits = 0;
  if (mod->IsEnabled()) bits |= kModToggleEnabled;
  if (mod->IsEnabledInViews()) bits |= kModToggleInViews;
  if (mod->IsEnabledInRender()) bits |= kModToggleInRenders;
  return bits;
}

RefModifier* CreateRefModifier(ReferenceTarget* target, int index, BYTE state, const MCHAR* name) {
  if (!target) return nullptr;
  Modifier* mod = StandInModifier(target);
  auto* entry = new RefModifier;
  entry->name = name ? MSTR(name) : GetModifierName(mod);
  entry->index = index;
  entry->state = state;
  entry->toggles = GetModifierToggles(mod);
  return entry;
}

RefModifier* CreateSeparatorRefModifier() {
  auto* entry = new RefModifier;
  entry->name = MSTR(kSeparatorName);
  entry->state = ModStateSeparator;
  entry->index = -1;
  return entry;
}

void CopyModContext(RefModifier* entry, const ModContext* source) {
  if (entry) AssignModContext(source, entry->modContext);
}

RefModifierList CopyRefModifiers(const RefModifierList& list) {
  RefModifierList copy;
  // A null entry is copied as null to keep the positions, by which slots and handle tables are
  // matched to entries.
  for (RefModifier* entry : list) copy.Append(entry ? new RefModifier(*entry) : nullptr);
  return copy;
}

void FreeRefModifiers(RefModifierList& list) {
  for (RefModifier* entry : list) delete entry;
  // The deleted pointers leave the list as well, so freeing it again finds nothing.
  list.ZeroCount();
}
