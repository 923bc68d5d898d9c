// Interface: the host's core interface, the one object through which a
// plug-in reaches the scene (its root node, node creation and deletion, node
// look-up, the current time). GetCOREInterface() hands out the process's one
// instance; it owns the scene's nodes.
#pragma once

#include "core/HostTypes.h"
#include "core/Tab.h"
#include "core/WStr.h"
#include "NodeClone.h"
#include "NodeNames.h"
#include "SlotList.h"

#include <functional>
#include <vector>

class INode;
class Object;
class Modifier;
class MtlBaseLib;
class GenLight;
class IRenderElementMgr;
class AssetEnumCallback;
class Point3;
class MtlBase;
class Mtl;
class Texmap;
class BaseObject;

// Node tables, as scene queries answer and node operations take them.
using INodeTab = Tab<INode*>;

class Interface {
public:
  Interface();
  Interface(const Interface&) = delete;
  Interface& operator=(const Interface&) = delete;
  // Deletes every node of the scene.
  virtual ~Interface();

  // The scene root: parent of every top-level node; never deleted.
  virtual INode* GetRootNode();

  // A new top-level node holding obj (null for a node without object), with
  // a PRSControl of linear key sub-controllers (the identity), named by the object's
  // InitNodeName, on the current layer. The host broadcasts
  // NOTIFY_NODE_CREATED, then NOTIFY_SCENE_ADDED_NODE, with the node. Inside
  // an active hold the creation is undoable with what is then made for the
  // node: undo takes the node out as a deletion does
  // (NOTIFY_SCENE_PRE_DELETED_NODE first, NOTIFY_SCENE_POST_DELETED_NODE
  // last), redo puts it back and announces it again.
  virtual INode* CreateObjectNode(Object* obj);
  // A new top-level node with no object, controller or material and an
  // empty name, for the scene reader to fill; nothing is broadcast.
  virtual INode* CreateEmptyNode();

  // Takes node out of the scene: NOTIFY_SCENE_PRE_DELETED_NODE (node) is
  // broadcast and the node's dependents are told REFMSG_NODE_PRE_DELETE (a
  // handler of either may delete other nodes, which are deleted before this
  // call goes on); its children move to the top level (keeping their world
  // transforms with keepChildTM, else their local ones); it drops its own
  // references; every reference to it is emptied (dependents get
  // REFMSG_TARGET_DELETED first); then NOTIFY_SCENE_POST_DELETED_NODE.
  // Inside an active hold the deletion is one undoable step and the node is
  // kept until the undo buffer drops it (undo announces the node as a new one,
  // redo sends the deletion's notifications again); otherwise the node is
  // freed at once, and records of earlier steps that name it do nothing.
  // Deleting the root node, or a node no longer in the scene, throws
  // MAXException.
  virtual void DeleteNode(INode* node, BOOL keepChildTM = TRUE);
  // Deletes the nodes in table order, each as DeleteNode does (defined in
  // InterfaceDeleteNodes.cpp). The handles are taken first: a node that an
  // earlier deletion's handlers already deleted, and a null entry, are
  // skipped. A childless child that the call deletes later is not placed to
  // keep its world transform when its parent goes first: it moves to the top
  // level as it stands (should its own deletion fail, it stays there so).
  // redraw and overrideSlaveTM change nothing headless.
  virtual void DeleteNodes(INodeTab& nodes, BOOL keepChildTM = TRUE, BOOL redraw = TRUE,
                           BOOL overrideSlaveTM = FALSE);

  // The first node, depth first from the root, whose name is name (exact,
  // case-sensitive); the root itself is never found. Null when none.
  virtual INode* GetINodeByName(const MCHAR* name);
  // The same, case ignored as scripts compare names (host only: the
  // script's $name and getNodeByName ask it).
  INode* GetINodeByNameIgnoringCase(std::wstring_view name);
  // Makes name one that no scene node has: a free name stays as it is;
  // otherwise its trailing digits give way to the lowest number of at least
  // three digits that is free ("Box" and "Box001" taken: "Box002").
  virtual void MakeNameUnique(MSTR& name);
  // The scene node with that handle, or null.
  virtual INode* GetINodeByHandle(ULONG handle);
  // Visits every node below the root, depth first, each parent before its
  // children, children in order. visit answers false to stop. The tree must
  // not change during the walk.
  virtual void EnumerateNodes(const std::function<bool(INode*)>& visit);

  // Empties the scene: every node below the root is deleted, the undo
  // buffer cleared and the layer manager emptied (ILayerManager::Reset). The
  // reset notifications are the caller's (the file commands that reset the
  // scene broadcast them around this).
  virtual void ResetScene();

  // Scene files (defined with the file format in host/io). Each throws
  // MAXException saying what went wrong and where; a load or merge that fails
  // leaves the scene as it was.
  // Writes the scene to fname: every node and what the nodes keep. The file
  // is written beside fname and renamed into place. NOTIFY_FILE_PRE_SAVE and
  // NOTIFY_FILE_POST_SAVE (call parameter: the file name) come before and
  // after, the post-save also when the save fails.
  virtual void SaveToFile(const MCHAR* fname);
  // Replaces the scene with the file's. NOTIFY_FILE_PRE_OPEN and
  // NOTIFY_FILE_POST_OPEN (call parameter: pointer to the file type, 0) come
  // around the read once the file is known to be a whole scene file; the
  // post-open also when reading its objects fails.
  virtual void LoadFromFile(const MCHAR* name);
  // Adds the file's nodes, with everything they reference, to the scene
  // beside what is there; they keep their names. Pre-open and post-open come
  // as for a load with file type 1 (a merge), then NOTIFY_FILE_POST_MERGE;
  // each added node is announced with NOTIFY_SCENE_ADDED_NODE.
  virtual void MergeFromFile(const MCHAR* name);
  // The merge command (host/io/InterfaceMerge.cpp): the merge above, with the
  // choices the host's merge offers. The stand-in carries out the whole-file
  // merge only: mergeAll TRUE, no name list, merged nodes keeping their
  // names next to same-named scene nodes (dupAction MERGE_DUPS_KEEP_NAMES),
  // merged materials joining the scene material library, each once, renamed
  // when an entry has the same name (dupMtlAction MERGE_MTLS_RENAME_INTO_LIBRARY,
  // MtlBaseLib::AddUnderFreeName), no re-parenting (reparentAction 0), and
  // null and 0 for the last two. Other choices merge nothing. selMerged
  // selects the merged nodes; includeFullGroup matters only with a name
  // list; refresh has nothing to redraw. Answers FALSE, having changed
  // nothing, when the file is missing, cannot be read or is no whole scene
  // file, or when its objects fail to load (the reason goes to the host log);
  // the pre-open and post-open notifications come as for the first form.
  // Throws only what a notification handler throws once nodes were added.
  virtual BOOL MergeFromFile(const MCHAR* name, BOOL mergeAll, BOOL selMerged, BOOL refresh, int dupAction,
                             const Tab<MSTR>* mrgList, int dupMtlAction, int reparentAction, BOOL includeFullGroup,
                             void* reserved, int reservedFlags);
  // Whether the file at name is a whole scene file that a merge can read:
  // it exists, reads, and its chunks are whole and in order
  // (host/io/InterfaceMerge.cpp). Reads the file and makes nothing; no
  // notification comes. When it answers FALSE, why (when given) gets the
  // reason, with the path. Objects whose own data fail to load are found only
  // by the merge itself. What it read is kept for the next merge, which uses
  // it only if the file still holds the same bytes (io/CheckedSceneFile.h).
  virtual BOOL CanMergeFile(const MCHAR* name, MSTR* why = nullptr);

  // The scene material library: the scene's materials under their names
  // (MtlBaseLib.h). It is emptied by a scene reset or new scene and, after a
  // scene file is opened, holds the materials of the opened nodes; it is not
  // saved in scene files. Defined with the materials in host/mtl.
  virtual MtlBaseLib* GetSceneMtls();

  // The full path of the scene file that is open (host/io/CurrentFilePath.h):
  // set by LoadFromFile and SaveToFile when they succeed, absolute and normal;
  // empty at start and after a reset or new scene.
  virtual MSTR GetCurFilePath();

  // A new standard light of that type (OMNI_LIGHT, ...) with no node yet.
  // Defined with the lights in host/objects.
  virtual GenLight* CreateLightObject(int type);
  // The scene's render-element manager (never null). Defined with the render
  // elements (scene/RenderElementMgr.h).
  virtual IRenderElementMgr* GetCurRenderElementMgr();

  // The material editor's slots (defined in host/mtl/MtlEditorSlots.cpp):
  // NUM_MTL_EDITOR_SLOTS numbered slots, each showing one material or map or
  // nothing. The editor references what it shows, so a shown material stays
  // alive; a deleted one leaves its slot empty. GetMtlSlot answers null for
  // an empty slot or a slot number out of range; PutMtlToMtlEditor shows mb
  // (null empties the slot) and ignores a slot out of range. Not undoable.
  virtual MtlBase* GetMtlSlot(int slot);
  virtual void PutMtlToMtlEditor(MtlBase* mb, int slot);
  // The viewport's map of a material (defined in host/mtl/ViewportMaps.cpp):
  // ActivateTexture shows map in mtl's viewport instead of the one shown
  // so far; DeActivateTexture stops showing map. Both tell mtl's dependents
  // REFMSG_CHANGE with part id 0x40 and do nothing for a null map or
  // material. subNum is not used (-1: the material's own maps).
  virtual void ActivateTexture(Texmap* map, Mtl* mtl, int subNum = -1);
  virtual void DeActivateTexture(Texmap* map, Mtl* mtl, int subNum = -1);

  // The prompt line (defined in host/win/PromptLine.cpp): a stack of prompts
  // whose top is shown, and a temporary prompt that covers it until the next
  // prompt call. Headless nothing is timed: msec is recorded only.
  // PopPrompt on an empty stack does nothing.
  virtual void PushPrompt(const MCHAR* msg);
  virtual void PopPrompt();
  virtual void DisplayTempPrompt(const MCHAR* msg, int msec = 1000);
  virtual void RemoveTempPrompt();

  // The command panel (defined in host/win/CommandPanel.cpp): its task mode
  // (TASK_MODE_CREATE, TASK_MODE_MODIFY, ...; create at start) and the
  // object the modify panel edits: with the modify panel up and exactly one
  // node selected, the object chosen with SetCurEditObject while it is still
  // in that node's stacks, else that node's object (the top of its stack);
  // null otherwise.
  // The panel opens and closes the edit of the object it shows: whenever the
  // answer of GetCurEditObject changes (task mode, selection, a choice, a
  // modifier added or deleted through the commands below, a deleted node),
  // the object that was shown tells its dependents REFMSG_END_EDIT while
  // GetCurEditObject still answers it, then the new one REFMSG_BEGIN_EDIT.
  virtual int GetCommandPanelTaskMode();
  virtual void SetCommandPanelTaskMode(int mode);
  virtual BaseObject* GetCurEditObject();
  // Shows obj in the modify panel (switching the panel to modify): FALSE,
  // changing nothing, unless exactly one node is selected and its stacks hold
  // obj (a modifier of either stack, or its base object).
  virtual BOOL SetCurEditObject(BaseObject* obj);

  // For the scene reader, which builds a file's nodes off to the side: a new
  // node outside the scene (no parent, IsInScene false), that the reader
  // adds with AddDetachedNode once the whole file is read, or frees with
  // DeleteThis. Nothing is broadcast.
  virtual INode* CreateDetachedNode();
  // Puts a node made by CreateDetachedNode into the scene as the last child
  // of parent (the root or a node in the scene). Nothing is broadcast.
  virtual void AddDetachedNode(INode* node, INode* parent);

  // The selection: scene nodes in the order they were selected. Each
  // selecting call is undoable while the hold is on and makes one
  // selection-change node event (ISceneEventManager) naming the nodes it was
  // given (or, for ClearNodeSelection, the nodes it deselected). Nodes that
  // are not in the scene, and the root, are ignored.
  virtual int GetSelNodeCount();
  // Null for an index out of range.
  virtual INode* GetSelNode(int i);
  // Selects node, clearing the selection first unless clearSel is 0.
  virtual void SelectNode(INode* node, int clearSel = 1);
  virtual void DeSelectNode(INode* node);
  // Selects (sel TRUE) or deselects the nodes.
  virtual void SelectNodeTab(INodeTab& nodes, BOOL sel, BOOL redraw = TRUE);
  virtual void ClearNodeSelection(BOOL redraw = TRUE);

  // The modifier commands of the modify panel. AddModifier applies mod to
  // node: an object-space modifier at stack position modIndex of the node's
  // object-space stack (0: the top, clamped to the bottom; a derived object
  // is made over the base object when the node has none), a world-space
  // modifier at that position of the world-space derived object (made when
  // missing). NOTIFY_PRE_MODIFIER_ADDED and NOTIFY_POST_MODIFIER_ADDED come
  // around it (call parameter: a NotifyModAddDelParam). Answers FALSE,
  // changing nothing, for a modifier of another superclass, a node without an
  // object or a node out of the scene.
  virtual BOOL AddModifier(INode& node, Modifier& mod, int modIndex = 0);
  // Removes the modifier from the node's stacks (the first place it sits,
  // world space first), between NOTIFY_PRE_MODIFIER_DELETED and
  // NOTIFY_POST_MODIFIER_DELETED. FALSE when the node does not hold it.
  virtual BOOL DeleteModifier(INode& node, Modifier& mod);

  // Copies nodes (NodeClone.cpp): the given ones (null entries, the root and
  // nodes out of the scene left out) and, with expandHierarchies, everything
  // below them, each once. All copies go through one RemapDir, into which
  // every copy is entered before anything is cloned: an object cloned with a
  // copy (a record, a list) finds the copies of the nodes it references, and
  // the remap's post-patch procedures run once all is cloned. A copy gets
  // the original's name made unique, its properties, a clone of its
  // transform and other controllers, a clone of its object (NODE_COPY) or
  // the object itself (NODE_INSTANCE), the same material and layer (what
  // cannot be cloned is shared); its parent is the parent's copy, else the
  // original's parent; its world transform is the original's moved by
  // offset. Then, per copy, NOTIFY_NODE_CREATED and NOTIFY_SCENE_ADDED_NODE,
  // and NOTIFY_POST_NODES_CLONED with a NodesClonedInfo. resultSource and
  // resultTarget get the originals and the copies, entry by entry (scene-tree
  // order). Not undoable. Answers false, copying nothing, when no node is
  // left or for NODE_REFERENCE and NODE_NONE. When a clone throws, the copies
  // made so far are deleted and the hold resumed before the error passes on.
  virtual bool CloneNodes(INodeTab& nodes, const Point3& offset, bool expandHierarchies = true,
                          CloneType cloneType = NODE_COPY, INodeTab* resultSource = nullptr,
                          INodeTab* resultTarget = nullptr);

  // Writes the given nodes, with what they reference, to fname as a scene
  // file (io/InterfaceSaveNodes.cpp, SceneWriter::WriteNodes: a node whose
  // parent is not given is a top-level node of the file; null entries, the
  // root and nodes out of the scene are left out). As SaveToFile: the file
  // is written beside fname and renamed into place, so a failed save leaves
  // the old file as it was; NOTIFY_FILE_PRE_SAVE and NOTIFY_FILE_POST_SAVE
  // (call parameter: the file name) come around it, the post-save also when
  // it fails, which throws MAXException. The save-required mark stays.
  virtual void SaveNodes(const INodeTab* nodes, const MCHAR* fname);

  // The user's scene commands (SceneCommands.cpp). FileReset empties the
  // scene between NOTIFY_SYSTEM_PRE_RESET and NOTIFY_SYSTEM_POST_RESET,
  // FileNew between NOTIFY_SYSTEM_PRE_NEW and NOTIFY_SYSTEM_POST_NEW (nothing
  // is asked: noPrompt changes nothing headless). QuickRender renders frame t
  // of the scene: NOTIFY_PRE_RENDER, then NOTIFY_POST_RENDER (no call
  // parameter); the stand-in draws nothing. Answers TRUE.
  virtual void FileReset(BOOL noPrompt = FALSE);
  virtual void FileNew();
  virtual BOOL QuickRender(TimeValue t = TIME_PosInfinity);

  // The asset enumeration of the scene (assets/SceneAssets.cpp): the scene
  // root's external-reference files, then every node of the scene's tree with
  // what it references, each object once (FILE_ENUM_CHECK_AWORK1 is added to
  // flags after every object's A_WORK1 is cleared). With
  // FILE_ENUM_ACCESSOR_INTERFACE callback must be an IEnumAuxAssetsCallback.
  virtual void EnumAuxFiles(AssetEnumCallback& callback, DWORD flags);

  // The scene's current time (0 at start).
  virtual TimeValue GetTime() { return time_; }
  virtual void SetTime(TimeValue t) { time_ = t; }

private:
  friend class INode;
  friend class NodePresenceRestore;

  // Frees node and what its own references alone kept alive; node must be
  // out of the scene already.
  static void FreeNode(INode* node);
  // Visits node's subtree below it, depth first, parents before children;
  // answers false when visit stopped. The children are read in place: a
  // walk costs a few steps a node, as every merge walks the whole scene.
  static bool Walk(INode* node, const std::function<bool(INode*)>& visit);
  // Makes next the selection (undoable) and reports the touched nodes.
  void SetSelection(const std::vector<INode*>& next, const std::vector<INode*>& touched);
  // Opens and closes the modify panel's edits as GetCurEditObject now
  // answers (CommandPanel.cpp).
  void SyncModifyPanel();
  friend class SelectionRestore;
  friend class SceneXRefs;

  struct SelectionSlot {
    static int& Of(INode* node); // Interface.cpp
  };

  INode* root_;
  // The nodes below the root by name (INode keeps it current).
  NodeNames names_;
  TimeValue time_ = 0;
  // In the order the nodes were selected; a node knows its place, so taking
  // a deleted node out costs no search.
  SlotList<INode, SelectionSlot> selection_;
};

// Choices of the merge command (Interface::MergeFromFile, second form).
constexpr int MERGE_DUPS_KEEP_NAMES = 1;
constexpr int MERGE_MTLS_RENAME_INTO_LIBRARY = 1000;

// The call parameter of the modifier notifications.
struct NotifyModAddDelParam {
  INode* node;
  Modifier* mod;
};

// The process's core interface.
Interface* GetCOREInterface();
