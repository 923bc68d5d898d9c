// Modifier: the base of object-space modifiers (SuperClassID 0x810), applied
// to one object through a derived object, and world-space modifiers (0x820),
// applied in world space through a node's world-space derived object. Each
// has a name shown in the stack (the class name until renamed) and three
// switches: on, on in the viewports, on in renders. Derived objects, the
// scene's modifier commands and the plug-in's modifier records use it.
//
// Turning a switch sends REFMSG_CHANGE to the dependents, a rename
// REFMSG_NODE_NAMECHANGE to the direct dependents (not passed on); switches
// and renames are undoable while the hold is on (and tell again on undo and
// redo). Modifier::Save and Load keep the
// name and the switches; a class that keeps values of its own in chunks calls
// them first and reads its own chunks in LoadOwnChunk.
#pragma once

#include "BaseObject.h"
#include "ModContext.h"

class ISave;
class ILoad;

// The interface query (Animatable::GetInterface by number) that modifiers
// answer with themselves: the cheap test of a derived object's stack slots.
constexpr ULONG I_MODIFIER = 0x1060;

class Modifier : public BaseObject {
public:
  using BaseObject::GetInterface;
  void* GetInterface(ULONG id) override { return id == I_MODIFIER ? this : BaseObject::GetInterface(id); }

  // The name shown in the modifier stack.
  virtual MSTR GetName(bool localized = true);
  // Renames the modifier in the stack; an empty name goes back to the class name.
  virtual void SetName(const MSTR& name);

  void EnableMod() { SetSwitch(kOff, false); }
  void DisableMod() { SetSwitch(kOff, true); }
  BOOL IsEnabled() { return !(switches_ & kOff); }
  void EnableModInViews() { SetSwitch(kOffInViews, false); }
  void DisableModInViews() { SetSwitch(kOffInViews, true); }
  BOOL IsEnabledInViews() { return !(switches_ & kOffInViews); }
  void EnableModInRender() { SetSwitch(kOffInRender, false); }
  void DisableModInRender() { SetSwitch(kOffInRender, true); }
  BOOL IsEnabledInRender() { return !(switches_ & kOffInRender); }

  // Local data in scene files: a derived object has its modifier write the
  // LocalModData of each ModContext it holds (inside a chunk of the derived
  // object's), and read it back once the file's references are restored.
  // The defaults keep nothing, for modifiers without local data.
  virtual IOResult SaveLocalData(ISave* /*isave*/, LocalModData* /*ld*/) { return IO_OK; }
  virtual IOResult LoadLocalData(ILoad* /*iload*/, LocalModData** /*pld*/) { return IO_OK; }

  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

protected:
  // A chunk of Load that is not the base's: the derived class reads it
  // (the chunk is open) and answers the read's result. The default skips it.
  virtual IOResult LoadOwnChunk(ILoad* /*iload*/) { return IO_OK; }
  // Copies the name and switches into a clone.
  void CopyModifierState(Modifier* to) const;

private:
  friend class ModifierStateRestore;
  static constexpr DWORD kOff = 1;
  static constexpr DWORD kOffInViews = 2;
  static constexpr DWORD kOffInRender = 4;
  void SetSwitch(DWORD bit, bool off);
  void NotifyNameChanged();

  MSTR name_;
  DWORD switches_ = 0;
};

// Object-space modifiers (SuperClassID 0x810).
class OSModifier : public Modifier {
public:
  SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
};

// World-space modifiers (SuperClassID 0x820).
class WSModifier : public Modifier {
public:
  SClass_ID SuperClassID() override { return WSM_CLASS_ID; }
};
