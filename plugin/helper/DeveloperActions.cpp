#include "helper/DeveloperActions.h"

#include "anim/Control.h"
#include "anim/ILayerControl.h"
#include "helper/BatchBracket.h"
#include "helper/CoreInterfaceOperations.h"
#include "records/RefAnim.h"
#include "records/RefHolder.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "scene/LayerManager.h"
#include "scene/NodeDisplay.h"
#include "script/CoreInterfaces.h"
#include "script/FPInterface.h"
#include "script/Listener.h"
#include "util/HostWindows.h"
#include "util/IniSettings.h"
#include "util/MaxScript.h"
#include "util/PathUtils.h"
#include "util/ReferenceErrorDialog.h"
#include "util/SceneQueries.h"
#include "win/UIService.h"
#include "win/WinUser.h"


namespace {

constexpr int kHolderSlots = 10;
constexpr int kErrorSampleRepeats = 50;
constexpr SClass_ID kMatrixControlFamily = 0x9008;
constexpr Class_ID kPRSControlClass(0x2005, 0);
constexpr Interface_ID kNodeViewInterface(0x02E3728C, 0x76591A85);
constexpr FunctionID kEditorGetView = 6;
constexpr FunctionID kViewGetNodeByRef = 4;

INode* NodeNamed(const MCHAR* name) { return GetCOREInterface()->GetINodeByName(name); }

FPValue Call(FPInterface* fpi, FunctionID fid, FPParams params) {
  FPValue result;
  fpi->Invoke(fid, result, &params);
  return result;
}

FPValue RefArg(ReferenceTarget* target) {
  FPValue v;
  v.LoadRefTarg(target);
  return v;
}

// 0: a holder of ten empty slots on a node of its own.
void CreateHolderNode() { GetCOREInterface()->CreateObjectNode(new RefHolder(kHolderSlots)); }

// 1: the per-layer switches of layer 0, when ref blends animation layers.
void QueryLayerSwitches(ReferenceTarget* ref) {
  if (!ref) return;
  auto* layers = dynamic_cast<ILayerControl*>(ref->GetInterface(LAYER_CONTROL_INTERFACE));
  if (!layers) return;
  (void)layers->GetLayerMute(0);
  (void)layers->GetLayerLocked(0);
}

// 4: every core interface that has a descriptor.
void ListCoreInterfaces() {
  for (int i = 0; i < NumCOREInterfaces(); ++i) {
    FPInterface* fpi = GetCOREInterfaceAt(i);
    FPInterfaceDesc* desc = fpi ? fpi->GetDesc() : nullptr;
    if (!desc) continue;
    the_listener->printf(L"%d: %s - Interface_ID(%d,%d)\n", i, desc->internal_name.data(),
                         static_cast<int>(desc->id.PartA()), static_cast<int>(desc->id.PartB()));
  }
  the_listener->flush();
}

// 7: the records that track the transform controller of "Sphere001".
void FindSphereTransformRecords() {
  INode* node = NodeNamed(L"Sphere001");
  if (!node || !node->GetTMController()) return;
  Tab<RefAnim*> records;
  FindRefAnimsOf(node->GetTMController(), records);
}

// 9: the error dialog with a long text.
void ShowSampleError() {
  MSTR text;
  for (int i = 0; i < kErrorSampleRepeats; ++i) text += L"Sample error line of the Reference Error dialog.\n";
  ShowReferenceError(text);
}

// 10: a box with quiet mode on, another with it off; the mode is put back,
// since a developer command must not leave the session quiet (or loud).
void ShowBoxesAcrossQuietMode() {
  UIService& ui = UIService::Get();
  const bool wasQuiet = ui.GetQuietMode();
  ui.SetQuietMode(true);
  MessageBoxW(ui.GetMainWindow(), L"Mi perro 1", L"Test", MB_ICONERROR);
  ui.SetQuietMode(false);
  MessageBoxW(ui.GetMainWindow(), L"Mi perro 2", L"Test", MB_ICONERROR);
  ui.SetQuietMode(wasQuiet);
}

// 11: the "by layer" switches of "Sphere001".
void QueryDisplayByLayer() {
  INode* node = NodeNamed(L"Sphere001");
  if (!node) return;
  auto* display = dynamic_cast<INodeDisplayControl*>(node->GetInterface(NODE_DISPLAY_CONTROL_INTERFACE));
  if (!display) return;
  (void)display->GetDisplayByLayer();
  (void)display->GetRenderByLayer();
  (void)display->GetMotionByLayer();
}

// 12: the temporary-folder test on a system temporary folder and on the host's
// per-user temporary folder under two application-data roots.
void ProbeTempPaths() {
  (void)IsTempPath(L"C:\\Users\\developer\\AppData\\Local\\Temp\\scene.max");
  (void)IsTempPath(L"C:\\Users\\developer\\AppData\\Local\\3dsMax\\2018 - 64bit\\ENU\\temp\\scene.max");
  (void)IsTempPath(L"D:\\Profiles\\developer\\AppData\\Local\\3dsMax\\2018 - 64bit\\ENU\\temp\\scene.max");
}

// 22: the view node of nothing and of the scene root in the editor's first view.
void ProbeSlateView() {
  FPInterface* sme = GetSMEInterface();
  if (!sme) return;
  const FPValue view = Call(sme, kEditorGetView, {FPValue(TYPE_INT, 0)});
  if (view.type != TYPE_INTERFACE || !view.fpi || view.fpi->GetID() != kNodeViewInterface) return;
  (void)Call(view.fpi, kViewGetNodeByRef, {RefArg(nullptr)});
  (void)Call(view.fpi, kViewGetNodeByRef, {RefArg(GetCOREInterface()->GetRootNode())});
}

// 23: the default layer by name through the published layer manager.
void ProbeLayerManager() {
  FPInterface* manager = GetCOREInterface(LAYERMANAGER_INTERFACE);
  if (!manager) return;
  (void)Call(manager, LAYERMANAGER_GET_LAYER_FROM_NAME, {FPValue(TYPE_STRING, L"0")});
}

} // namespace

void DescribeInterface(FPInterface* iface) {
  FPInterfaceDesc* desc = iface->GetDesc();
  const Interface_ID id = iface->GetID();
  the_listener->printf(L"\n\nInterface_ID(%lu,%lu)", static_cast<unsigned long>(id.PartA()),
                       static_cast<unsigned long>(id.PartB()));
  the_listener->printf(L"\n\nProperties:\n");
  if (desc) {
    int i = 0;
    for (const FPPropDef& prop : desc->Properties())
      the_listener->printf(L"%d - %s (%d,%d)\n", i++, prop.internal_name.data(), static_cast<int>(prop.getter_ID),
                           static_cast<int>(prop.setter_ID));
  }
  the_listener->printf(L"\nFunctions:\n");
  if (desc) {
    int i = 0;
    for (const FPFunctionDef& fn : desc->Functions())
      the_listener->printf(L"%d - %s (%d)\n", i++, fn.internal_name.data(), static_cast<int>(fn.ID));
  }
  the_listener->flush();
}

void RunDeveloperAction(int index, ReferenceTarget* ref, FPInterface* iface, int index2, int index3, float) {
  if (iface) {
    DescribeInterface(iface);
    return;
  }
  switch (index) {
  case 0: CreateHolderNode(); break;
  case 1: QueryLayerSwitches(ref); break;
  case 4: ListCoreInterfaces(); break;
  case 5: TimeParticleViewResets(); break;
  case 7: FindSphereTransformRecords(); break;
  case 9: ShowSampleError(); break;
  case 10: ShowBoxesAcrossQuietMode(); break;
  case 11: QueryDisplayByLayer(); break;
  case 12: ProbeTempPaths(); break;
  case 15: (void)GetClassInstances(kMatrixControlFamily, kPRSControlClass); break;
  case 16: OpenMaxFileTimed(); break;
  case 17: MergeMaxFileTimed(); break;
  case 18: SaveMaxFileTimed(); break;
  case 19: {
    int value = 0;
    (void)GetIniInt(L"chango", value);
    break;
  }
  case 20: BatchBracket::StoreSlateEditorState(); break;
  case 21: BatchBracket::RestoreSlateEditorState(); break;
  case 22: ProbeSlateView(); break;
  case 23: ProbeLayerManager(); break;
  case 24: RemoveObsoleteAttributeRecords(); break;
  case 25: ReleaseAllRecords(true); break;
  case 26: ReleaseAllRecords(false); break;
  case 27: ReleaseRecordAt(index2, index3, true); break;
  case 28: ReleaseRecordAt(index2, index3, false); break;
  case 29: RemoveObsoleteAttributes(); break;
  case 30: ResetSelectedNodeRecords(0x25F8); break;
  case 31: ResetSelectedNodeRecords(0x0DF8); break;
  case 32: ResetSelectedNodeRecords(0x85F8); break;
  case 33: TimeBaseObjectLookups(); break;
  case 35: TimeEmptyInterval(); break;
  case 51: RunMAXScript(L"print \"chango\""); break;
  // 2 and the Biped probes 36 to 40 call operations the host does not
  // define; they do nothing.
  default: break;
  }
}
