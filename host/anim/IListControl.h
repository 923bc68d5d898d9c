// IListControl: the interface of list controllers, which blend a list of
// sub-controllers (entries) of their own kind of value. A list answers it
// for Interface_ID LIST_CONTROL_INTERFACE through GetInterface.
//
// Entries are counted from 0. Each has a controller, a name (empty until
// set) and a weight. The active entry is the one SetValue edits.
#pragma once

#include "core/BaseInterface.h"
#include "core/WStr.h"

class Control;

inline constexpr Interface_ID LIST_CONTROL_INTERFACE{0x444E7687, 0x722E6E36};

class IListControl : public BaseInterface {
public:
  Interface_ID GetID() override { return LIST_CONTROL_INTERFACE; }

  virtual int GetListCount() = 0;
  // The active entry; -1 when the list is empty.
  virtual int GetActive() = 0;
  // An index outside the list does nothing. Dependents get REFMSG_CHANGE
  // with part id 0.
  virtual void SetActive(int index) = 0;
  // The entry's own name (empty when none was given; the entry's
  // sub-animatable name is then its controller's class name). Empty outside
  // the list.
  virtual MSTR GetName(int index) = 0;
  // Dependents get REFMSG_NODE_NAMECHANGE. Outside the list nothing.
  virtual void SetName(int index, const MSTR& name) = 0;
  // Null outside the list.
  virtual Control* GetSubCtrl(int index) = 0;
  // Removes the entry (its controller goes when nothing else holds it).
  virtual void DeleteItem(int index) = 0;
  // Removes the entry into the process's list clipboard, which keeps its
  // controller, name and weight until the next cut.
  virtual void CutItem(int index) = 0;
  // Inserts the clipboard's entry at index (clamped into 0..count); a
  // clipboard entry of another kind of value, or none, does nothing.
  virtual void PasteItem(int index) = 0;
  // Appends a controller of the list's kind as the last entry; answers
  // its index, or -1 when the controller does not fit.
  virtual int AppendItem(Control* c, const MSTR& name) = 0;

  // The entry's weight at t (1 = fully in).
  virtual float GetWeight(int index, TimeValue t) = 0;
  virtual void SetWeight(int index, TimeValue t, float weight) = 0;
};
