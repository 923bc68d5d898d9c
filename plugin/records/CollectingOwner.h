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
#pragma once

class LocDepCache;
class ReferenceMaker;

class CollectingOwner {
public:
  // answers: those of owner's helper, readied for its current stamp; null
  // when owner has no helper.
  CollectingOwner(const ReferenceMaker* owner, LocDepCache* answers) : outerOwner_(owner_), outerAnswers_(answers_) {
    owner_ = owner;
    answers_ = answers;
  }
  ~CollectingOwner() {
    owner_ = outerOwner_;
    answers_ = outerAnswers_;
  }
  CollectingOwner(const CollectingOwner&) = delete;
  CollectingOwner& operator=(const CollectingOwner&) = delete;

  // The answers of owner's helper when owner's records are collecting now,
  // else null (the record then asks its owner).
  static LocDepCache* AnswersOf(const ReferenceMaker* owner) { return owner && owner == owner_ ? answers_ : nullptr; }

private:
  const ReferenceMaker* outerOwner_;
  LocDepCache* outerAnswers_;
  static inline const ReferenceMaker* owner_ = nullptr;
  static inline LocDepCache* answers_ = nullptr;
};
