// The operation state, the stamp and the hold-restore question as records see
// them while operations nest and while the host undoes and redoes.
#include "util/OperationState.h"

#include "undo/Hold.h"
#include "undo/RestoreObj.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(OperationState, StrippingOperationsAreExactlyUnloadPreSaveSavedAndDuplicate) {
  const OperationState previous = GetOperationState();
  for (int code = Idle; code <= PrefixRename; ++code) {
    SetOperationState(static_cast<OperationState>(code));
    const bool stripping = code == 2 || code == 5 || code == 7 || code == 8;
    EXPECT_EQ(IsStrippingOperation(), stripping ? TRUE : FALSE) << "code " << code;
  }
  SetOperationState(previous);
}

// An operation that restores: reads the state at its start, writes it back on
// its normal end, the way every restoring operation of the plug-in does.
template <typename Body>
void RunOperation(OperationState state, Body body) {
  const OperationState found = GetOperationState();
  SetOperationState(state);
  body();
  SetOperationState(found);
}

TEST(OperationState, NestedOperationsSeeTheInnermostStateAndRestoreTheirOwn) {
  SetOperationState(Idle);
  std::vector<OperationState> seen;
  RunOperation(PreProcess, [&] {
    seen.push_back(GetOperationState());
    NextOperationStamp();
  });
  RunOperation(Dismissing, [&] {
    RunOperation(Loading, [&] { seen.push_back(GetOperationState()); });
    seen.push_back(GetOperationState());
  });
  seen.push_back(GetOperationState());
  EXPECT_EQ(seen, (std::vector<OperationState>{PreProcess, Loading, Dismissing, Idle}));
}

TEST(OperationState, StampOnlyGrowsByOnePerBatch) {
  const int before = GetOperationStamp();
  NextOperationStamp();
  EXPECT_EQ(GetOperationStamp(), before + 1);
  NextOperationStamp();
  EXPECT_EQ(GetOperationStamp(), before + 2);
}

// Records what IsHoldRestoring answered whenever the hold replayed it.
class ProbeRestore : public RestoreObj {
public:
  explicit ProbeRestore(std::vector<BOOL>& seen) : seen_(seen) {}
  void Restore(int) override { seen_.push_back(IsHoldRestoring()); }
  void Redo() override { seen_.push_back(IsHoldRestoring()); }

private:
  std::vector<BOOL>& seen_;
};

TEST(OperationState, HoldRestoringIsTrueOnlyWhileTheHoldUndoesCancelsOrRedoes) {
  theHold.ClearUndoBuffer();
  std::vector<BOOL> seen;
  EXPECT_FALSE(IsHoldRestoring());

  theHold.Begin();
  theHold.Put(new ProbeRestore(seen));
  EXPECT_FALSE(IsHoldRestoring());
  theHold.Accept(L"probe");
  ASSERT_TRUE(theHold.Undo());
  ASSERT_TRUE(theHold.Redo());

  theHold.Begin();
  theHold.Put(new ProbeRestore(seen));
  theHold.Cancel();

  EXPECT_EQ(seen, (std::vector<BOOL>{TRUE, TRUE, TRUE}));
  EXPECT_FALSE(IsHoldRestoring());
  theHold.ClearUndoBuffer();
}

} // namespace
