// A scene file taken apart without touching the scene: the class of every
// object, where its data lies, its references as indices, and the node tree.
// Parse checks the whole structure first (magic, version, every chunk header
// down into the objects' own chunks, every index), so that a broken file is
// refused before any object is created.
#pragma once

#include "core/ClassId.h"
#include "core/MaxException.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Offsets, lengths and indices in 32 bits: a chunk's length is 31 bits, so
// whatever lies inside the object table fits, and Parse refuses a table
// that ends beyond 4 GB into the file. The merge walks this table once per
// object; half its former size keeps more of it in the caches.
struct SceneFileObject {
  SClass_ID superClassId = 0;
  Class_ID classId;
  std::uint32_t className = 0; // index in SceneFileImage::classNames
  std::uint32_t dataOffset = 0; // the object's chunks: file offset and length
  std::uint32_t dataLength = 0;
  std::uint32_t firstRef = 0; // its reference slots: SceneFileImage::Refs
  std::uint32_t refCount = 0;
  int custAttribs = -1;  // object index of its custom-attribute container, -1 for none
  std::uint32_t offset = 0; // where the object's entry starts, for reports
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

// What a viewport looks through as the file holds it: node objects, -1 for
// none.
struct SceneFileViewport {
  int camera = -1;
  int spot = -1;
};

// The scene chunk: what belongs to the scene rather than to a node.
struct SceneFileSceneData {
  bool present = false;              // false for files written before it existed
  std::vector<int> layers;           // layer objects, in the layer manager's order
  std::vector<SceneFileNamedSelSet> namedSelSets;
  std::vector<int> renderElements;   // render-element objects, in order
  std::vector<SceneFileViewport> viewports; // in viewport order; empty in files written before views were kept
};

// A reference of the file that closes a reference cycle: slot of object
// holds target, which leads back to object.
struct SceneFileCycle {
  std::size_t object = 0;
  std::size_t slot = 0;
  std::size_t target = 0;
};

struct SceneFileImage {
  ULONG version = 0;
  std::vector<SceneFileObject> objects;
  // The class names as the writer knew them, for reports: each once, however
  // many objects of the class the file holds.
  std::vector<std::wstring> classNames;
  // The reference slots of every object, one object's after another's: the
  // object index per slot, -1 for none.
  std::vector<int> refSlots;
  // Parents come before their children; children in their order.
  std::vector<SceneFileNode> nodes;
  SceneFileSceneData scene;
  // The references that close cycles, as a walk from the first object finds
  // them: without them the file holds none. The writer never writes one; a
  // file from before it checked may hold some (SceneReader).
  std::vector<SceneFileCycle> cycles;

  // An object's reference slots.
  std::span<const int> Refs(const SceneFileObject& obj) const {
    return std::span<const int>(refSlots).subspan(obj.firstRef, obj.refCount);
  }

  // Takes bytes apart; throws MAXException saying what is wrong and where
  // (fileName, chunk ids, offset) when they are not a whole scene file this
  // host reads.
  static SceneFileImage Parse(std::span<const BYTE> bytes, const std::wstring& fileName);

  // "a reference cycle among the objects 1 -> 2 -> 1 (object 1 at offset N)":
  // the refusal of a file for cycle.
  std::wstring CycleRefusal(const SceneFileCycle& cycle) const;
};
