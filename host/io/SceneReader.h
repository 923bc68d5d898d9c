// Reads a scene file into objects and nodes made off to the side of the
// scene, and adds them to it only when the whole file has loaded.
//
// Build creates every object through its class's registered descriptor
// (Create with the loading flag; the descriptor answers the object as an
// Animatable*) and lets it read its own chunks. An object of a class nobody
// registered is skipped with a warning in the host log, and references to it
// become none. Any error (a broken file, an object whose Load fails) throws
// MAXException with what and where, after everything made so far is freed:
// the scene never sees a half-read file.
//
// A file written before the writer checked for reference cycles may hold
// references that close one. Build makes none of them: each is offered to
// its maker (ReferenceMaker::KeepLinkWithoutReference), and a maker that
// cannot keep the link without the reference refuses the file, naming the
// cycle.
//
// Attach then restores every other reference (through the reference system,
// so targets know their dependents), adds the nodes to the scene, runs the
// post-load callbacks the objects registered, and frees objects that nothing
// references (those only a skipped object held).
//
// What the file holds for the scene itself (its layers, empty ones too, named
// selection sets and render elements) is read only for Content::WholeScene,
// as a scene open does; a merge takes the nodes and what they reference.
#pragma once

#include "SceneFileImage.h"
#include "SceneLoad.h"
#include "refs/RefTypes.h"

#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

class INode;
class ReferenceTarget;

class SceneReader {
public:
  enum class Content {
    Nodes,      // the nodes and everything they reference
    WholeScene, // that, and the scene's own layers, named selection sets and render elements
  };

  // The bytes must outlive the reader.
  SceneReader(std::span<const BYTE> bytes, std::wstring fileName, Content content = Content::Nodes);
  // The same for bytes already parsed: image is SceneFileImage::Parse's
  // answer for them, and Parse is not needed.
  SceneReader(std::span<const BYTE> bytes, std::wstring fileName, SceneFileImage image, Content content = Content::Nodes);
  // Frees what was built and not attached.
  ~SceneReader();
  SceneReader(const SceneReader&) = delete;
  SceneReader& operator=(const SceneReader&) = delete;

  // Checks the file's structure without making anything. Throws.
  void Parse();
  // Makes and loads every object off to the side. Throws; nothing is left
  // behind when it does.
  void Build();
  // Adds the built nodes to the scene, top-level ones under the root. With
  // replaceScene the scene is emptied first. Answers the added nodes, parents
  // before children.
  std::vector<INode*> Attach(bool replaceScene);

private:
  void Discard();
  // Offers each reference of the file that closes a cycle to its maker
  // instead of making it. Throws for a maker that declines.
  void CutCycles();
  // Objects that no node reaches (the scene's own objects), by file index.
  std::vector<char> SceneOnlyObjects() const;
  // Gives the scene the file's named selection sets and render elements;
  // handles: the made objects by file index (0 for none).
  void RestoreSceneData(const std::vector<AnimHandle>& handles);
  [[noreturn]] void Throw(const std::wstring& what) const;

  std::span<const BYTE> bytes_;
  std::wstring fileName_;
  Content content_;
  SceneFileImage image_;
  bool parsed_ = false;
  std::vector<ReferenceTarget*> objects_; // per file index; null when skipped
  std::vector<char> madeNode_;            // per file index: whether the object made is a node (until Attach)
  // Whether Build made a custom-attribute container: most files hold none,
  // and Attach then asks no object its class.
  bool madeContainers_ = false;
  // Whether every object Build made is a node or the target of a reference
  // of another made object: a merge's file whose scene chunk told which
  // objects the nodes reach, none of them skipped. Each then gains a maker
  // in the attach unless a reference is refused or cut, and the attach's
  // last pass finds no object to free.
  bool everyMadeHasMaker_ = false;
  std::vector<INode*> nodes_;             // tree order
  std::vector<INode*> parents_;           // per node; null for the scene root
  std::vector<std::function<void()>> postLoad_;
  std::vector<SceneLoad::Resolve> resolves_;
  // Every object reads through this one load, whose strings live as long as
  // the reader.
  SceneLoad load_;
  std::set<std::pair<std::size_t, std::size_t>> cut_; // (object, slot) kept as links
};
