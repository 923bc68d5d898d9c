#include "SceneWriter.h"

#include "ChunkWriter.h"
#include "FileBytes.h"
#include "ReferenceCycles.h"
#include "SceneFileFormat.h"
#include "SavedObjectIds.h"
#include "SceneSave.h"
#include "core/MaxException.h"
#include "fault/FaultInjection.h"
#include "objects/ICustAttribContainer.h"
#include "params/BlockSlots.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "scene/LayerManager.h"
#include "scene/NamedSelSetManager.h"
#include "scene/RenderElementMgr.h"
#include "scene/ViewExp.h"
#include "win/Interface7.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace {

using namespace SceneFileFormat;

// How much of the file is held in memory before it goes to disk.
constexpr std::size_t kWriteWindow = std::size_t{1} << 20;

// The file's chunks, written after its preamble. The first failure is kept
// (see ChunkSink) and what follows it is dropped.
class FileChunks : public ChunkSink {
public:
  explicit FileChunks(FileReplacement& file) : file_(file) {
    BYTE preamble[kPreambleSize];
    std::copy(std::begin(kMagic), std::end(kMagic), preamble);
    for (int i = 0; i < 4; ++i) preamble[sizeof(kMagic) + i] = static_cast<BYTE>(kVersion >> (8 * i));
    Guard([&] { file_.Append(preamble); });
  }
  void Append(std::span<const BYTE> bytes) override {
    Guard([&] { file_.Append(bytes); });
  }
  void Patch(std::size_t offset, std::span<const BYTE> bytes) override {
    Guard([&] { file_.Patch(kPreambleSize + offset, bytes); });
  }
  // Throws the first failure, if any.
  void ThrowFailure() const {
    if (failure_) throw *failure_;
  }

private:
  template <class Step>
  void Guard(Step step) {
    if (failure_) return;
    try {
      step();
    } catch (const MAXException& e) {
      failure_ = e;
    }
  }

  FileReplacement& file_;
  std::optional<MAXException> failure_;
};

void CollectNodes(INode* parent, std::vector<INode*>& nodes) {
  for (int i = 0; i < parent->NumberOfChildren(); ++i) {
    INode* child = parent->GetChildNode(i);
    nodes.push_back(child);
    CollectNodes(child, nodes);
  }
}

void PutObjectList(ChunkWriter& w, const SavedObjectIds& ids, const std::vector<ReferenceTarget*>& list) {
  w.PutU32(static_cast<ULONG>(list.size()));
  for (ReferenceTarget* obj : list) w.PutI32(ids.Find(obj));
}

// The scene chunk. Set members that the file does not hold (nodes outside
// the written tree) are left out of their set.
void WriteSceneData(ChunkWriter& w, const SavedObjectIds& ids, const std::vector<ReferenceTarget*>& layers, const std::vector<ReferenceTarget*>& elements) {
  w.BeginChunk(kSceneData);
  w.BeginChunk(kSceneLayers);
  PutObjectList(w, ids, layers);
  w.EndChunk();
  INamedSelectionSetManager* sets = INamedSelectionSetManager::GetInstance();
  for (int s = 0; s < sets->GetNumNamedSelSets(); ++s) {
    std::vector<ReferenceTarget*> members;
    for (int i = 0; i < sets->GetNamedSelSetItemCount(s); ++i)
      if (INode* node = sets->GetNamedSelSetItem(s, i); ids.Contains(node)) members.push_back(node);
    w.BeginChunk(kSceneNamedSelSet);
    w.PutWString(sets->GetNamedSelSetName(s));
    PutObjectList(w, ids, members);
    w.EndChunk();
  }
  w.BeginChunk(kSceneRenderElements);
  PutObjectList(w, ids, elements);
  w.EndChunk();
  // A view through a node the file does not hold looks through nothing.
  const auto index = [&](INode* node) { return ids.Find(node); };
  w.BeginChunk(kSceneViewports);
  w.PutU32(Interface7::kViewCount);
  for (int i = 0; i < Interface7::kViewCount; ++i) {
    ViewExp* view = GetCOREInterface7()->GetViewExpByIndex(i);
    w.PutI32(index(view->GetViewCamera()));
    w.PutI32(index(view->GetViewSpot()));
  }
  w.EndChunk();
  w.EndChunk();
}

} // namespace

void SceneWriter::RefuseCycles(const std::vector<ReferenceTarget*>& objects, const std::vector<int>& slots,
                               const std::vector<std::size_t>& firstSlot,
                               std::span<const std::size_t> backTargets) const {
  const RefsOf refsOf = [&](std::size_t i) {
    return std::span<const int>(slots).subspan(firstSlot[i], firstSlot[i + 1] - firstSlot[i]);
  };
  // The usual answer, none, found without the walk that would name a cycle.
  if (!HasReferenceCycleFrom(objects.size(), refsOf, backTargets)) return;
  FindReferenceCycles(objects.size(), refsOf,
                      [&](const ReferenceCycle& cycle) {
                        const std::wstring chain = CycleText(cycle.path, [&](std::size_t i) {
                          MSTR className;
                          objects[i]->GetClassName(className, false);
                          return FormatWide(L"%zu (%ls)", i, className.data());
                        });
                        throw MAXException(
                            WStr(FormatWide(L"Cannot save scene file \"%ls\": a reference cycle among the objects %ls; "
                                            L"the file was not written",
                                            fileName_.c_str(), chain.c_str())),
                            0);
                        return false;
                      });
}

void SceneWriter::Write(INode* root) {
  std::vector<INode*> nodes;
  CollectNodes(root, nodes);
  WriteFile(nodes, true);
}

void SceneWriter::WriteNodes(const std::vector<INode*>& chosen) {
  // In scene-tree order, so that parents come before their children.
  std::unordered_set<INode*> wanted;
  for (INode* node : chosen)
    if (node && !node->IsRootNode() && node->IsInScene()) wanted.insert(node);
  std::vector<INode*> nodes;
  std::vector<INode*> all;
  CollectNodes(GetCOREInterface()->GetRootNode(), all);
  for (int i = 0; i < GetCOREInterface()->GetRootNode()->GetXRefFileCount(); ++i)
    CollectNodes(GetCOREInterface()->GetRootNode()->GetXRefTree(i), all);
  for (INode* node : all)
    if (wanted.count(node)) nodes.push_back(node);
  WriteFile(nodes, false);
}

void SceneWriter::WriteFile(const std::vector<INode*>& nodes, bool withSceneData) {
  // Nodes first (parents before children), then what they keep, breadth first.
  // Every reference a node holds may bring an object of its own: the
  // nodes and their references are a floor for the objects the walk meets,
  // known before it starts, so that the table and the lists grow only for
  // what lies deeper.
  std::size_t expected = nodes.size();
  for (INode* node : nodes) expected += static_cast<std::size_t>(node->NumRefs());
  std::vector<ReferenceTarget*> objects;
  objects.reserve(expected);
  objects.assign(nodes.begin(), nodes.end());
  SavedObjectIds ids;
  ids.Reserve(expected);
  for (std::size_t i = 0; i < objects.size(); ++i) ids.Insert(objects[i], static_cast<int>(i));
  // The scene's own objects come right after the nodes, the layers in the
  // manager's order: the reader makes them in file order, so the layers join
  // the scene in the order they had.
  std::vector<ReferenceTarget*> layers, elements;
  if (withSceneData) {
    ILayerManager* layerManager = GetCOREInterface13()->GetLayerManager();
    for (int i = 0; i < layerManager->GetLayerCount(); ++i) layers.push_back(layerManager->GetLayer(i));
    IRenderElementMgr* elementManager = GetCOREInterface()->GetCurRenderElementMgr();
    for (int i = 0; i < elementManager->NumRenderElements(); ++i) elements.push_back(elementManager->GetRenderElement(i));
  }
  for (const auto* list : {&layers, &elements}) {
    for (ReferenceTarget* obj : *list)
      if (ids.Insert(obj, static_cast<int>(objects.size()))) objects.push_back(obj);
  }
  // Every object's references as the file holds them (a target not written
  // is none), read once as the walk meets them: checked for cycles, then
  // written as they are, so that the file holds what was checked and no
  // block is asked for its slots twice.
  std::vector<int> slots;
  slots.reserve(expected);
  std::vector<std::size_t> firstTarget;
  firstTarget.reserve(expected + 1);
  firstTarget.push_back(0);
  // References to an object the walk has not saved (yet): another maker may
  // save it later, so their index is asked for once the walk is done.
  std::vector<std::pair<std::size_t, ReferenceTarget*>> unsaved;
  // The targets of the references that lead to their own maker or an
  // earlier object, as the walk meets them: only a walk from those can meet
  // a cycle, and the references need no second pass to find them.
  std::vector<std::size_t> backTargets;
  // The objects that have custom attributes, in object order, each with
  // its container's index as the walk met it: written as found, as the
  // references are. Few objects have any.
  std::vector<std::pair<std::size_t, int>> custAttribs;
  std::vector<ReferenceTarget*> blockSlots;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    ReferenceTarget* maker = objects[i];
    // An object's custom attributes go with it.
    if (ReferenceTarget* cc = maker->GetCustAttribContainer()) {
      if (ids.Insert(cc, static_cast<int>(objects.size()))) objects.push_back(cc);
      custAttribs.emplace_back(i, ids.Find(cc));
    }
    const auto enter = [&] [[gnu::always_inline]] (ReferenceTarget* target) {
      std::size_t place = 0;
      const int saved = target ? ids.FindForEntry(target, place) : -1;
      slots.push_back(saved);
      if (saved >= 0 && static_cast<std::size_t>(saved) <= i) backTargets.push_back(static_cast<std::size_t>(saved));
      if (!target || saved >= 0) return;
      // Nodes belong to the tree (all entered first): one outside the scene
      // is not saved.
      if (target->SuperClassID() == BASENODE_CLASS_ID) return;
      if (!maker->IsRealDependency(target) && !maker->ShouldPersistWeakRef(target)) {
        unsaved.emplace_back(slots.size() - 1, target);
        return;
      }
      slots.back() = static_cast<int>(objects.size());
      ids.EnterFound(place, target, slots.back());
      objects.push_back(target);
    };
    // A parameter block's slots in one pass (see BlockSlots.h).
    if (maker->SuperClassID() == PARAMETER_BLOCK2_CLASS_ID && AppendBlockSlots(maker, blockSlots)) {
      for (ReferenceTarget* target : blockSlots) enter(target);
      blockSlots.clear();
    } else {
      const int count = maker->NumRefs();
      for (int s = 0; s < count; ++s) enter(maker->GetReference(s));
    }
    firstTarget.push_back(slots.size());
  }
  // An object saved after the walk met such a reference comes after its
  // maker: none of these leads back.
  for (const auto& [k, target] : unsaved) slots[k] = ids.Find(target);
  RefuseCycles(objects, slots, firstTarget, backTargets);

  FileReplacement file(fileName_);
  FileChunks sink(file);
  ChunkWriter w(sink, kWriteWindow);
  SceneSave isave(w, ids, fileName_);
  w.BeginChunk(kObjectTable);
  // One buffer for every object's class name, emptied before each is asked.
  MSTR className;
  std::size_t nextCustAttribs = 0;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    ReferenceTarget* obj = objects[i];
    className = L"";
    obj->GetClassName(className, false);
    const Class_ID cid = obj->ClassID();
    // An object's class and references are two of the few chunks every
    // object has: each goes in whole, its values written in place, the
    // class's with the object's opening. The class's fill is inline always:
    // the loop grew past what the compiler inlines by itself, and a call an
    // object cost more than its stores.
    const std::wstring_view name(className.data(), static_cast<std::size_t>(className.Length()));
    const SClass_ID superClass = obj->SuperClassID();
    w.BeginChunkWith(
        kObject, kObjectClass, 4 * (3 + name.size() + 1),
        [&] [[gnu::always_inline]] (BYTE* at) {
          ChunkWriter::StoreU32(at, superClass);
          ChunkWriter::StoreU32(at + 4, cid.PartA());
          ChunkWriter::StoreU32(at + 8, cid.PartB());
          ChunkWriter::StoreWString(at + 12, name);
        },
        kObjectData);
    FaultInjection::Hit(FaultInjection::Site::SceneWriter);
    const IOResult res = obj->Save(&isave);
    std::wstring misuse = isave.FinishObject();
    if (res != IO_OK && misuse.empty()) misuse = L"its Save answered an error";
    if (!misuse.empty()) {
      throw MAXException(WStr(FormatWide(L"Cannot save scene file \"%ls\": object %zu (class \"%ls\") failed to save: %ls",
                                         fileName_.c_str(), i, className.data(), misuse.c_str())),
                         0);
    }
    sink.ThrowFailure();

    const std::span<const int> refs = std::span<const int>(slots).subspan(firstTarget[i], firstTarget[i + 1] - firstTarget[i]);
    w.EndChunkWith(kObjectRefs, 4 * (1 + refs.size()), [&](BYTE* at) {
      ChunkWriter::StoreU32(at, static_cast<ULONG>(refs.size()));
      for (std::size_t k = 0; k < refs.size(); ++k) ChunkWriter::StoreU32(at + 4 * (k + 1), static_cast<ULONG>(refs[k]));
    });
    if (nextCustAttribs < custAttribs.size() && custAttribs[nextCustAttribs].first == i) {
      const int container = custAttribs[nextCustAttribs++].second;
      w.PutChunkFilled(kObjectCustAttribs, 4, [&](BYTE* at) { ChunkWriter::StoreU32(at, static_cast<ULONG>(container)); });
    }
    w.EndChunk();
  }
  w.EndChunk();

  if (withSceneData) WriteSceneData(w, ids, layers, elements);

  w.BeginChunk(kNodeTree);
  w.PutU32(static_cast<ULONG>(nodes.size()));
  for (INode* node : nodes) {
    // A parent the file does not hold (the scene root, a node left out)
    // makes the node a top-level one.
    w.PutI32(ids.Find(node));
    w.PutI32(ids.Find(node->GetParentNode()));
  }
  w.EndChunk();

  if (w.Failed() || w.Depth() != 0) {
    throw MAXException(WStr(L"Cannot save scene file \"" + fileName_ + L"\": " +
                            (w.Failed() ? w.Error() : std::wstring(L"chunks left open"))),
                       0);
  }
  w.Flush();
  sink.ThrowFailure();
  file.Commit();
}
