// The scene root's external-reference entries (the INode xref methods are
// defined with them in SceneXRefs.cpp) and what the scene does with them
// when it goes. Internal to the host.
#pragma once

#include "assets/AssetUser.h"
#include "core/HostTypes.h"

#include <vector>

class INode;

class SceneXRefs {
public:
  static SceneXRefs& Get();

  int Count() const { return static_cast<int>(entries_.size()); }
  MaxSDK::AssetManagement::AssetUser File(int i) const;
  INode* Tree(int i) const;
  DWORD Flags(int i) const;
  void Add(const MaxSDK::AssetManagement::AssetUser& file, DWORD flags);
  BOOL Delete(int i);
  // Frees every entry with the nodes of its tree, without notifications (the
  // scene is being emptied: Interface::ResetScene).
  void Clear();

private:
  struct Entry {
    MaxSDK::AssetManagement::AssetUser file;
    DWORD flags;
    INode* tree;
  };
  bool Valid(int i) const { return i >= 0 && i < Count(); }
  // Frees a tree root with whatever is still under it.
  static void FreeTree(INode* tree);

  std::vector<Entry> entries_;
};
