// A scene file taken apart without touching the scene: the class of every
// object, where its data lies, its references as indices, and the node tree.
// Parse checks the whole structure first (magic, version, every chunk header
// down into the objects' own chunks, every index), so that a broken file is
// refused before any object is created.
#pragma once

#include "core/ClassId.h"
#include "core/MaxException.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

struct SceneFileObject {
  SClass_ID superClassId = 0;
  Class_ID classId;
  std::wstring className; // as the writer knew it, for reports
  std::size_t dataOffset = 0; // the object's chunks: file offset and length
  std::size_t dataLength = 0;
  std::vector<int> refs; // object index per reference slot, -1 for none
  int custAttribs = -1;  // object index of its custom-attribute container, -1 for none
  std::size_t offset = 0; // where the object's entry starts, for reports
};

struct SceneFileNode {
  int object;
  int parent; // object index of the parent node, -1 for the scene root
};

// A named selection set as the file holds it.
struct SceneFileNamedSelSet {
  std::wstring name;
  std::vector<int> members; // node objects, in order
};

// The scene chunk: what belongs to the scene rather than to a node.
struct SceneFileSceneData {
  bool present = false;              // false for files written before it existed
  std::vector<int> layers;           // layer objects, in the layer manager's order
  std::vector<SceneFileNamedSelSet> namedSelSets;
  std::vector<int> renderElements;   // render-element objects, in order
};

struct SceneFileImage {
  ULONG version = 0;
  std::vector<SceneFileObject> objects;
  // Parents come before their children; children in their order.
  std::vector<SceneFileNode> nodes;
  SceneFileSceneData scene;

  // Takes bytes apart; throws MAXException saying what is wrong and where
  // (fileName, chunk ids, offset) when they are not a whole scene file this
  // host reads.
  static SceneFileImage Parse(std::span<const BYTE> bytes, const std::wstring& fileName);
};
