// What a RefAnim record asks of the records that own it and of their helper.
// A RefAnim keeps its owner as a plain ReferenceMaker pointer (the owner
// references the RefAnim, not the other way round); the owning scene-object
// record answers these calls by also deriving from RefAnimOwner, and the
// reference helper by deriving from RefAnimHelperLink. An owner or helper that
// does not derive from them is treated as absent for these calls.
#pragma once

#include "core/HostTypes.h"
#include "records/RecordPath.h"

class Animatable;
class INode;
class KelvaronsHelper;
class LocDepCache;
class RefAnim;
class RefNode;

// The owning scene-object record (RefBase and the records derived from it).
class RefAnimOwner {
public:
  virtual ~RefAnimOwner() = default;
  // The animatable from which the records' paths start, or null.
  virtual Animatable* GetRootAnim() = 0;
  // The helper of the reference the record belongs to, or null.
  virtual KelvaronsHelper* GetOwningHelper() = 0;
  // The helper's PersistRef parameter; FALSE without helper.
  virtual BOOL IsPersistReference() = 0;
  // Drops every record except `except` whose path numbers and names begin
  // with the given ones.
  virtual void DeleteRefAnimsUnderPath(const PathNames& names, const PathNumbers& numbers, RefAnim* except) = 0;
  // Adds one Modified record for anim at the given path.
  virtual void AddRefAnimForPath(Animatable* anim, const PathNames& names, const PathNumbers& numbers) = 0;
  // Replaced records for anim (a local replacement below parent) and its
  // sub-animatables at the given path; dropOld first drops the records under
  // it, allowEmpty makes one empty record for a null anim.
  virtual void AddSubAnimRefAnims(Animatable* anim, Animatable* parent, const PathNames& names,
                                  const PathNumbers& numbers, BOOL dropOld, BOOL allowEmpty) = 0;
  // Builds the sub-animatable tree again from the root, making no records.
  virtual void RebuildSubAnimTree() = 0;
  // Makes the owner compare its tree with the live objects at its next
  // collect, for a change it could not see as it happened (an undo).
  virtual void MarkDirty() = 0;
};

// The reference helper, as records reach it through their owner.
class RefAnimHelperLink {
public:
  virtual ~RefAnimHelperLink() = default;
  // Makes node part of the reference under name; answers its new record.
  virtual RefNode* AddNodeToReference(INode* node, const MCHAR* name) = 0;
  // Forgets name among the node names the helper deletes after a load.
  virtual void RemoveNameToDelete(const MCHAR* name) = 0;
  // Puts the record on the list whose PostOverride runs at the end of a load.
  virtual void RegisterRefAnim(RefAnim* record) = 0;
  // The helper's local-dependency stamp, advanced once per collecting pass.
  virtual int GetLocDepStamp() = 0;
  // The records' local-dependency answers, holding those of the current
  // stamp.
  virtual LocDepCache& GetLocDepAnswers() = 0;
};
