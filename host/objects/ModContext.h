// ModContext: what a derived object keeps for each modifier it applies: the
// modifier's placement on the object (a transform and a box) and the data the
// modifier keeps for that one object (LocalModData). Modifiers, derived
// objects and the records that carry a modifier away from its stack use it.
//
// Ownership: a ModContext handed to a derived object (AddModifier, or kept by
// a stack's undo record) is shared by everything it was handed to and is
// deleted when the last of them lets go, so that one ModContext may sit in a
// node's stack and in a carrier at once. One never handed over belongs to
// whoever made it, who deletes it.
#pragma once

#include "core/BlockHeap.h"
#include "core/Matrix3.h" // Matrix3 and Box3

#include <cstddef>

// Data a modifier keeps per object it is applied to. The ModContext that
// holds it owns it.
class LocalModData {
public:
  virtual ~LocalModData() = default;
  // A copy for another ModContext.
  virtual LocalModData* Clone() = 0;
  virtual void DeleteThis() { delete this; }
};

class ModContext {
public:
  // Each member may be null; the ModContext owns what it is given.
  Matrix3* tm = nullptr;
  Box3* box = nullptr;
  LocalModData* localData = nullptr;

  ModContext() = default;
  ModContext(Matrix3* tm, Box3* box, LocalModData* localData);
  // A deep copy: its own transform and box (held in itself), and a clone of
  // the local data.
  ModContext(const ModContext& other);
  ModContext& operator=(const ModContext&) = delete;
  ~ModContext();

  // From the host's heap, as the scene objects' blocks (core/BlockHeap.h):
  // every merged derived object reads one and every deletion frees it.
  static void* operator new(std::size_t bytes) { return BlockHeap::Allocate(bytes); }
  static void operator delete(void* block) noexcept { BlockHeap::Free(block); }

  // Points tm (box) at the transform (box) this ModContext holds in itself,
  // the identity (an empty box) until written, and answers it: the context
  // and its placement then take one heap block instead of three. What these
  // answer may be replaced like any member but never deleted.
  Matrix3* UseOwnTM() {
    if (tm != &ownTm_) delete tm;
    return tm = &ownTm_;
  }
  Box3* UseOwnBox() {
    if (box != &ownBox_) delete box;
    return box = &ownBox_;
  }

private:
  friend class ModContextShare;
  // How many derived objects and undo records hold this ModContext.
  int holders_ = 0;
  Matrix3 ownTm_;
  Box3 ownBox_;
};

// The holders' side of the sharing rule above. Internal to host/objects.
class ModContextShare {
public:
  static void Hold(ModContext* mc) {
    if (mc) ++mc->holders_;
  }
  // Deletes mc when this was its last holder.
  static void Release(ModContext* mc) {
    if (mc && --mc->holders_ <= 0) delete mc;
  }
};
