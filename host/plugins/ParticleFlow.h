// Particle Flow, as far as the plug-in recognises its objects: the Particle
// Flow object behind a scene object (GetPFObject), the tests of whether a
// node is an action (IPFActionList::IsAction) or a test action
// (IPFActionList::IsTest) and their interfaces, with a stand-in test action
// object that answers both (a test is an action). Particle Flow's own workings
// (events, particles, wiring) are not part of the stand-in.
#pragma once

#include "core/BaseInterface.h"
#include "objects/HelperObject.h"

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
// The action-list (event) helper's class, as scene objects carry it.
constexpr Class_ID PF_ACTION_LIST_CLASS_ID(0x74F93B03, 0x1EB34300);
constexpr Class_ID PF_TEST_ACTION_CLASS_ID(0x48535430, 0x00000001);

class IPFTest : public BaseInterface {
public:
  Interface_ID GetID() override { return PFTEST_INTERFACE; }
};

class IPFAction : public BaseInterface {
public:
  Interface_ID GetID() override { return PFACTION_INTERFACE; }
};

// The Particle Flow object behind obj. The stand-in's actions are their own
// Particle Flow objects, so this is obj itself (null for null).
Object* GetPFObject(Object* obj);

class IPFActionList {
public:
  // Whether node is an action: its object, derived objects passed through,
  // has a Particle Flow object that answers PFACTION_INTERFACE.
  static bool IsAction(INode* node);
  // Whether node is a test action: its object, derived objects passed
  // through, has a Particle Flow object that answers PFTEST_INTERFACE.
  static bool IsTest(INode* node);
};

// The stand-in test action: a helper that answers PFTEST_INTERFACE. Its class
// ("PF Test", Class_ID (0x48535430, 1)) is registered, so scenes keep it.
class PFTestAction : public HelperObject {
public:
  Class_ID ClassID() override { return PF_TEST_ACTION_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  BaseInterface* GetInterface(Interface_ID id) override;
  using HelperObject::GetInterface;

  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Test"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  ReferenceTarget* Clone(RemapDir& remap) override;

private:
  IPFAction action_;
  IPFTest test_;
};
