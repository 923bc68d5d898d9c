// Writes a scene into the bytes of a scene file: every node below the root,
// and every object reachable from them through references that keep their
// target (real dependencies, or weak ones the maker asks to persist).
//
// A weak reference that asks for nothing is written as its target's index
// when the target is saved anyway (for another maker's sake) and as none
// when it is not: the file never drops an object that the scene saves, and
// never saves one only for a weak reference. References to nodes that are not
// in the scene are written as none.
#pragma once

#include "core/HostTypes.h"

#include <string>
#include <vector>

class INode;

class SceneWriter {
public:
  // fileName is what objects see through ISave::FileName and what errors name.
  explicit SceneWriter(std::wstring fileName) : fileName_(std::move(fileName)) {}

  // The whole file for the scene below root. Throws MAXException naming the
  // object when an object's Save fails or misuses the chunk stream.
  std::vector<BYTE> Write(INode* root);

private:
  std::wstring fileName_;
};
