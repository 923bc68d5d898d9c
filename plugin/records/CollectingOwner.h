// CollectingOwner: the scene-object record whose RefAnim records are
// collecting now, with its helper's local-dependency answers. Each record's
// local-dependency question needs those answers, and reaching them through
// the owner, the helper and the helper's stamp cost about as much as the
// cached answer they led to: the owner readies them once for all its records
// instead. The helper's stamp advances only once every record of a pass has
// collected, so answers readied as an owner's collect begins hold for all of
// it. The owner sets one around its records' collect; one set inside another
// (a record that has another owner's records collect) gives the outer back
// when it ends.
//
// The owner also names its target when that is a node with a node record:
// most records' animatables are the node's own controllers and objects, so
// the node turns up among their dependents again and again, and asking for
// its record each time read the node's properties each time. A node record
// sets one around the search of its object chain as well, which meets the
// node the same way, and its records' collect then keeps that one.
#pragma once

class Animatable;
class LocDepCache;
class ReferenceMaker;

class CollectingOwner {
public:
  // answers: those of owner's helper, readied for its current stamp; null
  // when owner has no helper. recordedNode: owner's target when it is a node
  // with a node record (HasNodeRecord), else null.
  CollectingOwner(const ReferenceMaker* owner, LocDepCache* answers, const Animatable* recordedNode)
      : outerOwner_(owner_), outerAnswers_(answers_), outerNode_(recordedNode_) {
    owner_ = owner;
    answers_ = answers;
    recordedNode_ = recordedNode;
  }
  ~CollectingOwner() {
    owner_ = outerOwner_;
    answers_ = outerAnswers_;
    recordedNode_ = outerNode_;
  }
  CollectingOwner(const CollectingOwner&) = delete;
  CollectingOwner& operator=(const CollectingOwner&) = delete;

  // The answers of owner's helper when owner's records are collecting now,
  // else null (the record then asks its owner).
  static LocDepCache* AnswersOf(const ReferenceMaker* owner) { return owner && owner == owner_ ? answers_ : nullptr; }
  // Whether owner's records are collecting now (with or without a helper).
  static bool IsCollecting(const ReferenceMaker* owner) { return owner && owner == owner_; }
  // Whether node is the collecting owner's target, known to have a node
  // record; false leaves the question open.
  static bool IsRecordedNode(const Animatable* node) { return node && node == recordedNode_; }

private:
  const ReferenceMaker* outerOwner_;
  LocDepCache* outerAnswers_;
  const Animatable* outerNode_;
  static inline const ReferenceMaker* owner_ = nullptr;
  static inline LocDepCache* answers_ = nullptr;
  static inline const Animatable* recordedNode_ = nullptr;
};
