// Control: the base of every controller, the animatables that give a value
// over time (a transform, a position, a float) to the object that references
// them. A node asks its transform controller for its world transform with
// GetValue(CTRL_RELATIVE), passing the parent's world transform in.
#pragma once

#include "core/Matrix3.h"
#include "refs/ReferenceTarget.h"

// How GetValue and SetValue treat the value passed in. Relative: the value
// passed in is the incoming (parent) value that the controller's own value is
// composed with. Absolute: the controller's own value alone.
enum GetSetMethod { CTRL_RELATIVE = 0, CTRL_ABSOLUTE = 1 };

// The interface query (Animatable::GetInterface by number) that every
// controller answers with itself, and nothing else does.
constexpr ULONG I_CONTROL = 0x1010;

class Control : public ReferenceTarget {
public:
  // Answers this for I_CONTROL.
  void* GetInterface(ULONG id) override;
  using ReferenceTarget::GetInterface;

  // Takes over the value of another controller of the same kind of value.
  virtual void Copy(Control* from) = 0;
  // Interactive edits: keep, or put back, the value held since the edit began.
  virtual void CommitValue(TimeValue /*t*/) {}
  virtual void RestoreValue(TimeValue /*t*/) {}

  // The position, rotation and scale sub-controllers of a transform
  // controller that is built of them; null for one that is not. The setters
  // answer whether the controller took the new sub-controller.
  virtual Control* GetPositionController() { return nullptr; }
  virtual Control* GetRotationController() { return nullptr; }
  virtual Control* GetScaleController() { return nullptr; }
  virtual BOOL SetPositionController(Control* /*c*/) { return FALSE; }
  virtual BOOL SetRotationController(Control* /*c*/) { return FALSE; }
  virtual BOOL SetScaleController(Control* /*c*/) { return FALSE; }

  // Whether the controller stands alone: no sub-controllers of its own.
  virtual BOOL IsLeaf() { return TRUE; }
  // Whether the controller holds keys the user may set (1) or not (0).
  virtual int IsKeyable() { return 1; }
  // Whether the controller may be replaced by another (assigning a new
  // controller, transferring the references to it).
  virtual BOOL IsReplaceable() { return TRUE; }
  // A transform controller's node moves from oldParent to newParent; tm is
  // the node's world transform at t. Answers TRUE when the controller has
  // dealt with the move itself (or chooses to keep its local value as it
  // is); FALSE lets the host keep the world transform by setting the new
  // local value (SetValue, CTRL_ABSOLUTE).
  virtual BOOL ChangeParents(TimeValue /*t*/, const Matrix3& /*oldParent*/, const Matrix3& /*newParent*/,
                             const Matrix3& /*tm*/) {
    return FALSE;
  }

  // The value at t, written to val (a Matrix3* for a transform controller).
  // With CTRL_RELATIVE val holds the incoming value on entry and the
  // composed value on return; with CTRL_ABSOLUTE only the controller's own
  // value. valid is narrowed to the interval over which the value holds.
  virtual void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) = 0;
  // Sets the value at t from val. commit 0 marks an interactive edit that
  // CommitValue or RestoreValue finishes.
  virtual void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) = 0;

  // A transform controller's local transform on its own, apart from any
  // parent (position, rotation and scale composed). Answers false when the
  // controller cannot give one. The default asks GetValue with an identity
  // parent.
  virtual bool GetLocalTMComponents(TimeValue t, Matrix3& local, Interval& valid);
  // Whether a transform controller's value is relative to its node's parent,
  // so that the node follows its parent (GetValue with CTRL_RELATIVE composes
  // with the incoming transform).
  virtual BOOL InheritsParentTransform() { return TRUE; }

  // What a reaction controller asks of its reaction set (reference 1): the
  // kind of set it is, whether the set works in steps, and how many steps
  // its first reaction takes. A controller that is no such set answers 0,
  // FALSE and 0.
  virtual ULONG GetReactionSetKind() { return 0; }
  virtual BOOL HasReactionSteps() { return FALSE; }
  virtual int GetFirstReactionStepCount() { return 0; }
};
