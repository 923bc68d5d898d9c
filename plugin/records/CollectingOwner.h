// CollectingOwner: the scene-object record whose RefAnim records are
// collecting now, with its helper. Each record's local-dependency question
// needs the helper's answers, and asking the owner for its helper through the
// records' interface cost about as much as the cached answer it led to: the
// owner names its helper once for all its records instead. The owner sets one
// around its records' collect; one set inside another (a record that has
// another owner's records collect) gives the outer back when it ends.
#pragma once

class KelvaronsHelper;
class ReferenceMaker;

class CollectingOwner {
public:
  CollectingOwner(const ReferenceMaker* owner, KelvaronsHelper* helper)
      : outerOwner_(owner_), outerHelper_(helper_) {
    owner_ = owner;
    helper_ = helper;
  }
  ~CollectingOwner() {
    owner_ = outerOwner_;
    helper_ = outerHelper_;
  }
  CollectingOwner(const CollectingOwner&) = delete;
  CollectingOwner& operator=(const CollectingOwner&) = delete;

  // The helper of owner when owner's records are collecting now, else null
  // (the record then asks its owner).
  static KelvaronsHelper* HelperOf(const ReferenceMaker* owner) { return owner && owner == owner_ ? helper_ : nullptr; }

private:
  const ReferenceMaker* outerOwner_;
  KelvaronsHelper* outerHelper_;
  static inline const ReferenceMaker* owner_ = nullptr;
  static inline KelvaronsHelper* helper_ = nullptr;
};
