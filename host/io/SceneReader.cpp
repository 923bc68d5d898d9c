#include "SceneReader.h"

#include "HostLog.h"
#include "SceneLoad.h"
#include "fault/FaultInjection.h"
#include "objects/CustAttribContainer.h"
#include "plugins/ClassDirectory.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "scene/NamedSelSetManager.h"
#include "scene/RenderElementMgr.h"
#include "scene/SceneReplaced.h"
#include "scene/ViewExp.h"
#include "undo/Hold.h"
#include "win/Interface7.h"

#include <algorithm>
#include <memory>

namespace {

std::wstring ClassText(const SceneFileImage& image, const SceneFileObject& obj) {
  return FormatWide(L"\"%ls\" (SuperClassID 0x%X, Class_ID (0x%X, 0x%X))", image.classNames[obj.className].c_str(),
                    obj.superClassId, obj.classId.PartA(), obj.classId.PartB());
}

// Keeps undo records out of a file read: the objects are new, and a load
// empties the undo buffer anyway.
class HoldSuspended {
public:
  HoldSuspended() { theHold.Suspend(); }
  ~HoldSuspended() { theHold.Resume(); }
};

// Asks for the lines of target that the check for makers reads (its class,
// its flags, its dependents) without reading them: target may have been
// freed meanwhile, and a prefetch of freed memory is harmless.
void Prefetch(const ReferenceTarget* target) {
  __builtin_prefetch(target);
  __builtin_prefetch(reinterpret_cast<const char*>(target) + 64);
}

} // namespace

SceneReader::SceneReader(std::span<const BYTE> bytes, std::wstring fileName, Content content)
    : bytes_(bytes), fileName_(std::move(fileName)), content_(content),
      load_({}, 0, fileName_, postLoad_, &resolves_, bytes_.size()) {}

SceneReader::SceneReader(std::span<const BYTE> bytes, std::wstring fileName, SceneFileImage image, Content content)
    : SceneReader(bytes, std::move(fileName), content) {
  image_ = std::move(image);
  parsed_ = true;
}

SceneReader::~SceneReader() { Discard(); }

void SceneReader::Throw(const std::wstring& what) const {
  throw MAXException(WStr(L"Cannot read scene file \"" + fileName_ + L"\": " + what), 0);
}

void SceneReader::Parse() {
  image_ = SceneFileImage::Parse(bytes_, fileName_);
  parsed_ = true;
}

void SceneReader::Discard() {
  // Nothing references these yet: each is freed on its own, newest first.
  for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
    if (*it) (*it)->DeleteThis();
  }
  objects_.clear();
  madeNode_.clear();
  madeContainers_ = false;
  everyMadeHasMaker_ = false;
  nodes_.clear();
  parents_.clear();
  postLoad_.clear();
  resolves_.clear();
  cut_.clear();
}

void SceneReader::CutCycles() {
  for (const SceneFileCycle& cycle : image_.cycles) {
    ReferenceTarget* maker = objects_[cycle.object];
    ReferenceTarget* target = objects_[cycle.target];
    // With either end not made the reference is not made either.
    if (!maker || !target) continue;
    if (!maker->KeepLinkWithoutReference(static_cast<int>(cycle.slot), target)) Throw(image_.CycleRefusal(cycle));
    cut_.insert({cycle.object, cycle.slot});
    GetHostLog().Warning(WStr(FormatWide(L"Scene file \"%ls\": object %zu of class %ls keeps reference %zu as a link: "
                                         L"the reference would close a cycle",
                                         fileName_.c_str(), cycle.object, ClassText(image_, image_.objects[cycle.object]).c_str(),
                                         cycle.slot)));
  }
}

void SceneReader::Build() {
  if (!parsed_) Parse();
  HoldSuspended suspended;
  try {
    const std::size_t count = image_.objects.size();
    // Each object's entry is added in its turn: null for a skipped one.
    objects_.reserve(count);
    // Which made objects are nodes, known while each is new and at hand: the
    // node tree and its check below then touch no object but the nodes, and
    // the attach's last pass asks no object again.
    madeNode_.assign(count, 0);
    std::size_t madeNodes = 0;
    const std::vector<char> sceneOnly =
        content_ == Content::Nodes ? SceneOnlyObjects() : std::vector<char>(image_.objects.size(), 0);
    const ClassDirectory& classes = GetClassDirectory();
    // A file names few classes for many objects: each class is looked up
    // at its first object only, found again by its name's entry. The ids
    // are compared still, as a damaged file may give two classes one name.
    struct KnownClass {
      SClass_ID superClassId = 0;
      Class_ID classId;
      bool looked = false;
      bool plugin = false; // whether its objects read as a plug-in's
      // Whether its objects are nodes, and custom-attribute containers,
      // asked of the first one made: its objects all answer alike.
      bool asked = false;
      bool node = false;
      bool container = false;
      ClassDesc* desc = nullptr;
    };
    std::vector<KnownClass> known(image_.classNames.size());
    bool skippedAny = false;
    for (std::size_t i = 0; i < count; ++i) {
      const SceneFileObject& entry = image_.objects[i];
      // The scene's own, which only an open takes.
      if (sceneOnly[i]) {
        objects_.push_back(nullptr);
        continue;
      }
      KnownClass& cls = known[entry.className];
      if (!cls.looked || cls.superClassId != entry.superClassId || !(cls.classId == entry.classId)) {
        cls.superClassId = entry.superClassId;
        cls.classId = entry.classId;
        cls.looked = true;
        cls.desc = classes.FindClass(entry.superClassId, entry.classId);
        cls.plugin = cls.desc && cls.desc->HInstance() != nullptr;
        cls.asked = false;
      }
      ClassDesc* desc = cls.desc;
      if (!desc) {
        GetHostLog().Warning(WStr(FormatWide(L"Scene file \"%ls\": object %zu of class %ls skipped: no such class is registered",
                                             fileName_.c_str(), i, ClassText(image_, entry).c_str())));
        skippedAny = true;
        objects_.push_back(nullptr);
        continue;
      }
      if (content_ == Content::Nodes) FaultInjection::Hit(FaultInjection::Site::Merge);
      auto* anim = static_cast<Animatable*>(desc->Create(TRUE));
      if (!anim) {
        GetHostLog().Warning(WStr(FormatWide(L"Scene file \"%ls\": object %zu of class %ls skipped: its class made no object",
                                             fileName_.c_str(), i, ClassText(image_, entry).c_str())));
        skippedAny = true;
        objects_.push_back(nullptr);
        continue;
      }
      ReferenceTarget* target = anim->AsReferenceTarget();
      if (!target) {
        anim->DeleteThis();
        Throw(FormatWide(L"object %zu of class %ls is not a reference target", i, ClassText(image_, entry).c_str()));
      }
      objects_.push_back(target);
      if (!cls.asked) {
        cls.node = target->SuperClassID() == BASENODE_CLASS_ID;
        cls.container = target->ClassID() == CUSTATTRIB_CONTAINER_CLASS_ID;
        madeContainers_ = madeContainers_ || cls.container;
        cls.asked = true;
      }
      if (cls.node) {
        madeNode_[i] = 1;
        ++madeNodes;
      }

      SceneLoad& iload = load_;
      iload.Restart(bytes_.subspan(entry.dataOffset, entry.dataLength), entry.dataOffset);
      iload.SetPluginObject(cls.plugin);
      if (target->Load(&iload) != IO_OK) {
        const std::wstring why = iload.Error().empty() ? std::wstring(L"its Load answered an error") : iload.Error();
        Throw(FormatWide(L"object %zu of class %ls failed to load: %ls", i, ClassText(image_, entry).c_str(), why.c_str()));
      }
    }

    // Only what a node reaches was made, through objects that were all made.
    everyMadeHasMaker_ = content_ == Content::Nodes && image_.scene.present && !skippedAny;

    std::vector<SceneLoad::Resolve> resolves = std::move(resolves_);
    resolves_.clear();
    for (auto& [refId, take] : resolves) take(refId < objects_.size() ? objects_[refId] : nullptr);
    CutCycles();

    // The tree: a node whose object was skipped is left out, and its children
    // go to its nearest kept ancestor.
    // Per node of the file: where its children go, the node itself or, for
    // a left-out one, its nearest kept ancestor (null: the scene root). Only
    // the tree's own entries are ever read: the parse lets a node name as
    // its parent only a node listed before it.
    const auto childrenGoTo = std::make_unique_for_overwrite<INode*[]>(count);
    // At most one entry a node of the tree: the lists never grow.
    nodes_.reserve(image_.nodes.size());
    parents_.reserve(image_.nodes.size());
    for (const SceneFileNode& entry : image_.nodes) {
      INode* parent = entry.parent < 0 ? nullptr : childrenGoTo[static_cast<std::size_t>(entry.parent)];
      ReferenceTarget* obj = objects_[static_cast<std::size_t>(entry.object)];
      if (!obj) {
        childrenGoTo[static_cast<std::size_t>(entry.object)] = parent;
        continue;
      }
      if (!madeNode_[static_cast<std::size_t>(entry.object)])
        Throw(FormatWide(L"object %d in the node tree is of class %ls, not a node", entry.object,
                         ClassText(image_, image_.objects[entry.object]).c_str()));
      auto* node = static_cast<INode*>(obj);
      childrenGoTo[static_cast<std::size_t>(entry.object)] = node;
      nodes_.push_back(node);
      parents_.push_back(parent);
    }
    // The tree names each object once, so it holds every made node when it
    // holds as many as were made; which one it lacks is looked for only then.
    if (nodes_.size() != madeNodes) {
      std::vector<char> inTree(count, 0);
      for (const SceneFileNode& entry : image_.nodes) inTree[static_cast<std::size_t>(entry.object)] = 1;
      for (std::size_t i = 0; i < count; ++i) {
        if (madeNode_[i] && !inTree[i]) Throw(FormatWide(L"node object %zu is missing from the node tree", i));
      }
    }
  } catch (...) {
    Discard();
    throw;
  }
}

std::vector<INode*> SceneReader::Attach(bool replaceScene) {
  // The objects the last pass may free: a node never is, as the scene holds it.
  // At most one an object: written in place, with no test for room.
  struct Made {
    AnimHandle handle;
    ReferenceTarget* target;
  };
  const auto made = std::make_unique_for_overwrite<Made[]>(objects_.size());
  std::size_t madeCount = 0;
  // Most files close no cycle: then no slot is looked up among the cut ones.
  const bool anyCut = !cut_.empty();
  // Whether the last pass may find an object without a maker.
  bool makerless = !everyMadeHasMaker_ || anyCut || madeContainers_;
  {
    HoldSuspended suspended;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
      ReferenceTarget* obj = objects_[i];
      if (!obj) continue;
      if (!madeNode_[i]) made[madeCount++] = {Animatable::GetHandleByAnim(obj), obj};
      const std::span<const int> refs = image_.Refs(image_.objects[i]);
      for (std::size_t s = 0; s < refs.size(); ++s) {
        ReferenceTarget* target = refs[s] < 0 ? nullptr : objects_[static_cast<std::size_t>(refs[s])];
        if (!target || (anyCut && cut_.count({i, s}))) continue;
        // A slot the object does not have is refused there too.
        if (obj->ReplaceReference(static_cast<int>(s), target) != REF_SUCCEED) {
          makerless = true;
          GetHostLog().Warning(WStr(FormatWide(L"Scene file \"%ls\": object %zu of class %ls did not take reference %zu",
                                               fileName_.c_str(), i, ClassText(image_, image_.objects[i]).c_str(), s)));
        }
      }
      const int cc = image_.objects[i].custAttribs;
      if (cc >= 0 && objects_[static_cast<std::size_t>(cc)]) {
        ReferenceTarget* held = objects_[static_cast<std::size_t>(cc)];
        auto* container = held->ClassID() == CUSTATTRIB_CONTAINER_CLASS_ID ? static_cast<ICustAttribContainer*>(held) : nullptr;
        if (container && !container->GetOwner()) {
          AdoptCustAttribContainer(obj, container);
        } else {
          makerless = true;
          GetHostLog().Warning(WStr(FormatWide(L"Scene file \"%ls\": object %zu of class %ls: object %d is not a custom-attribute container of its own",
                                               fileName_.c_str(), i, ClassText(image_, image_.objects[i]).c_str(), cc)));
        }
      }
    }
    // Asked of no object from here on: given back before the scene grows.
    madeNode_ = {};
    Interface* ip = GetCOREInterface();
    if (replaceScene) {
      ip->ResetScene();
      // Services that keep scene-wide state let go of the old scene's now,
      // before the file gives them its own.
      SceneReplacedByFile();
    }
    for (std::size_t n = 0; n < nodes_.size(); ++n)
      ip->AddDetachedNode(nodes_[n], parents_[n] ? parents_[n] : ip->GetRootNode());
  }
  // From here on the scene owns what was built; the objects are known by
  // handle from now on (a post-load callback may free one). Only the scene's
  // own data names them by file index after this.
  std::vector<AnimHandle> handleOf;
  if (content_ == Content::WholeScene) {
    handleOf.assign(objects_.size(), 0);
    for (std::size_t i = 0; i < objects_.size(); ++i)
      if (objects_[i]) handleOf[i] = Animatable::GetHandleByAnim(objects_[i]);
  }
  objects_.clear();
  std::vector<INode*> added = std::move(nodes_);
  nodes_.clear();
  parents_.clear();

  std::vector<std::function<void()>> callbacks = std::move(postLoad_);
  postLoad_.clear();
  for (auto& callback : callbacks) callback();
  if (content_ == Content::WholeScene) RestoreSceneData(handleOf);

  // What only a skipped object referenced has no maker left: free it. A
  // merge that skipped, refused and cut nothing gave each object it made a
  // maker, and a maker that let go since freed what it left: it looks at
  // none. A large file's objects are out of the caches again by now: each
  // is asked for some way ahead of its turn, so that the misses overlap
  // instead of coming one after another.
  constexpr std::size_t kAhead = 32;
  for (std::size_t k = 0; makerless && k < madeCount; ++k) {
    if (k + kAhead < madeCount) Prefetch(made[k + kAhead].target);
    const auto& [handle, target] = made[k];
    // Handles are never reused: the object is still there or was freed.
    if (Animatable::GetAnimByHandle(handle) != target) continue;
    // A custom-attribute container belongs to its owner alone: one whose
    // owner was skipped has nobody.
    if (madeContainers_ && target->ClassID() == CUSTATTRIB_CONTAINER_CLASS_ID) {
      auto* cc = static_cast<ICustAttribContainer*>(target);
      if (!cc->GetOwner()) {
        cc->DeleteThis();
        continue;
      }
    }
    if (!target->HasDependents()) target->MaybeAutoDelete();
  }
  return added;
}

std::vector<char> SceneReader::SceneOnlyObjects() const {
  // Files without a scene chunk hold nothing but what the nodes reach.
  if (!image_.scene.present) return std::vector<char>(image_.objects.size(), 0);
  // Every object is the scene's own until a node reaches it.
  const std::size_t count = image_.objects.size();
  std::vector<char> sceneOnly(count, 1);
  // Each object is reached once at most: those still to visit fit in an
  // array of the count.
  const auto todo = std::make_unique_for_overwrite<std::size_t[]>(count);
  std::size_t pending = 0;
  const auto reach = [&](int i) {
    if (i >= 0 && sceneOnly[static_cast<std::size_t>(i)]) {
      sceneOnly[static_cast<std::size_t>(i)] = 0;
      todo[pending++] = static_cast<std::size_t>(i);
    }
  };
  for (const SceneFileNode& node : image_.nodes) reach(node.object);
  const int* const slots = image_.refSlots.data();
  while (pending) {
    const SceneFileObject& obj = image_.objects[todo[--pending]];
    // Taken out first: the marks that reach writes could otherwise be
    // taken to change them.
    const int* ref = slots + obj.firstRef;
    const int* const end = ref + obj.refCount;
    const int custAttribs = obj.custAttribs;
    for (; ref != end; ++ref) reach(*ref);
    reach(custAttribs);
  }
  return sceneOnly;
}

void SceneReader::RestoreSceneData(const std::vector<AnimHandle>& handles) {
  auto made = [&](int index) { return Animatable::GetAnimByHandle(handles[static_cast<std::size_t>(index)]); };
  // Layers joined the scene through their own post-load callbacks, in file
  // order, which is the manager's order they were saved in.
  INamedSelectionSetManager* sets = INamedSelectionSetManager::GetInstance();
  for (const SceneFileNamedSelSet& set : image_.scene.namedSelSets) {
    Tab<INode*> members;
    for (int index : set.members)
      if (auto* node = dynamic_cast<INode*>(made(index)); node && node->IsInScene()) members.Append(node);
    if (!sets->AddLoadedNamedSelSet(members, set.name.c_str()))
      GetHostLog().Warning(WStr(FormatWide(L"Scene file \"%ls\": named selection set \"%ls\" skipped: its name is empty or taken",
                                           fileName_.c_str(), set.name.c_str())));
  }
  IRenderElementMgr* elements = GetCOREInterface()->GetCurRenderElementMgr();
  for (int index : image_.scene.renderElements) {
    auto* element = dynamic_cast<IRenderElement*>(made(index));
    if (element) elements->AddRenderElement(element);
  }
  // Views the file does not name (an older file, a shorter list) keep
  // looking through nothing, as the open left them; views past the host's
  // count are dropped.
  const std::size_t views = std::min<std::size_t>(image_.scene.viewports.size(), Interface7::kViewCount);
  for (std::size_t i = 0; i < views; ++i) {
    const SceneFileViewport& saved = image_.scene.viewports[i];
    ViewExp* view = GetCOREInterface7()->GetViewExpByIndex(static_cast<int>(i));
    if (saved.camera != -1) view->SetViewCamera(dynamic_cast<INode*>(made(saved.camera)));
    if (saved.spot != -1) view->SetViewSpot(dynamic_cast<INode*>(made(saved.spot)));
  }
}
