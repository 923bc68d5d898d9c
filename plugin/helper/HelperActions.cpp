// KelvaronsHelper::Action: the helper mixin's developer test commands.
#include "helper/HelperActions.h"

#include "anim/Control.h"
#include "entry/Resources.h"
#include "handlers/rigs/BipedNodes.h"
#include "helper/KelvaronsHelper.h"
#include "mtl/MtlBase.h"
#include "objects/Object.h"
#include "plugins/BipMaster.h"
#include "plugins/CreateInstance.h"
#include "plugins/ParticleFlow.h"
#include "records/RefHolder.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "script/Listener.h"
#include "undo/Hold.h"
#include "util/MaxScript.h"
#include "win/UIService.h"
#include "win/WinUser.h"

namespace {

constexpr int kBoneControlRef = 4;
constexpr int kMaterialFlagBits = 32;
constexpr const MCHAR* kBones[] = {L"Bone001", L"Bone002", L"Bone003"};
constexpr int kNumBones = 3;

INode* NodeNamed(const MCHAR* name) { return GetCOREInterface()->GetINodeByName(name); }

// The biped master interface of "Bip001"'s transform controller; result
// -1 without the node, -2 when the controller lacks the interface.
IBipMaster* FindBiped(int& result) {
  INode* node = NodeNamed(L"Bip001");
  IBipMaster* master = node ? GetNodeBipMaster(node) : nullptr;
  result = !node ? -1 : master ? 0 : -2;
  return master;
}

// 0: every node the rig names, by part and link.
void PrintBipedNodes(IBipMaster* master) {
  const int parts = master->GetMaxNodes() + 99;
  const int links = master->GetMaxLinks() + 99;
  for (int p = 0; p <= parts; ++p) {
    for (int k = 0; k <= links; ++k) {
      INode* node = master->GetNode(p, k);
      if (!node) continue;
      the_listener->printf(L"BipNode: %d, %d, ", p, k);
      the_listener->printf(L"%s\n", node->GetName());
    }
  }
  the_listener->flush();
}

// 2: the part and link the rig answers for a few sample nodes.
void PrintSampleNodeParts(IBipMaster* master) {
  for (const MCHAR* name : {L"Sphere001", L"Box001", L"Camera001"}) {
    INode* node = NodeNamed(name);
    if (!node) continue;
    int id = 0, link = 0;
    const BOOL found = master->GetIdLink(node, id, link);
    the_listener->printf(L"theNode: %d, %d, %d, ", found, id, link);
    the_listener->printf(L"%s\n", node->GetName());
  }
  the_listener->flush();
}

// 4: the rig's mode bits.
void PrintBipedModes(IBipMaster* master) {
  const int modes = master->GetActiveModes();
  the_listener->printf(L"\nModes: %d, ", modes);
  if (modes & BMODE_FIGURE) the_listener->printf(L" - FIGURE ON");
  the_listener->printf(L"\n");
}

// The biped actions: 0, 2, 4 and 5 on "Bip001"'s rig.
int RunBipedAction(int index) {
  int result = 0;
  IBipMaster* master = FindBiped(result);
  if (!master) return result;
  switch (index) {
  case 0: PrintBipedNodes(master); break;
  case 2: PrintSampleNodeParts(master); break;
  case 4: PrintBipedModes(master); break;
  case 5: master->BeginModes(BMODE_FIGURE); break;
  default: break;
  }
  return 0;
}

// 3: the class names of the first selected node's dependents.
void PrintSelectedDependents() {
  Interface* ip = GetCOREInterface();
  if (ip->GetSelNodeCount() == 0) return;
  INode* node = ip->GetSelNode(0);
  the_listener->printf(L"\n");
  for (ReferenceMaker* dependent : node->Dependents()) {
    MSTR name;
    dependent->GetClassName(name);
    the_listener->printf(L"%s\n", name.data());
  }
  the_listener->flush();
}

// 9: a helper on the node of a Particle Flow event.
void CreateHelperOnEventNode() {
  Animatable* made = CreateInstance(HELPER_CLASS_ID, PF_ACTION_LIST_CLASS_ID);
  auto* list = dynamic_cast<Object*>(made);
  if (!list) {
    if (made) made->DeleteThis();
    return;
  }
  INode* node = GetCOREInterface()->CreateObjectNode(list);
  node->SetObjectRef(new KelvaronsHelper(FALSE));
  const MCHAR* className = GetString(IDS_CLASS_KELVARONS_HELPER);
  MSTR name = className ? className : L"KelvaronsHelper";
  GetCOREInterface()->MakeNameUnique(name);
  node->SetName(name);
}

// The targets the bone probe took from the controllers, held here until the
// probe puts them back: the controllers were their only holders, so without
// this keeper they would be freed the moment the probe took them away. The
// keeper is no scene object and its own references are no user's edit, so
// they are never recorded for undo.
RefHolder* boneKeeper = nullptr;

// 17: remembers and removes reference 4 of the bones' transform controllers
// and unlinks the second and third bone.
void DetachBones() {
  if (!boneKeeper) boneKeeper = new RefHolder(kNumBones);
  for (int i = 0; i < kNumBones; ++i) {
    INode* bone = NodeNamed(kBones[i]);
    Control* control = bone ? bone->GetTMController() : nullptr;
    if (!control || control->NumRefs() <= kBoneControlRef) continue;
    {
      HoldSuspend suspension;
      boneKeeper->ReplaceReference(i, control->GetReference(kBoneControlRef));
    }
    control->DeleteReference(kBoneControlRef);
  }
  for (int i = 1; i < kNumBones; ++i)
    if (INode* bone = NodeNamed(kBones[i])) bone->Detach(GetCOREInterface()->GetTime());
}

// 18: relinks the bones and gives the controllers their references back.
void ReattachBones() {
  INode* bones[kNumBones];
  for (int i = 0; i < kNumBones; ++i) bones[i] = NodeNamed(kBones[i]);
  for (int i = 1; i < kNumBones; ++i)
    if (bones[i - 1] && bones[i]) bones[i - 1]->AttachChild(bones[i]);
  if (!boneKeeper) return;
  for (int i = 0; i < kNumBones; ++i) {
    ReferenceTarget* kept = boneKeeper->GetReference(i);
    Control* control = bones[i] ? bones[i]->GetTMController() : nullptr;
    if (kept && control && control->NumRefs() > kBoneControlRef) control->ReplaceReference(kBoneControlRef, kept);
  }
  HoldSuspend suspension;
  for (int i = 0; i < kNumBones; ++i) boneKeeper->DeleteReference(i);
}

// 19, 20: the target node takes the source node's object (an instance).
void ShareObject(const MCHAR* source, const MCHAR* target) {
  INode* from = NodeNamed(source);
  INode* to = NodeNamed(target);
  if (from && to && from->GetObjectRef()) to->SetObjectRef(from->GetObjectRef());
}

// 21: the objects of "Plane001" and "Plane002" exchange their reference 0.
// Each target is held while it changes hands: the first replacement may
// drop the last reference to what the second must receive.
void ExchangeFirstReferences() {
  INode* a = NodeNamed(L"Plane001");
  INode* b = NodeNamed(L"Plane002");
  Object* objA = a ? a->GetObjectRef() : nullptr;
  Object* objB = b ? b->GetObjectRef() : nullptr;
  if (!objA || !objB || objA == objB || objA->NumRefs() < 1 || objB->NumRefs() < 1) return;
  ReferenceTarget* refA = objA->GetReference(0);
  ReferenceTarget* refB = objB->GetReference(0);
  auto* keeper = new RefHolder(2);
  {
    HoldSuspend suspension;
    keeper->ReplaceReference(0, refA);
    keeper->ReplaceReference(1, refB);
  }
  objA->ReplaceReference(0, refB);
  objB->ReplaceReference(0, refA);
  HoldSuspend suspension;
  keeper->DeleteThis();
}

// 31: a warning box, then a slider manipulator made by script.
void ShowMacchiato() {
  MessageBoxW(UIService::Get().GetMainWindow(), L"Macchiato 2027.", L"Egg", MB_ICONWARNING);
  RunMAXScript(L"sliderManipulator name:\"theMacchiato\" maxVal:0 xPos:0.02 yPos:1 "
               L"sldName:\"A caffe macchiato is an espresso marked with a spot of foamed milk. "
               L"It is served in a small cup and drunk in a few sips.\"");
}

// 36: the material flag bits of "Sphere001"'s material, bit 0 first.
void PrintSphereMaterialFlags() {
  INode* node = NodeNamed(L"Sphere001");
  MtlBase* mtl = node ? node->GetMtl() : nullptr;
  if (!mtl) return;
  the_listener->printf(L"\n\n");
  for (int bit = 0; bit < kMaterialFlagBits; ++bit)
    the_listener->printf(mtl->TestMtlFlag(static_cast<int>(1u << bit)) ? L"1" : L"0");
  the_listener->printf(L"\n\n");
  the_listener->flush();
}

} // namespace

int KelvaronsHelper::Action(int index, ReferenceTarget*) {
  switch (index) {
  case 0:
  case 2:
  case 4:
  case 5: return RunBipedAction(index);
  case 6: return NodeNamed(L"Bip001 HeadNub") ? 0 : -1;
  case 7: return NodeNamed(L"Bip001") ? 0 : -1;
  case 3: PrintSelectedDependents(); return 0;
  case 9: CreateHelperOnEventNode(); return 0;
  case 17: DetachBones(); return 0;
  case 18: ReattachBones(); return 0;
  case 19: ShareObject(L"Plane001", L"Plane002"); return 0;
  case 20: ShareObject(L"Plane003", L"Plane001"); return 0;
  case 21: ExchangeFirstReferences(); return 0;
  case 22: TimeChangoCreateDelete(); return 0;
  case 23: TimeChangoDeleteEach(false); return 0;
  case 24: TimeChangoDeleteAll(); return 0;
  case 25: TimeChangoDeleteEach(true); return 0;
  case 26: TimeChangoDeleteEach(false); return 0;
  case 27: TimeLayerRenames(true); return 0;
  case 28: TimeLayerRenames(false); return 0;
  case 29: TimeRecordCreation(); return 0;
  case 31: ShowMacchiato(); return 0;
  case 35:
    if (INode* a = NodeNamed(L"Sphere001")) (void)a->GetName();
    if (INode* b = NodeNamed(L"Sphere002")) (void)b->GetName();
    return 0;
  case 36: PrintSphereMaterialFlags(); return 0;
  // The Particle Flow probes 14 and 15, the external-reference probes 32 and
  // 33 and the node probe 37 call operations the host does not define.
  default: return 0;
  }
}
