// IConstraintTargets: the target list of a constraint controller (path,
// position, orientation, look-at), handed out through
// GetInterface(Interface_ID) under the constraint's own interface id.
#pragma once

#include "core/BaseInterface.h"
#include "core/HostTypes.h"

class INode;

constexpr Interface_ID PATH_CONSTRAINT_INTERFACE{0x79D15F78, 0x1F901F8E};
constexpr Interface_ID POSITION_CONSTRAINT_INTERFACE{0x32040779, 0x794A1278};
constexpr Interface_ID ORIENTATION_CONSTRAINT_INTERFACE{0x71E2231B, 0x72522AB2};
constexpr Interface_ID LOOKAT_CONSTRAINT_INTERFACE{0x5DBE7AD8, 0x1D1B488B};

class IConstraintTargets : public BaseInterface {
public:
  virtual int GetNumTargets() = 0;
  // The target node at index, or null out of range.
  virtual INode* GetNode(int index) = 0;
  // Both undoable; dependents get REFMSG_SUBANIM_STRUCTURE_CHANGED and
  // REFMSG_CHANGE (part id 0). AppendTarget answers FALSE for a null node or
  // one the constraint cannot reference (it drives the node itself);
  // DeleteTarget FALSE for an index out of range.
  virtual BOOL AppendTarget(INode* target) = 0;
  virtual BOOL DeleteTarget(int index) = 0;
};
