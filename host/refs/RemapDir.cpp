/*
 * Copies reference targets so that one reached twice through the same directory yields one copy:
 * CloneRef looks for a recorded pair first, and only then clones and records. Procedures queued
 * during cloning wait until the directory is destroyed.
 */
#include "ReferenceTarget.h"

DefaultRemapDir::~DefaultRemapDir() {
  // By index: a procedure may add further procedures.
  for (std::size_t i = 0; i < postPatch_.size(); ++i) {
    // Run from a copy, since a procedure that adds another may make the container move its stored
    // functions, including the one running.
    std::function<void()> proc = postPatch_[i];
    proc();
  }
}

ReferenceTarget* DefaultRemapDir::FindMapping(ReferenceTarget* from) {
  for (const auto& [original, copy] : map_)
    if (original == from) return copy;
  return nullptr;
}

void DefaultRemapDir::AddEntry(ReferenceTarget* from, ReferenceTarget* to) {
  for (auto& entry : map_) {
    if (entry.first == from) {
      entry.second = to;
      return;
    }
  }
  map_.emplace_back(from, to);
}

ReferenceTarget* DefaultRemapDir::CloneRef(ReferenceTarget* from) {
  if (!from) return nullptr;
  if (ReferenceTarget* copy = FindMapping(from)) return copy;
  ReferenceTarget* copy = from->Clone(*this);
  if (copy) AddEntry(from, copy);
  return copy;
}

void DefaultRemapDir::AddPostPatchProc(std::function<void()> proc) {
  if (proc) postPatch_.push_back(std::move(proc));
}

ReferenceTarget* CloneRefHierarchy(ReferenceTarget* target) {
  if (!target) return nullptr;
  // Destroyed on return, so queued procedures finish before the caller receives the copy.
  DefaultRemapDir remap;
  return remap.CloneRef(target);
}
