// Registration and broadcast of host notifications, including handlers that
// change the registrations while a broadcast runs.
#include "notify/Notify.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Test codes far from the host's own, so nothing else in the process listens.
constexpr int kCode = 0x7A01;
constexpr int kOther = 0x7A02;

struct Journal {
  std::vector<std::string> calls;
  std::vector<void*> callParams;
};

struct Handler {
  std::string name;
  Journal* journal;
};

void Record(void* param, NotifyInfo* info) {
  auto* h = static_cast<Handler*>(param);
  h->journal->calls.push_back(h->name + ":" + std::to_string(info->intcode));
  h->journal->callParams.push_back(info->callParam);
}

class NotifyTest : public ::testing::Test {
protected:
  void TearDown() override {
    for (auto& [proc, param, code] : toRemove) UnRegisterNotification(proc, param, code);
  }
  void Register(NOTIFYPROC proc, void* param, int code) {
    ASSERT_TRUE(RegisterNotification(proc, param, code));
    toRemove.push_back({proc, param, code});
  }
  struct Reg {
    NOTIFYPROC proc;
    void* param;
    int code;
  };
  std::vector<Reg> toRemove;
  Journal journal;
};

TEST_F(NotifyTest, HandlersOfACodeRunInRegistrationOrderWithTheirParameterAndTheCallParameter) {
  Handler a{"a", &journal}, b{"b", &journal}, other{"other", &journal};
  Register(Record, &a, kCode);
  Register(Record, &b, kCode);
  Register(Record, &other, kOther);
  int fileType = 0;

  BroadcastNotification(kCode, &fileType);
  BroadcastNotification(kCode);

  EXPECT_EQ(journal.calls, (std::vector<std::string>{"a:" + std::to_string(kCode), "b:" + std::to_string(kCode),
                                                     "a:" + std::to_string(kCode), "b:" + std::to_string(kCode)}));
  EXPECT_EQ(journal.callParams, (std::vector<void*>{&fileType, &fileType, nullptr, nullptr}));
}

TEST_F(NotifyTest, DuplicateRegistrationIsRefusedAndUnregisterRemovesOnlyTheMatchingTriple) {
  Handler a{"a", &journal}, b{"b", &journal};
  Register(Record, &a, kCode);
  Register(Record, &b, kCode);
  EXPECT_FALSE(RegisterNotification(Record, &a, kCode));

  EXPECT_FALSE(UnRegisterNotification(Record, &a, kOther));
  EXPECT_TRUE(UnRegisterNotification(Record, &a, kCode));
  EXPECT_FALSE(UnRegisterNotification(Record, &a, kCode));
  BroadcastNotification(kCode);

  EXPECT_EQ(journal.calls, (std::vector<std::string>{"b:" + std::to_string(kCode)}));
}

// A handler that, when called, unregisters one handler and registers another.
struct Mutator {
  Journal* journal;
  Handler* victim;
  Handler* newcomer;
};

void Mutate(void* param, NotifyInfo*) {
  auto* m = static_cast<Mutator*>(param);
  m->journal->calls.push_back("mutator");
  UnRegisterNotification(Record, m->victim, kCode);
  RegisterNotification(Record, m->newcomer, kCode);
}

TEST_F(NotifyTest, ChangesDuringABroadcastTakeEffectFromTheNextBroadcast) {
  Handler victim{"victim", &journal}, newcomer{"newcomer", &journal};
  Mutator m{&journal, &victim, &newcomer};
  Register(Mutate, &m, kCode);
  Register(Record, &victim, kCode);
  toRemove.push_back({Record, &newcomer, kCode});

  BroadcastNotification(kCode);
  ASSERT_EQ(journal.calls, (std::vector<std::string>{"mutator"}));

  journal.calls.clear();
  BroadcastNotification(kCode);
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"mutator", "newcomer:" + std::to_string(kCode)}));
}

void UnregisterSelfThenBroadcastOther(void* param, NotifyInfo*) {
  auto* journal = static_cast<Journal*>(param);
  journal->calls.push_back("once");
  UnRegisterNotification(UnregisterSelfThenBroadcastOther, param, kCode);
  BroadcastNotification(kOther);
  BroadcastNotification(kCode); // nested broadcast of the same code finds nobody
}

TEST_F(NotifyTest, AHandlerMayUnregisterItselfAndBroadcastFromInsideAHandler) {
  Handler nested{"nested", &journal};
  Register(UnregisterSelfThenBroadcastOther, &journal, kCode);
  Register(Record, &nested, kOther);

  BroadcastNotification(kCode);
  BroadcastNotification(kCode);

  EXPECT_EQ(journal.calls, (std::vector<std::string>{"once", "nested:" + std::to_string(kOther)}));
}

// A handler that takes another off and puts it back while the broadcast runs.
struct Reregister {
  Journal* journal;
  Handler* other;
};

void TakeOffAndPutBack(void* param, NotifyInfo*) {
  auto* r = static_cast<Reregister*>(param);
  r->journal->calls.push_back("reregister");
  UnRegisterNotification(Record, r->other, kCode);
  RegisterNotification(Record, r->other, kCode);
}

// The broadcast walks the registrations in place: the entry taken off must
// be skipped, the one put back must wait for the next broadcast, and the
// pair must leave one registration behind, now last.
TEST_F(NotifyTest, AHandlerTakenOffAndPutBackDuringABroadcastRunsOnceFromTheNextOnLast) {
  Handler other{"other", &journal}, last{"last", &journal};
  Reregister r{&journal, &other};
  Register(TakeOffAndPutBack, &r, kCode);
  Register(Record, &other, kCode);
  Register(Record, &last, kCode);

  BroadcastNotification(kCode);
  ASSERT_EQ(journal.calls, (std::vector<std::string>{"reregister", "last:" + std::to_string(kCode)}));
  EXPECT_FALSE(RegisterNotification(Record, &other, kCode));

  journal.calls.clear();
  UnRegisterNotification(TakeOffAndPutBack, &r, kCode);
  BroadcastNotification(kCode);
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"last:" + std::to_string(kCode), "other:" + std::to_string(kCode)}));
}

// Small codes (the host's own range) and any other int are both codes of
// their own; a code first registered while another code's broadcast runs
// leaves that broadcast reading the same handlers.
struct FirstOfCode {
  Handler* handler;
  int code;
};

void RegisterAnotherCode(void* param, NotifyInfo* info) {
  auto* f = static_cast<FirstOfCode*>(param);
  f->handler->journal->calls.push_back("register:" + std::to_string(info->intcode));
  RegisterNotification(Record, f->handler, f->code);
}

TEST_F(NotifyTest, EveryIntIsACodeOfItsOwnAndANewCodeDuringABroadcastMovesNoHandler) {
  const std::vector<int> codes{0x1FE, 0x1FF, 0x200, -3, 0x7FFFFFFF};
  std::vector<Handler> handlers;
  for (int code : codes) handlers.push_back({"h" + std::to_string(code), &journal});
  for (std::size_t i = 0; i < codes.size(); ++i) Register(Record, &handlers[i], codes[i]);
  for (int code : codes) BroadcastNotification(code);
  std::vector<std::string> expected;
  for (int code : codes) expected.push_back("h" + std::to_string(code) + ":" + std::to_string(code));
  ASSERT_EQ(journal.calls, expected);

  // 0x1FD has no list yet: registering it makes one during the broadcast.
  Handler late{"late", &journal}, after{"after", &journal};
  FirstOfCode f{&late, 0x1FD};
  Register(RegisterAnotherCode, &f, 0x1FE);
  Register(Record, &after, 0x1FE);
  toRemove.push_back({Record, &late, 0x1FD});
  journal.calls.clear();
  BroadcastNotification(0x1FE);
  BroadcastNotification(0x1FD);
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"h510:510", "register:510", "after:510", "late:509"}));

  journal.calls.clear();
  ASSERT_TRUE(UnRegisterNotification(Record, &handlers[1], 0x1FF));
  EXPECT_FALSE(UnRegisterNotification(Record, &handlers[1], 0x1FF));
  EXPECT_FALSE(UnRegisterNotification(Record, &handlers[2], 0x1FF));
  BroadcastNotification(0x1FF);
  BroadcastNotification(0x200);
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"h512:512"}));
}

} // namespace
