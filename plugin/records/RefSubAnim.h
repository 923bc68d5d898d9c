// RefSubAnim: one node of a record's sub-animatable tree, the record's memory
// of its object's structure (see RefBase: RebuildTreeAndRefAnims, Refresh).
// A node stands for one animatable met by a walk and holds one child per path
// child, in path order; a child is null for an empty path child. The names of
// the children are kept only where the comparison needs them: below a
// custom-attribute container and below a list controller. A parent owns its
// children; the record owns the root.
#pragma once

#include "core/Tab.h"
#include "core/WStr.h"

class Animatable;

class RefSubAnim {
public:
  // Names are kept when anim is a custom-attribute container or a list
  // controller.
  explicit RefSubAnim(Animatable* anim);
  RefSubAnim(const RefSubAnim&) = delete;
  RefSubAnim& operator=(const RefSubAnim&) = delete;
  // Frees every child recursively.
  ~RefSubAnim();

  // The animatable (a plain pointer, no reference); may be null.
  Animatable* GetAnim() const { return anim_; }
  bool KeepsNames() const { return keepsNames_; }

  int NumChildren() const { return children_.Count(); }
  // Child i (null for an empty path child).
  RefSubAnim* GetChild(int i) const { return children_[i]; }
  // Takes ownership of child (which may be null) and answers it.
  RefSubAnim* AppendChild(RefSubAnim* child);
  // Room for count children, so that a walk appending them allocates once.
  void ReserveChildren(int count) { children_.Resize(count); }

  int NumNames() const { return names_.Count(); }
  const WStr& GetName(int i) const { return names_[i]; }
  void AppendName(const WStr& name) { names_.Append(name); }

private:
  Animatable* anim_;
  bool keepsNames_;
  Tab<RefSubAnim*> children_;
  Tab<WStr> names_;
};

// Whether anim is a custom-attribute container (the class the host uses for
// every object's custom attributes).
bool IsCustAttribContainer(Animatable* anim);
