#include "helper/MergeReferenceFile.h"

#include "helper/KelvaronsHelper.h"
#include "helper/MergeProp.h"
#include "util/MaxScript.h"
#include "util/ReferenceError.h"
#include "util/SceneQueries.h"
#include "util/Settings.h"
#include "util/StepLabels.h"

#include "mtl/MtlBaseLib.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "script/Listener.h"
#include "win/HostPaths.h"
#include "win/UIService.h"
#include "win/WinUser.h"

#include <deque>
#include <filesystem>
#include <unordered_set>
#include <vector>

namespace {

// The texts the outermost merge runs around the host's merge: the user's
// duplicate-layer option is kept in the script global KVLRD meanwhile.
constexpr const MCHAR* kLayerOptionOff =
    L"KVLRD=LayerManager.GetDuplicateLayerWithoutSameHierarchyOnMerge();"
    L"LayerManager.setDuplicateLayerWithoutSameHierarchyOnMerge false persist:false";
constexpr const MCHAR* kLayerOptionBack =
    L"LayerManager.setDuplicateLayerWithoutSameHierarchyOnMerge KVLRD persist:false";

Tab<MSTR*>& MergeStack() {
  static Tab<MSTR*> stack;
  return stack;
}

int objectXRefMerges = 0;

bool OnMergeStack(const MSTR& path) {
  const Tab<MSTR*>& stack = MergeStack();
  for (int i = 0; i < stack.Count(); ++i)
    if (stack[i] && *stack[i] == path) return true;
  return false;
}

void PopMergeStack() {
  Tab<MSTR*>& stack = MergeStack();
  if (stack.Count() == 0) return;
  delete stack[stack.Count() - 1];
  stack.Delete(stack.Count() - 1, 1);
}

// What one merge changed around the host's merge, put back on every path
// out of it.
class MergeScope {
public:
  MergeScope(KelvaronsHelper* helper, const MSTR& path) : helper_(helper) {
    MSTR* copy = new MSTR(path);
    MergeStack().Append(1, &copy);
    pushed_ = true;
    outermost_ = MergeStack().Count() == 1;
  }
  MergeScope(const MergeScope&) = delete;
  MergeScope& operator=(const MergeScope&) = delete;
  ~MergeScope() {
    try {
      Unmark();
      ReleaseLibrary();
      PutMaterialsBack();
      RestoreLayerOption();
    } catch (...) {
      // Nothing may escape while a failure is on its way out; what could not
      // be put back stays as it is.
    }
    if (pushed_) PopMergeStack();
  }

  // Only the outermost merge switches the option: an inner one finds it off
  // already and would keep "off" as the user's choice.
  void SwitchLayerOptionOff() {
    if (!outermost_) return;
    RunMAXScript(kLayerOptionOff, TRUE, nullptr, TRUE);
    layerOptionOff_ = true;
  }
  void RestoreLayerOption() {
    if (!layerOptionOff_) return;
    layerOptionOff_ = false;
    RunMAXScript(kLayerOptionBack, TRUE, nullptr, TRUE);
  }

  // Empties the scene material library and holds it, so that the merge finds
  // no scene materials and merged materials keep their names. The entries
  // that nodes use are remembered in their order, each with its handle: a
  // node deleted meanwhile may take its material with it, and a material
  // is read again only while its handle still finds it.
  void SetLibraryAside() {
    MtlBaseLib* lib = GetCOREInterface()->GetSceneMtls();
    for (int i = 0; i < lib->Count(); ++i) {
      MtlBase* mtl = (*lib)[i];
      if (mtl && IsUsedByNode(mtl)) remembered_.push_back({Animatable::GetHandleByAnim(mtl), mtl});
    }
    lib->SetCount(0);
    helper_->ReplaceReference(KelvaronsHelper::SCENE_MTL_REF, lib);
    libraryHeld_ = true;
  }
  void ReleaseLibrary() {
    if (!libraryHeld_) return;
    libraryHeld_ = false;
    helper_->DeleteReference(KelvaronsHelper::SCENE_MTL_REF);
  }
  void PutMaterialsBack() {
    MtlBaseLib* lib = GetCOREInterface()->GetSceneMtls();
    // Handles are never reused, so the one that still finds its object finds
    // the material: a cast to make sure would cost a search of the class
    // hierarchy for every entry of every other reference.
    for (const Remembered& entry : remembered_)
      if (Animatable::GetAnimByHandle(entry.handle) == entry.mtl) lib->Add(entry.mtl);
    remembered_.clear();
  }

  MergeProp* Mark() {
    marked_ = true;
    return &prop_;
  }
  // Takes the mark off whatever still carries it (a merge that failed before
  // its nodes were collected).
  void Unmark() {
    if (!marked_) return;
    marked_ = false;
    GetCOREInterface()->EnumerateNodes([&](INode* node) {
      node->RemoveAProp(&prop_);
      return true;
    });
  }
  void Collected() { marked_ = false; }

  void Pop() {
    if (pushed_) PopMergeStack();
    pushed_ = false;
  }

private:
  KelvaronsHelper* helper_;
  // Each level of nested merges marks with its own instance, so that a merge
  // running inside this one tells its nodes apart by its own mark and leaves
  // this one's. The instances live for the process: a node deleted inside a
  // hold while marked keeps the mark until the undo buffer frees it.
  static MergeProp& PropOfLevel(int level) {
    static std::deque<MergeProp> props;
    while (static_cast<int>(props.size()) <= level) props.emplace_back();
    return props[static_cast<std::size_t>(level)];
  }
  MergeProp& prop_ = PropOfLevel(MergeStack().Count());
  struct Remembered {
    AnimHandle handle;
    MtlBase* mtl;
  };
  std::vector<Remembered> remembered_;
  bool pushed_ = false;
  bool outermost_ = false;
  bool layerOptionOff_ = false;
  bool libraryHeld_ = false;
  bool marked_ = false;
};

void TellCircular(const MSTR& path) {
  if (!CanShowDialogs()) return;
  const MSTR text = MSTR(L"There is a circular scene dependency. The Kelvaron file ") + path + MSTR(L" was not loaded.");
  MessageBoxW(UIService::Get().GetMainWindow(), text.data(), L"Error", MB_ICONWARNING | MB_OK);
}

void TellNotMerged(const MSTR& path) {
  const MSTR text =
      MSTR(L"The Kelvaron file ") + path + MSTR(L" was not loaded: it is missing or cannot be read.");
  the_listener->printf(L"%s\n", text.data());
  the_listener->flush();
  GetCOREInterface()->DisplayTempPrompt(text.data(), 5000);
}

} // namespace

MSTR NormalizeReferencePath(const MSTR& path) {
  if (path.str().empty()) return path;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(ToNativePath(path.str()), ec);
  if (ec) return path;
  return MSTR(FromNativePath(absolute.lexically_normal()));
}

BOOL IsReferenceMergeRunning() { return MergeStack().Count() > 0 ? TRUE : FALSE; }

const Tab<MSTR*>& GetMergeStack() { return MergeStack(); }

void ClearMergeStack() {
  while (MergeStack().Count() > 0) PopMergeStack();
}

int GetObjectXRefMergeCount() { return objectXRefMerges; }
void BeginObjectXRefMerge() { ++objectXRefMerges; }
void EndObjectXRefMerge() { --objectXRefMerges; }

void MarkSceneNodes(KelvaronsHelper* /*helper*/, AnimProperty* prop) {
  GetCOREInterface()->EnumerateNodes([&](INode* node) {
    node->AddAProp(prop);
    return true;
  });
}

namespace {

// Lists a node the walk below found without the mark. Out of line: the walk
// meets every node of the scene and mostly takes a mark off, which then
// needs no frame of its own.
[[gnu::noinline]] void ListMerged(INode* node, Tab<INode*>& mergedNodes, const std::unordered_set<INode*>& listed) {
  if (listed.empty() || !listed.count(node)) mergedNodes.Append(1, &node);
}

} // namespace

void CollectMergedNodes(KelvaronsHelper* /*helper*/, Tab<INode*>& mergedNodes, AnimProperty* prop) {
  // The walk meets each node once, so only the entries listed before it can
  // repeat one; a set of every merged node would cost an allocation each.
  // The mark is taken off, never deleted (one instance serves every node):
  // each node of the scene costs one search of its short property list.
  const std::unordered_set<INode*> listed(mergedNodes.begin(), mergedNodes.end());
  GetCOREInterface()->EnumerateNodes([&](INode* node) {
    if (!node->RemoveAProp(prop)) ListMerged(node, mergedNodes, listed);
    return true;
  });
}

INode* GetObjectRootNode(ReferenceTarget* object) {
  if (!object) return nullptr;
  for (ReferenceMaker* maker : object->Dependents()) {
    if (maker->SuperClassID() != BASENODE_CLASS_ID) continue;
    auto* node = dynamic_cast<INode*>(maker);
    if (!node || node->GetReference(INode::OBJ_REF) != object) continue;
    while (node->GetParentNode() && !node->IsRootNode()) node = node->GetParentNode();
    return node;
  }
  return nullptr;
}

BOOL MergeReferenceFile(KelvaronsHelper* helper, const MSTR& asset, Tab<INode*>& mergedNodes) {
  const MSTR path = NormalizeReferencePath(asset);
  if (path.str().empty()) return FALSE;
  if (MergeStack().Count() == 0) objectXRefMerges = 0;
  if (path == NormalizeReferencePath(GetCOREInterface()->GetCurFilePath()) || OnMergeStack(path)) {
    TellCircular(path);
    return FALSE;
  }

  int step = StepNone;
  try {
    MergeScope scope(helper, path);
    scope.SwitchLayerOptionOff();
    step = StepMergeInitialized;

    scope.SetLibraryAside();
    step = StepMergeSceneMtls;

    AnimProperty* prop = scope.Mark();
    MarkSceneNodes(helper, prop);
    Interface* ip = GetCOREInterface();
    const int before = mergedNodes.Count();
    BOOL merged = FALSE;
    try {
      merged = ip->MergeFromFile(path.data(), TRUE, FALSE, FALSE, MERGE_DUPS_KEEP_NAMES, nullptr,
                                 MERGE_MTLS_RENAME_INTO_LIBRARY, 0, FALSE, nullptr, 0);
    } catch (...) {
      // What the host added before it failed is merged content too: the
      // load's failure report deletes it.
      CollectMergedNodes(helper, mergedNodes, prop);
      scope.Collected();
      throw;
    }
    step = StepMergeMerged;

    CollectMergedNodes(helper, mergedNodes, prop);
    scope.Collected();
    scope.ReleaseLibrary();
    if (!merged) {
      if (mergedNodes.Count() == before) {
        scope.PutMaterialsBack();
        scope.Pop();
        scope.RestoreLayerOption();
        TellNotMerged(path);
        return FALSE;
      }
      throw MAXException(WStr(FormatWide(L"The merge of \"%ls\" failed after it added %d nodes", path.data(),
                                         mergedNodes.Count() - before)),
                         0);
    }

    INode* root = GetObjectRootNode(helper);
    if (root && root != ip->GetRootNode()) {
      for (int i = before; i < mergedNodes.Count(); ++i) {
        INode* node = mergedNodes[i];
        if (node->GetParentNode() && node->GetParentNode()->IsRootNode()) root->AttachChild(node, 0);
      }
    }
    step = StepMergeXRefCheck;

    scope.PutMaterialsBack();
    scope.Pop();
    scope.RestoreLayerOption();
    return TRUE;
  } catch (const MAXException& e) {
    ThrowWithLastOperation(L"Error Merging File", step, &e);
  } catch (...) {
    ThrowWithLastOperation(L"Unknown Error Merging File", step);
  }
}
