// Particle Flow, as far as the plug-in reaches it: the Particle Flow object
// behind a scene object (GetPFObject), the published interfaces of action
// lists (events), sources, actions and tests, the messages their changes
// send, and the identities of the stand-in classes (PFActionList.h,
// PFSource.h, PFSystem.h, PFAction.h). Particles themselves are not part of
// the stand-in: it keeps what the user wires, nothing is simulated.
#pragma once

#include "core/BaseInterface.h"
#include "objects/HelperObject.h"
#include "refs/RefTypes.h"

class INode;

// The core interface "particleFlow" (ParticleFlowInterface.cpp) with
// resetParticleView(): an open "Particle View" window is replaced by a new,
// empty one of the same title, owned by the main window; with none open
// nothing happens. The window's title is the only thing the stand-in keeps
// of Particle View.
constexpr Interface_ID PARTICLEFLOW_INTERFACE(0x74F93A01, 0x1EB34501);

// The interface every action's Particle Flow object answers.
constexpr Interface_ID PFACTION_INTERFACE(0x74F93D01, 0x1EB34500);
// The interface a test action's Particle Flow object answers.
constexpr Interface_ID PFTEST_INTERFACE(0x74F93D02, 0x1EB34500);
// The action-list interface: events and sources answer it for their actions.
constexpr Interface_ID PFACTIONLIST_INTERFACE(0x74F93D04, 0x1EB34500);
// The action-list set of a source: the events wired to it.
constexpr Interface_ID PFACTIONLISTSET_INTERFACE(0x07216B6F, 0x634253C5);

// The action-list (event) helper's class, as scene objects carry it.
constexpr Class_ID PF_ACTION_LIST_CLASS_ID(0x74F93B03, 0x1EB34300);
constexpr Class_ID PF_TEST_ACTION_CLASS_ID(0x48535430, 0x00000001);
// A plain action: a helper that answers PFACTION_INTERFACE only.
constexpr Class_ID PF_ACTION_CLASS_ID(0x48535430, 0x00000002);
// The source: a geometric object.
constexpr Class_ID PF_SOURCE_CLASS_ID(0x50320C9A, 0x00000000);
// The system a source node may be linked under: a helper.
constexpr Class_ID PF_SYSTEM_CLASS_ID(0x74F93B01, 0x1EB34300);

// Messages an action list, a source or a test sends its dependents (all
// superclasses, propagated) after the change is made.
constexpr RefMessage PFMSG_ACTIONS_CHANGED = 0x11332;    // an action added or removed
constexpr RefMessage PFMSG_ACTION_ACTIVATED = 0x11347;   // an action switched on or off
constexpr RefMessage PFMSG_LISTS_CHANGED = 0x102;        // an event wired to or unwired from a source
constexpr RefMessage PFMSG_LIST_DROPPED = 0x232;         // a wired event's node was deleted
constexpr RefMessage PFMSG_NEXT_LIST_CHANGED = 0x11311;  // from a test's node: its next event changed

// The Particle Flow object behind obj. The stand-in's objects are their own
// Particle Flow objects, so this is obj itself (null for null).
Object* GetPFObject(Object* obj);

// The actions of an event or a source, by position. A position may be empty
// when its action node was deleted. Changes are undoable while the hold is
// on; each tells the object's dependents (PFMSG_ACTIONS_CHANGED for an
// addition or removal, PFMSG_ACTION_ACTIVATED for a switch).
class IPFActionList : public BaseInterface {
public:
  Interface_ID GetID() override { return PFACTIONLIST_INTERFACE; }

  virtual int NumActions() = 0;
  // Null outside the list and for an empty position.
  virtual INode* GetAction(int index) = 0;
  // Only nodes that IsAction accepts are taken; answers whether it was.
  virtual bool AppendAction(INode* action) = 0;
  // At index (clamped to the list), switched on.
  virtual bool InsertAction(INode* action, int index) = 0;
  virtual bool RemoveAction(int index) = 0;
  virtual bool IsActionActive(int index) = 0;
  virtual bool ActivateAction(int index, bool active) = 0;
  // The list's display state in the viewports and the two members that set
  // it again; they take no arguments.
  virtual bool IsDisplayOn() = 0;
  virtual void DisplayOn() = 0;
  virtual void DisplayOff() = 0;

  // Whether node is an action: its object, derived objects passed through,
  // has a Particle Flow object that answers PFACTION_INTERFACE.
  static bool IsAction(INode* node);
  // Whether node is a test action: its object, derived objects passed
  // through, has a Particle Flow object that answers PFTEST_INTERFACE.
  static bool IsTest(INode* node);
};

// The events wired to a source, in wiring order. Changes are undoable and
// tell the source's dependents PFMSG_LISTS_CHANGED; an event whose node is
// deleted leaves the set, which tells them PFMSG_LIST_DROPPED.
class IPFActionListSet : public BaseInterface {
public:
  Interface_ID GetID() override { return PFACTIONLISTSET_INTERFACE; }
  virtual int NumActionLists() = 0;
  virtual INode* GetActionList(int index) = 0;
  // Only nodes whose object is an action list are taken, each once.
  virtual bool AppendActionList(INode* list) = 0;
  virtual bool RemoveActionList(int index) = 0;
};

// A test's wiring: the event its particles go to next. The test keeps the
// event's action-list object; the node given names the test (the one that
// tells its dependents PFMSG_NEXT_LIST_CHANGED after a change).
class IPFTest : public BaseInterface {
public:
  Interface_ID GetID() override { return PFTEST_INTERFACE; }
  // The scene node that holds the next action list; null when there is none.
  virtual INode* GetNextActionList(INode* test) = 0;
  // next must hold an action list; answers whether the wire was made.
  virtual bool SetNextActionList(INode* next, INode* test) = 0;
  virtual void ClearNextActionList(INode* test) = 0;
};

class IPFAction : public BaseInterface {
public:
  Interface_ID GetID() override { return PFACTION_INTERFACE; }
};

// The stand-in test action: a helper that answers PFACTION_INTERFACE and
// PFTEST_INTERFACE. Its class ("PF Test", Class_ID (0x48535430, 1)) is
// registered, so scenes keep it. Reference 0 is its next event's action
// list (kept alive by the test, saved with it); it is not a sub-animatable.
class PFTestAction : public HelperObject, public IPFTest {
public:
  Class_ID ClassID() override { return PF_TEST_ACTION_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  BaseInterface* GetInterface(Interface_ID id) override;
  using HelperObject::GetInterface;

  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? next_ : nullptr; }
  void SetReference(int i, RefTargetHandle rtarg) override {
    if (i == 0) next_ = rtarg;
  }

  INode* GetNextActionList(INode* test) override;
  bool SetNextActionList(INode* next, INode* test) override;
  void ClearNextActionList(INode* test) override;

  // Particle Flow objects are not copied as animation.
  BOOL CanCopyAnim() override { return FALSE; }
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Test"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_STOP;
  }
  // The copy is wired to the same event's list.
  ReferenceTarget* Clone(RemapDir& remap) override;

private:
  IPFAction action_;
  RefTargetHandle next_ = nullptr;
};
