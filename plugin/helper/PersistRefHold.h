// PersistRefHold: the helper's PersistRef read once for an operation whose
// records each ask it (a collect of every record, an unload's deletions), as
// it stands when the operation starts. Reading the parameter block costs far
// more than the rest of what a record does with the answer.
//
// The outermost hold reads the value and lets it go when it ends, however it
// ends; a hold inside another reads nothing. The helper drops the value as
// soon as the block may hold another one (a write, a change message, a new
// block), and asks the block again from then on.
#pragma once

class KelvaronsHelper;

class PersistRefHold {
public:
  explicit PersistRefHold(KelvaronsHelper* helper);
  ~PersistRefHold();
  PersistRefHold(const PersistRefHold&) = delete;
  PersistRefHold& operator=(const PersistRefHold&) = delete;

private:
  KelvaronsHelper* helper_;
  bool reads_;
};
