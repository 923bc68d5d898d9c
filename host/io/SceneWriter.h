// Writes a scene file: every node below the root,
// and every object reachable from them through references that keep their
// target (real dependencies, or weak ones the maker asks to persist).
//
// A weak reference that asks for nothing is written as its target's index
// when the target is saved anyway (for another maker's sake) and as none
// when it is not: the file never drops an object that the scene saves, and
// never saves one only for a weak reference. References to nodes that are not
// in the scene are written as none.
//
// No file holds a reference cycle (objects that lead back to themselves
// through the references written): the writer refuses before a byte is
// written, naming the cycle's objects and classes.
//
// The file is written as it is made (a window of it in memory at a time),
// beside its target, and takes the target's place only once it is whole: a
// save that fails leaves the file that was there.
#pragma once

#include "core/HostTypes.h"

#include <span>
#include <string>
#include <vector>

class INode;
class ReferenceTarget;

class SceneWriter {
public:
  // fileName: the file written, what objects see through ISave::FileName
  // and what errors name.
  explicit SceneWriter(std::wstring fileName) : fileName_(std::move(fileName)) {}

  // The whole file for the scene below root, with the scene's own layers,
  // named selection sets and render elements. Throws MAXException naming the
  // object when an object's Save fails or misuses the chunk stream, the
  // objects of a reference cycle, and the system's reason when the file
  // cannot be written.
  void Write(INode* root);
  // A file of the chosen nodes alone (Interface::SaveNodes): each once, in
  // scene-tree order, with what they reference; a node whose parent is not
  // chosen is a top-level node of the file. Nothing of the scene's own
  // (layers no chosen node uses, sets, render elements) goes in. Null
  // entries, the root and nodes out of the scene are left out. Throws as
  // Write does.
  void WriteNodes(const std::vector<INode*>& nodes);

private:
  void WriteFile(const std::vector<INode*>& nodes, bool withSceneData);
  // Throws for a cycle among the references the file would hold: slots
  // holds every object's references as object indices (-1 for none), one
  // object's after another's, object i's from firstSlot[i]; backTargets the
  // targets of those that lead to their maker or an earlier object.
  void RefuseCycles(const std::vector<ReferenceTarget*>& objects, const std::vector<int>& slots,
                    const std::vector<std::size_t>& firstSlot, std::span<const std::size_t> backTargets) const;

  std::wstring fileName_;
};
