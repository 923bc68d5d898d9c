// A scene for the modifier-record tests: source files whose node "Crate"
// carries a modifier stack, the first copy of the node with its record, and
// the reload that merges a source file again and re-targets the record onto
// the fresh copy (the unload's and load's part of it, as the reference
// helper runs them). Stacks are read back as text: world-space modifiers,
// then "/" and the object-space levels top down, "|" between levels, each
// modifier by its stack name ("-" marks one switched off).
#pragma once

#include "RefNodeFixture.h"

#include "noderef/RefModifier.h"
#include "objects/BendModifier.h"
#include "objects/IDerivedObject.h"
#include "objects/TaperModifier.h"

#include <functional>
#include <string>

// A world-space modifier for the tests: the host has no data-driven one.
class TestWSModifier : public WSModifier {
public:
  Class_ID ClassID() override { return Class_ID(0x48537401, 0x7701); }
  void GetClassName(MSTR& s, bool /*localized*/ = true) override { s = L"TestWS"; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
};

inline Modifier* Named(Modifier* mod, const MCHAR* name) {
  mod->SetName(name);
  return mod;
}

// Puts mod on node below the `before` topmost ones, as the modify panel does.
inline void Add(INode* node, Modifier* mod, int before = 0) {
  ASSERT_TRUE(GetCOREInterface()->AddModifier(*node, *mod, before));
}

inline std::wstring StackText(INode* node) {
  std::wstring text;
  auto level = [&text](IDerivedObject* dobj) {
    for (int i = 0; i < dobj->NumModifiers(); ++i) {
      Modifier* mod = dobj->GetModifier(i);
      if (i > 0) text += L",";
      if (!mod->IsEnabled()) text += L"-";
      text += mod->GetName().data();
    }
  };
  if (IDerivedObject* ws = node->GetWSMDerivedObject()) level(ws);
  text += L"/";
  bool first = true;
  for (Object* obj = node->GetObjectRef(); obj && obj->SuperClassID() == GEN_DERIVOB_CLASS_ID;) {
    auto* dobj = dynamic_cast<IDerivedObject*>(obj);
    if (!first) text += L"|";
    first = false;
    level(dobj);
    obj = dobj->GetObjRef();
  }
  return text;
}

// The record's object-space entries as text in the same form: the
// modifiers the entries stand for, "|" for a separator, "?" for an entry
// without modifier.
inline std::wstring EntriesText(const RefModifierList& list) {
  std::wstring text;
  bool comma = false;
  for (RefModifier* entry : list) {
    if (entry && entry->IsSeparator()) {
      text += L"|";
      comma = false;
      continue;
    }
    if (comma) text += L",";
    comma = true;
    Modifier* mod = entry ? StandInModifier(entry->mod) : nullptr;
    if (!mod) {
      text += L"?";
      continue;
    }
    if (!mod->IsEnabled()) text += L"-";
    text += mod->GetName().data();
  }
  return text;
}

inline std::wstring RecordText(RefNode* record) {
  return EntriesText(record->GetWSRefMods()) + L"/" + EntriesText(record->GetOSRefMods());
}

class ModifierRecordsFixture : public RefNodeFixture {
public:
  using StackBuilder = std::function<void(INode*)>;

protected:
  // Saves a scene holding only "Crate" (a box) with the stack build makes to
  // file name, and answers the node, left in an otherwise empty scene.
  INode* WriteStackFile(const std::string& name, const StackBuilder& build) {
    GetCOREInterface()->ResetScene();
    INode* node = GetCOREInterface()->CreateObjectNode(new BoxObject);
    node->SetName(L"Crate");
    build(node);
    const std::wstring path = (dir_ / name).wstring();
    GetCOREInterface()->SaveToFile(path.c_str());
    return node;
  }

  // The reload of the fixture, merging path.
  INode* ReloadFrom(RefNode* record, const std::wstring& path, const MCHAR* nodeName = L"Crate") {
    record->Remember();
    ResetSelectionSetStash();
    SetOperationState(Loading);
    std::vector<INode*> before;
    GetCOREInterface()->EnumerateNodes([&](INode* n) {
      before.push_back(n);
      return true;
    });
    GetCOREInterface()->MergeFromFile(path.c_str());
    INode* fresh = nullptr;
    GetCOREInterface()->EnumerateNodes([&](INode* n) {
      if (std::find(before.begin(), before.end(), n) == before.end() && WStr(n->GetName()) == nodeName) fresh = n;
      return true;
    });
    if (fresh) record->Update(fresh);
    SetOperationState(Idle);
    RestoreSelectionSetMembers();
    return fresh;
  }

  std::wstring PathOf(const std::string& name) const { return (dir_ / name).wstring(); }
};
