#include "Hold.h"

#include <utility>

namespace {

using Records = std::vector<std::unique_ptr<RestoreObj>>;

struct Entry {
  MSTR name;
  Records records;
};

// Deletes records newest first, the reverse of the order they were made in.
// Deleting a record may release objects it kept alive.
void DropRecords(Records& records) {
  Records dying = std::move(records);
  records.clear();
  while (!dying.empty()) dying.pop_back();
}

} // namespace

struct Hold::Impl {
  // One record list per open hold, innermost last.
  std::vector<Records> open;
  std::vector<Entry> undo;
  std::vector<Entry> redo;
  int suspended = 0;
  bool restoring = false;
  bool restoringIsUndo = false;
  bool redoing = false;

  bool Replaying() const { return restoring || redoing; }
};

// Raises a replay flag for the length of a scope, so that an exception from a
// record does not leave the hold thinking it is still replaying.
class Hold::ReplayScope {
public:
  ReplayScope(Hold& hold, bool& flag) : hold_(hold), flag_(flag), old_(flag) {
    flag_ = true;
    hold_.Recount();
  }
  ~ReplayScope() {
    flag_ = old_;
    hold_.Recount();
  }
  ReplayScope(const ReplayScope&) = delete;
  ReplayScope& operator=(const ReplayScope&) = delete;

private:
  Hold& hold_;
  bool& flag_;
  bool old_;
};

Hold theHold;

Hold::Hold() : impl_(std::make_unique<Impl>()) {}

Hold::~Hold() {
  // Process exit: drop records without replaying them.
  ClearUndoBuffer();
  while (!impl_->open.empty()) {
    DropRecords(impl_->open.back());
    impl_->open.pop_back();
    Recount();
  }
}

void Hold::Recount() { holding_ = !impl_->open.empty() && impl_->suspended == 0 && !impl_->Replaying(); }

void Hold::Begin() {
  impl_->open.emplace_back();
  Recount();
}

void Hold::Accept(const MCHAR* name) {
  if (impl_->open.empty()) return;
  Records closed = std::move(impl_->open.back());
  impl_->open.pop_back();
  Recount();
  if (!impl_->open.empty()) {
    Records& outer = impl_->open.back();
    for (auto& rec : closed) outer.push_back(std::move(rec));
    return;
  }
  if (closed.empty()) return;
  for (auto& rec : closed) rec->EndHold();
  Entry entry{MSTR(name), std::move(closed)};
  std::vector<Entry> staleRedo = std::move(impl_->redo);
  impl_->redo.clear();
  impl_->undo.push_back(std::move(entry));
  while (!staleRedo.empty()) {
    DropRecords(staleRedo.back().records);
    staleRedo.pop_back();
  }
}

void Hold::Cancel() {
  if (impl_->open.empty()) return;
  Records closed = std::move(impl_->open.back());
  impl_->open.pop_back();
  Recount();
  {
    ReplayScope scope(*this, impl_->restoring);
    const bool oldIsUndo = impl_->restoringIsUndo;
    impl_->restoringIsUndo = false;
    for (auto it = closed.rbegin(); it != closed.rend(); ++it) (*it)->Restore(0);
    impl_->restoringIsUndo = oldIsUndo;
  }
  DropRecords(closed);
}

void Hold::Put(RestoreObj* rob) {
  if (!rob) return;
  std::unique_ptr<RestoreObj> owned(rob);
  if (!Holding()) return;
  impl_->open.back().push_back(std::move(owned));
}

int Hold::NestingLevel() const { return static_cast<int>(impl_->open.size()); }

void Hold::Suspend() {
  ++impl_->suspended;
  Recount();
}

void Hold::Resume() {
  if (impl_->suspended > 0) --impl_->suspended;
  Recount();
}

bool Hold::IsSuspended() const { return impl_->suspended > 0; }

bool Hold::Restoring() const { return impl_->restoring; }

bool Hold::Restoring(int& isUndo) const {
  isUndo = impl_->restoring && impl_->restoringIsUndo ? 1 : 0;
  return impl_->restoring;
}

bool Hold::Redoing() const { return impl_->redoing; }

bool Hold::Undo() {
  if (!impl_->open.empty() || impl_->Replaying() || impl_->undo.empty()) return false;
  Entry entry = std::move(impl_->undo.back());
  impl_->undo.pop_back();
  {
    ReplayScope scope(*this, impl_->restoring);
    impl_->restoringIsUndo = true;
    for (auto it = entry.records.rbegin(); it != entry.records.rend(); ++it) (*it)->Restore(1);
    impl_->restoringIsUndo = false;
  }
  impl_->redo.push_back(std::move(entry));
  return true;
}

bool Hold::Redo() {
  if (!impl_->open.empty() || impl_->Replaying() || impl_->redo.empty()) return false;
  Entry entry = std::move(impl_->redo.back());
  impl_->redo.pop_back();
  {
    ReplayScope scope(*this, impl_->redoing);
    for (auto& rec : entry.records) rec->Redo();
  }
  impl_->undo.push_back(std::move(entry));
  return true;
}

int Hold::UndoCount() const { return static_cast<int>(impl_->undo.size()); }

int Hold::RedoCount() const { return static_cast<int>(impl_->redo.size()); }

MSTR Hold::UndoName() const { return impl_->undo.empty() ? MSTR() : impl_->undo.back().name; }

void Hold::ClearUndoBuffer() {
  // Taken out first: deleting a record may run code that looks at the hold.
  std::vector<Entry> undo = std::move(impl_->undo);
  std::vector<Entry> redo = std::move(impl_->redo);
  impl_->undo.clear();
  impl_->redo.clear();
  // The open holds' records go too: a clear comes before work that no record
  // can take back, and a record made before it would undo only its own half.
  // The holds stay open and keep what is put after the clear.
  std::vector<Records> open;
  for (Records& records : impl_->open) open.push_back(std::move(records));
  for (Records& records : impl_->open) records.clear();
  while (!open.empty()) {
    DropRecords(open.back());
    open.pop_back();
  }
  while (!redo.empty()) {
    DropRecords(redo.back().records);
    redo.pop_back();
  }
  while (!undo.empty()) {
    DropRecords(undo.back().records);
    undo.pop_back();
  }
}
