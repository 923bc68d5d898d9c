// The undo hold: nesting, cancel, suspension, the replay flags and the undo
// and redo stacks, with records that write what happens to them in a log.
#include "undo/Hold.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Runs short begin, change and accept or cancel sequences on the shared theHold, then checks the
// resulting int and a log of callbacks. HoldTest::Set puts an IntRestore in the hold before it
// changes value_, and the hold later calls that record's Restore, Redo or EndHold, each of which
// adds a line to Log. The constructor raises alive and the destructor lowers it, so alive counts
// the records not yet deleted. Since theHold outlives a test and its records point into the
// fixture, TearDown empties the hold before the fixture goes away.
struct Log {
  std::vector<std::string> lines;
  int alive = 0;
};

// One change of an int: restore puts the old value back, redo the new one.
class IntRestore : public RestoreObj {
public:
  // The old value is read from the slot here, so a record must be made before its slot changes.
  // With 1 in the slot and a newValue of 2, Restore writes 1 and Redo writes 2.
  IntRestore(Log* log, std::string name, int* slot, int newValue)
      : log_(log), name_(std::move(name)), slot_(slot), old_(*slot), new_(newValue) {
    ++log_->alive;
  }
  ~IntRestore() override { --log_->alive; }
  void Restore(int isUndo) override {
    // Starts at a value that is neither undo nor cancel, so a Restoring() that leaves the flag
    // alone shows up as BAD-FLAG. The expected logs hold no such suffix, so a wrong replay state
    // fails the comparison of lines.
    int flag = -1;
    const bool restoring = theHold.Restoring(flag);
    log_->lines.push_back("restore " + name_ + (isUndo ? " undo" : " cancel") + (restoring ? "" : " NOT-RESTORING") +
                          (flag == isUndo ? "" : " BAD-FLAG") + (theHold.Holding() ? " HOLDING" : ""));
    *slot_ = old_;
  }
  void Redo() override {
    log_->lines.push_back(std::string("redo ") + name_ + (theHold.Redoing() ? "" : " NOT-REDOING"));
    *slot_ = new_;
  }
  void EndHold() override { log_->lines.push_back("end " + name_); }

private:
  // Neither log_ nor slot_ is owned: both point into the fixture, which must outlive the record.
  Log* log_;
  std::string name_;
  int* slot_;
  int old_;
  int new_;
};

class HoldTest : public ::testing::Test {
public:
  // Sets the value, recording the change when holding.
  void Set(const std::string& name, int value) {
    // Put comes before the assignment because the record takes its old value from value_. The
    // pointer is handed over with it: a hold that isn't recording deletes the record straight
    // away.
    theHold.Put(new IntRestore(&log, name, &value_, value));
    value_ = value;
  }
  // Cancel can still call Restore on records, which writes to log and value_, so this has to
  // happen while both exist. Only after the open holds, the suspensions and the stacks are emptied
  // must alive be zero.
  void TearDown() override {
    while (theHold.NestingLevel() > 0) theHold.Cancel();
    while (theHold.IsSuspended()) theHold.Resume();
    theHold.ClearUndoBuffer();
    EXPECT_EQ(log.alive, 0) << "the hold leaked records";
  }

protected:
  Log log;
  int value_ = 0;
};

// The value goes 0, 1, 2, 3, so the records keep 0, 1 and 2 as old values. Undo has to run c, b, a
// to end at 0; in the order of recording it would end at 2.
TEST_F(HoldTest, NestedHoldsMakeOneEntryUndoneInReverseAndRedoneInOrder) {
  theHold.Begin();
  Set("a", 1);
  theHold.Begin();
  Set("b", 2);
  theHold.Accept(L"inner");
  EXPECT_EQ(theHold.UndoCount(), 0);
  Set("c", 3);
  theHold.Accept(L"outer");
  EXPECT_EQ(theHold.UndoCount(), 1);
  EXPECT_EQ(theHold.UndoName(), MSTR(L"outer"));
  // EndHold waits for the outermost Accept: the inner one only hands b to the outer hold.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"end a", "end b", "end c"}));
  log.lines.clear();

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(value_, 0);
  EXPECT_FALSE(theHold.Restoring());
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(value_, 3);
  EXPECT_FALSE(theHold.Redoing());
  EXPECT_EQ(log.lines, (std::vector<std::string>{"restore c undo", "restore b undo", "restore a undo", "redo a",
                                                 "redo b", "redo c"}));
}

TEST_F(HoldTest, CancelRestoresOnlyTheInnermostHold) {
  theHold.Begin();
  Set("a", 1);
  theHold.Begin();
  Set("b", 2);
  Set("c", 3);
  theHold.Cancel();
  // Record c puts back 2, then b puts back 1. Record a stays with the outer hold, which is the one
  // record still alive.
  EXPECT_EQ(value_, 1);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"restore c cancel", "restore b cancel"}));
  EXPECT_EQ(log.alive, 1);
  EXPECT_TRUE(theHold.Holding());
  theHold.Accept(L"outer");
  EXPECT_EQ(theHold.UndoCount(), 1);
}

TEST_F(HoldTest, RecordsAreDroppedAtOnceWhenNotHolding) {
  Set("loose", 1);
  EXPECT_EQ(log.alive, 0);
  theHold.Begin();
  theHold.Suspend();
  theHold.Suspend();
  theHold.Resume();
  EXPECT_FALSE(theHold.Holding());
  // Two Suspends and one Resume leave one suspension, so this record is deleted although a hold is
  // open.
  Set("suspended", 2);
  EXPECT_EQ(log.alive, 0);
  theHold.Resume();
  theHold.Resume(); // one too many: ignored
  EXPECT_TRUE(theHold.Holding());
  Set("kept", 3);
  EXPECT_EQ(log.alive, 1);
  theHold.Accept(L"op");
}

TEST_F(HoldTest, EmptyHoldMakesNoEntryAndKeepsRedo) {
  theHold.Begin();
  Set("a", 1);
  theHold.Accept(L"a");
  ASSERT_TRUE(theHold.Undo());
  theHold.Begin();
  theHold.Accept(L"empty");
  // The undo moved the entry to the redo stack. An accepted hold without records adds no entry, so
  // it has no reason to drop what can be redone.
  EXPECT_EQ(theHold.UndoCount(), 0);
  EXPECT_EQ(theHold.RedoCount(), 1);
}

TEST_F(HoldTest, NewEntryDropsTheRedoStack) {
  theHold.Begin();
  Set("a", 1);
  theHold.Accept(L"a");
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(theHold.RedoCount(), 1);
  theHold.Begin();
  Set("b", 2);
  theHold.Accept(L"b");
  EXPECT_EQ(theHold.RedoCount(), 0);
  // Only b's record is left: dropping the redo entry also deletes a's.
  EXPECT_EQ(log.alive, 1);
  EXPECT_FALSE(theHold.Redo());
}

TEST_F(HoldTest, UndoAndRedoRefuseWhileAHoldIsOpenOrNothingIsThere) {
  EXPECT_FALSE(theHold.Undo());
  EXPECT_FALSE(theHold.Redo());
  theHold.Begin();
  Set("a", 1);
  theHold.Accept(L"a");
  theHold.Begin();
  // An entry is there, but the open hold blocks it. Once that hold is cancelled the same call
  // succeeds.
  EXPECT_FALSE(theHold.Undo());
  theHold.Cancel();
  EXPECT_TRUE(theHold.Undo());
  EXPECT_EQ(theHold.UndoName(), MSTR());
}

TEST_F(HoldTest, RecordsMadeDuringReplayAreNotKept) {
  // A restore that itself changes something must not add to the hold.
  class Nested : public RestoreObj {
  public:
    explicit Nested(HoldTest* t) : t_(t) {}
    void Restore(int) override { t_->Set("during-restore", 9); }
    void Redo() override { t_->Set("during-redo", 8); }

  private:
    HoldTest* t_;
  };
  theHold.Begin();
  theHold.Begin();
  // Cancelling the inner hold calls Restore, which calls Set and so Put while the outer hold is
  // open. Were that record kept, the outer Accept would make an entry and UndoCount would be 1.
  theHold.Put(new Nested(this));
  theHold.Cancel(); // the outer hold is still open while this runs
  theHold.Accept(L"outer");
  EXPECT_EQ(theHold.UndoCount(), 0);
  EXPECT_EQ(log.alive, 0);
}

TEST_F(HoldTest, HoldingFollowsAReplayThatThrows) {
  // Holding() is kept as the hold changes: a replay cut short by an exception
  // must still leave the outer hold recording.
  class Throwing : public RestoreObj {
  public:
    void Restore(int) override { throw std::runtime_error("restore failed"); }
    void Redo() override {}
  };
  theHold.Begin();
  theHold.Begin();
  theHold.Put(new Throwing);
  EXPECT_THROW(theHold.Cancel(), std::runtime_error);
  EXPECT_FALSE(theHold.Restoring());
  EXPECT_TRUE(theHold.Holding());
  Set("after", 1);
  EXPECT_EQ(log.alive, 1);
  theHold.Accept(L"outer");
}

TEST_F(HoldTest, ClearUndoBufferDeletesEveryRecord) {
  for (int i = 0; i < 3; ++i) {
    theHold.Begin();
    Set("x", i);
    theHold.Accept(L"x");
  }
  ASSERT_TRUE(theHold.Undo());
  theHold.Begin();
  theHold.Begin();
  Set("before", 7);
  theHold.Accept(L"inner");
  // At this point two undo entries, one redo entry and the open outer hold have a record each; all
  // four must go.
  theHold.ClearUndoBuffer();
  EXPECT_EQ(theHold.UndoCount(), 0);
  EXPECT_EQ(theHold.RedoCount(), 0);
  EXPECT_EQ(log.alive, 0) << "an open hold's record from before the clear would undo half an operation";
  Set("after", 8);
  theHold.Accept(L"open");
  ASSERT_EQ(theHold.UndoCount(), 1) << "the hold stays open for what follows the clear";
  ASSERT_TRUE(theHold.Undo());
  // The record made after the clear took 7 as its old value, so undoing it stops there.
  EXPECT_EQ(value_, 7) << "the undo stops at the clear";
}

} // namespace
