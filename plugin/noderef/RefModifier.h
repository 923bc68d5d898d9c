// The modifier records of a RefNode: one RefModifier entry per world-space and
// object-space modifier of the merged node (with separators between the
// object-space levels, or one entry for the whole local stack), and the change
// records of modifiers that came with the referenced file (ModDeleted,
// ModChangedName, ModChangedToggles). The RefNode owns every entry and record
// (RefNode.h, RefNodeMods*.cpp); an entry's modifier is referenced through the
// RefNode's slot for that entry, never by the entry itself.
//
// Indices: a record's index counts modifiers from the bottom of the node's
// whole stack (the bottom modifier of the lowest level is 0, the top
// world-space modifier is the total minus one); separators carry -1.
#pragma once

#include "core/HostTypes.h"
#include "core/Tab.h"
#include "core/WStr.h"
#include "noderef/RefModifierList.h"

#include <cstddef>

class Modifier;
class ModContext;
class ReferenceTarget;

enum RefModifierState : BYTE {
  ModStateSource = 0,    // came with the referenced file
  ModStateLocal = 1,     // added locally
  ModStateSeparator = 3, // the border between two object-space levels
  ModStateFullStack = 4, // the one entry of whole-stack mode
};

// A modifier's three switches as toggle bits.
constexpr BYTE kModToggleEnabled = 0x1;
constexpr BYTE kModToggleInViews = 0x2;
constexpr BYTE kModToggleInRenders = 0x4;

// The separator's and the whole-stack entry's names.
constexpr const MCHAR* kSeparatorName = L"***";
constexpr const MCHAR* kFullStackName = L"fullOS";

class RefModifier {
public:
  RefModifier() = default;
  // mod is copied as a pointer, the ModContext copy deeply.
  RefModifier(const RefModifier& other);
  RefModifier& operator=(const RefModifier&) = delete;
  // Deletes the ModContext copy; never touches mod.
  ~RefModifier();
  // Entries come and go with their node's records, one or more for every
  // merged node at every load and reload: they take their blocks from the
  // host's heap for scene objects, as the records do, which costs a fraction
  // of the C library's allocator for blocks of one size made by the thousand.
  static void* operator new(std::size_t bytes);
  static void operator delete(void* block) noexcept;

  bool IsSeparator() const { return state == ModStateSeparator; }

  // The modifier, or a carrier (a derived object over an empty base object
  // whose only modifier is it); set only through the RefNode's slot.
  ReferenceTarget* mod = nullptr;
  BYTE state = ModStateSource;
  MSTR name;
  int index = 0;
  BYTE toggles = 0;
  // A copy of the modifier's ModContext (transform and box, never local
  // data), kept for local additions only; owned.
  ModContext* modContext = nullptr;
};

// A modifier of the referenced file that the user deleted. prevIndex is the
// index before the last re-apply; merged marks a record taken over from a
// record sharing the stack.
struct ModDeleted {
  MSTR name;
  int index = 0;
  int prevIndex = 0;
  int merged = 0;
};

// A modifier of the referenced file that the user renamed; name is its name
// in the file. A negative index is the complement of one the last re-apply
// could not place.
struct ModChangedName {
  MSTR name;
  int index = 0;
  MSTR newName;
  int prevIndex = 0;
  int merged = 0;
};

// A modifier of the referenced file whose switches the user changed.
struct ModChangedToggles {
  MSTR name;
  int index = 0;
  BYTE toggles = 0;
  int prevIndex = 0;
  int merged = 0;
};

// The modifier target stands for: itself when it is a modifier, modifier 0
// of a derived object with modifiers, else null.
Modifier* StandInModifier(ReferenceTarget* target);
// The modifier's switches as toggle bits.
BYTE GetModifierToggles(Modifier* mod);
// A new entry for target (a modifier, or a derived object with at least one
// modifier, whose modifier 0 then gives name and toggles); null for a null
// target. name null: the modifier's stack name. mod stays null: the caller
// references target through the entry's slot.
RefModifier* CreateRefModifier(ReferenceTarget* target, int index, BYTE state, const MCHAR* name);
RefModifier* CreateSeparatorRefModifier();
// source null deletes the entry's copy; else the copy is made when missing
// and takes the source's transform (the identity without one) and box (kept
// as it is without one).
void CopyModContext(RefModifier* entry, const ModContext* source);

// Deep copies (a null entry stays null) and freeing of the tables.
RefModifierList CopyRefModifiers(const RefModifierList& list);
void FreeRefModifiers(RefModifierList& list);
template <typename Record> Tab<Record*> CopyModRecords(const Tab<Record*>& list) {
  Tab<Record*> copy;
  for (Record* record : list) copy.Append(record ? new Record(*record) : nullptr);
  return copy;
}
template <typename Record> void FreeModRecords(Tab<Record*>& list) {
  for (Record* record : list) delete record;
  list.ZeroCount();
}
