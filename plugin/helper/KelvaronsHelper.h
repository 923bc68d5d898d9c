// KelvaronsHelper: the helper object that stands for one referenced scene file
// in the scene. It lives on a node of its own (whose name is the reference's
// name and name prefix) and owns what the reference keeps between operations:
// its parameter block, the RefNode and RefMaterial records of the merged
// nodes and materials, the layers organised for it (RefLayer), the names of
// merged nodes the user deleted and the user's layer renames.
//
// Reference layout, with N = refNodes.Count(), M = refMaterials.Count(),
// L = refLayers.Count():
//   0 the parameter block; 1 the scene material library while a merge runs;
//   2 .. 2+N-1 the node records; 2+N .. 2+N+M-1 the material records;
//   2+N+M .. 2+N+M+L-1 the layer of each RefLayer entry.
// Table entries may be null; a record set at an index beyond the tables (a
// file whose counts disagree with its references) is ignored.
//
// Persistence (KelvaronsHelperChunks.cpp): chunk 0 the float version 10701.0,
// 39 fileTime, 1/2 the record counts, 3/4 the names to delete, 5/6 the layer
// renames, 37 the RefLayer count and one 38 per RefLayer with its name. Files
// written before every RefLayer had its 38 (one per entry that still had a
// layer) load too: the names go, in order, to the entries whose layer arrived.
//
// Hazards: every helper joins the helper list and registers its node callback
// and its layer-deletion handler in the constructor; the destructor undoes all
// of it, so a helper must only ever be freed through the reference system.
// accessorEnabled must be back at 1 after a helper writes its own parameters,
// or the parameter accessor and the manager refresh stay quiet for good.
#pragma once

#include "core/Tab.h"
#include "core/WStr.h"
#include "entry/ClassIds.h"
#include "helper/KelvaronsHelperInterface.h"
#include "helper/KelvaronsHelperParams.h"
#include "objects/HelperObject.h"
#include "plugins/ClassDesc.h"
#include "records/LocDepCache.h"
#include "records/RefAnimOwner.h"
#include "records/RefBaseHelperLink.h"
#include "scene/ISceneEventManager.h"
#include "win/FileTime.h"

class IParamBlock2;
class INode;
class Mtl;
class NodeCallback;
class RefAnim;
class RefMaterial;
class RefNode;
struct RefLayer;
struct RenamedLayer;

class KelvaronsHelper : public HelperObject,
                        public KelvaronsHelperInterface,
                        public RefBaseHelperLink,
                        public RefAnimHelperLink {
public:
  // Reference slots before the record tables.
  static constexpr int PBLOCK_REF = 0;
  static constexpr int SCENE_MTL_REF = 1;
  static constexpr int FIRST_RECORD_REF = 2;

  // Chunk ids of Save/Load.
  enum ChunkID : USHORT {
    kVersionChunk = 0,
    kRefNodeCountChunk = 1,
    kRefMaterialCountChunk = 2,
    kNodesToDeleteCountChunk = 3,
    kNodeToDeleteChunk = 4,
    kRenamedLayerCountChunk = 5,
    kRenamedLayerChunk = 6,
    kRefLayerCountChunk = 37,
    kRefLayerNameChunk = 38,
    kFileTimeChunk = 39,
  };
  static constexpr float kVersion = 10701.0f;

  // loading: TRUE when the host makes the helper while reading a scene file
  // (the block then comes from the file); the plug-in passes FALSE and the
  // helper gets a new block with the defaults.
  explicit KelvaronsHelper(BOOL loading = FALSE);
  ~KelvaronsHelper() override;
  KelvaronsHelper(const KelvaronsHelper&) = delete;
  KelvaronsHelper& operator=(const KelvaronsHelper&) = delete;

  // --- Host object ---
  Class_ID ClassID() override { return KELVARONS_HELPER_CLASS_ID; }
  SClass_ID SuperClassID() override { return HELPER_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  using HelperObject::GetInterface;
  BaseInterface* GetInterface(Interface_ID id) override;
  void DeleteThis() override;
  // No records are made for the helper's own animatables.
  BOOL CanCopyAnim() override { return FALSE; }
  int NumSubs() override { return 1; }
  Animatable* SubAnim(int i) override;
  MSTR SubAnimName(int i, bool localized = true) override;
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override;
  IParamBlock2* GetParamBlockByID(short id) override;
  BOOL CanTransferReference(int) override { return FALSE; }
  int NumRefs() override;
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  // With PersistRef off and a stripping operation running, a record is a
  // real dependency only while it carries overrides.
  BOOL IsRealDependency(ReferenceTarget* target) override;
  BOOL ShouldPersistWeakRef(RefTargetHandle) override { return FALSE; }
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  CreateMouseCallBack* GetCreateMouseCallBack() override;
  void InitNodeName(MSTR& s) override;
  ObjectState Eval(TimeValue t) override;

  // --- Record bookkeeping ---
  // A new RefNode of node, appended to refNodes (its reference set quietly).
  RefNode* AddRefNode(INode* node);
  // A new RefMaterial of mtl, appended to refMaterials.
  RefMaterial* AddRefMaterial(Mtl* mtl);
  // Reference indices of table entries.
  int RefNodeRefIndex(int i) const { return FIRST_RECORD_REF + i; }
  int RefMaterialRefIndex(int i) const { return FIRST_RECORD_REF + refNodes.Count() + i; }
  int RefLayerRefIndex(int i) const { return FIRST_RECORD_REF + refNodes.Count() + refMaterials.Count() + i; }
  // Appends helper to table unless it is there; TRUE when appended.
  static BOOL AppendUniqueHelper(Tab<KelvaronsHelper*>& table, KelvaronsHelper* helper);

  // --- What records and operations ask of the helper ---
  // Makes node part of the reference (null when it has a record already);
  // with a name, the record takes it and it no longer counts as overridden.
  RefNode* AddNodeToReference(INode* node, const MCHAR* name) override;
  void RemoveNameToDelete(const MCHAR* name) override;
  void RegisterRefAnim(RefAnim* record) override;
  int GetLocDepStamp() override { return locDepStamp; }
  // Final and inline: every record asks it on every collect, and the call
  // through the records' interface cost more than the answer it led to.
  LocDepCache& GetLocDepAnswers() final {
    locDepAnswers.Use(GetLocDepStamp());
    return locDepAnswers;
  }
  MSTR GetNamePrefix() override;
  BOOL IsNested() override;
  BOOL GetPersistRef() override;
  // The full path of the proxy file's asset while the proxy is shown in the
  // viewport, else of the main file's.
  MSTR GetActiveFilePath();
  // The name of the node holding helper, or "" when there is none.
  static MSTR GetHelperNodeName(KelvaronsHelper* helper);
  // Reports the names its merged nodes share, or that there are none
  // (DuplicatedNames.cpp).
  void ShowDupNames() override;
  // Parameter reads and writes at time 0. A write goes through the accessor
  // only while accessorEnabled is 1.
  int GetParamInt(ParamID id);
  MSTR GetParamString(ParamID id);
  void SetParamInt(ParamID id, int value);

  // Prints the helper's lists to the listener; mode 1 lists every RefAnim of
  // the records too.
  void PrintData(int mode) override;

  // Unload then load (ReloadReference.cpp): the load's result, 1 on
  // success; 0, with the reference as it was, when the reference is loaded
  // and its file cannot be read.
  int Reload() override;
  // Unloads the reference; answers the number of nodes deleted.
  int Unload() override;
  // UseNamePrefix was switched: the reference's names follow the new prefix
  // and namePrefixCache takes the new value (NamePrefixChanges.cpp).
  void UseNamePrefixChanged();

  // --- Whole-reference operations (each reports its own errors) ---
  // Unloads the reference and drops every record, keeping the helper, its
  // node and its parameters: 1, or 0 after a reported error.
  int Dismiss() override;
  // Dismiss, then load afresh with no override: the load's result.
  int Reset() override;
  // Leaves the merged content in the scene as plain objects and removes the
  // reference with its helper node: 1.
  int Merge() override;
  // Saves the reference's nodes to fileName without the name prefix: 1 when
  // the nodes were handed to the host's save, 0 otherwise.
  int SaveAs(const MCHAR* fileName) override;
  // SaveAs onto the active file (the proxy while it is shown in the viewport).
  int Overwrite() override;

  // --- The mixin's queries (KelvaronsHelperInterface.h) ---
  // A developer test command on this helper (ref may be null).
  int Action(int index, ReferenceTarget* ref) override;
  int NumRefNodes() override { return refNodes.Count(); }
  ReferenceTarget* GetRefNode(int index) override;
  int NumRefMaterials() override { return refMaterials.Count(); }
  ReferenceTarget* GetRefMaterial(int index) override;
  INodeTab GetNodes() override;
  // The helper's SelectedInManager at time 0; 0 without a parameter block.
  static int IsSelectedInManager(KelvaronsHelper* helper);

  // --- Rollout and assets (KelvaronsHelperRollout.cpp, KelvaronsHelperAssets.cpp) ---
  // Opens the parameter rollout (dialog 101) with a dialog procedure for
  // this helper, and closes it.
  void BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) override;
  void EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) override;
  // Offers FileName and ProxyFileName to the asset enumeration.
  void EnumAuxFiles(AssetEnumCallback& callback, DWORD flags) override;

  // --- Data (the pipeline's parts read and write these directly) ---
  IObjParam* editInterface = nullptr;
  // UseNamePrefix as it was when the block was attached or the prefix
  // handler last ran.
  int namePrefixCache = 0;
  CallbackKey nodeCallbackKey = 0;
  // Last-write time of the merged file after the last successful merge; zero
  // when the file could not be read or the load was refused.
  FILETIME fileTime;
  // Records that asked for PostOverride at the end of the current load.
  Tab<RefAnim*> postLoadRefAnims;
  // Advanced at the end of each collecting pass; read by the RefAnim records.
  int locDepStamp = 0;
  // The records' local-dependency answers under locDepStamp.
  LocDepCache locDepAnswers;
  // PersistRef as a running PersistRefHold read it; -1 outside one, and from
  // the moment the block may hold another value (a write, a change message,
  // a new block).
  int heldPersistRef = -1;
  // 1 after a successful load, 0 after an unload.
  int loaded = 0;
  // A nested reference of the file needed a proxy swap at render time.
  int nestedNeedsRenderSwap = 0;
  IParamBlock2* pblock = nullptr;
  Tab<RefNode*> refNodes;
  Tab<RefMaterial*> refMaterials;
  Tab<RefLayer*> refLayers;
  Tab<RenamedLayer*> renamedLayers;
  // 0 while the helper writes its own parameters (accessor and manager
  // refresh stay quiet), else 1.
  int accessorEnabled = 1;
  // Names of merged nodes the user deleted; a load deletes them again.
  Tab<MSTR*> NodesToDelete;
  // The scene material library while a merge runs, else null.
  ReferenceTarget* sceneMtlHolder = nullptr;

private:
  void ApplyReloadSettingRule();
  void FreeOwnedTables();

  NodeCallback* nodeCallback_ = nullptr;
};

ClassDesc2* GetKelvaronsHelperDesc();
