// Reference messages: who is told, in which order, with which sender, and where
// propagation stops.
#include "RefTestObjects.h"
#include "host/io/SceneFileFixture.h"

#include <map>

namespace {

using Msgs = std::vector<RefMessage>;

// The fixture keeps two kinds of record. Each object's own received list shows what it heard, and
// the shared order list shows who heard first across objects. The links are made in the order b,
// c, d, and because dependents are told in link order, b comes before d whenever a sends.
class MessagesTest : public RefsTest {
protected:
  // a <- b <- c (c references b, b references a), and a <- d.
  void SetUp() override {
    a = Make();
    b = Make(1);
    c = Make(1);
    d = Make(1);
    b->ReplaceReference(0, a);
    c->ReplaceReference(0, b);
    d->ReplaceReference(0, a);
    // Linking has already sent REFMSG_REF_ADDED to a and b, so the lists are emptied here. The
    // tests can then expect exact sizes, or an empty list for the sender.
    for (TestObj* o : {a, b, c, d}) o->received.clear();
    order.clear();
    // a gets a recording handler too, so a sender that was told its own message would show up in
    // order and fail the comparison.
    for (TestObj* o : {a, b, c, d})
      o->onMessage = [this, o](RefMessage m, RefTargetHandle, PartID&) {
        if (m == REFMSG_CHANGE) order.push_back(o);
      };
  }
  TestObj *a, *b, *c, *d;
  // Only REFMSG_CHANGE is recorded here; other messages appear in received alone.
  std::vector<TestObj*> order;
};

TEST_F(MessagesTest, ReachesEveryDependentNearestFirstWithTheSenderItReferences) {
  a->NotifyDependents(FOREVER, PART_TM, REFMSG_CHANGE);
  // Both direct dependents of a come before c, which is two steps away. A walk that followed b
  // down to its end first would give b, c, d instead.
  EXPECT_EQ(order, (std::vector<TestObj*>{b, d, c}));
  ASSERT_EQ(b->received.size(), 1u);
  EXPECT_EQ(b->received[0].hTarget, a);
  EXPECT_EQ(b->received[0].part, PART_TM);
  ASSERT_EQ(c->received.size(), 1u);
  // c never sees a: at each step the sender is the target the receiver itself references, so a
  // handler can tell which of its own references changed.
  EXPECT_EQ(c->received[0].hTarget, b);
  EXPECT_EQ(d->received[0].hTarget, a);
  EXPECT_TRUE(a->received.empty());
}

TEST_F(MessagesTest, StopAndPropagateLimitWhereTheMessageGoes) {
  struct Case {
    const char* what;
    // Only b's answer varies. b is the one object with a dependent of its own, so it is the only
    // place where an answer can cut the path.
    RefResult bAnswers;
    BOOL propagate;
    std::vector<int> told; // indexes into {b, c, d}
  };
  const Case cases[] = {
      {"b answers stop: c is not told", REF_STOP, TRUE, {0, 2}},
      {"b does not care: c is told", REF_DONTCARE, TRUE, {0, 2, 1}},
      {"no propagation: direct dependents only", REF_SUCCEED, FALSE, {0, 2}},
  };
  // All cases run on the same four objects, so the order list and b's answer are set anew each
  // time. The told indexes follow delivery order: {0, 2, 1} reads as b, d, c.
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    order.clear();
    b->answer = cs.bAnswers;
    a->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE, 0, cs.propagate);
    std::vector<TestObj*> expected;
    for (int i : cs.told) expected.push_back(std::vector<TestObj*>{b, c, d}[static_cast<std::size_t>(i)]);
    EXPECT_EQ(order, expected);
  }
}

TEST_F(MessagesTest, PartIdChangedByAHandlerIsWhatItsDependentsGet) {
  // The part is passed by reference, and the changed value travels only down the path through b.
  // d, told after b in the same broadcast, still gets PART_TM.
  b->onMessage = [](RefMessage, RefTargetHandle, PartID& part) { part = 7; };
  a->NotifyDependents(FOREVER, PART_TM, REFMSG_CHANGE);
  EXPECT_EQ(c->received.back().part, 7u);
  EXPECT_EQ(d->received.back().part, PART_TM);
}

TEST_F(MessagesTest, GivenSenderReachesTheDirectDependents) {
  // The last argument replaces a as the sender for a's direct dependents only. One step further
  // the usual rule holds again, and c gets b.
  a->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE, 0, TRUE, d);
  EXPECT_EQ(b->received.back().hTarget, d);
  EXPECT_EQ(c->received.back().hTarget, b);
}

// x's only dependent y, told without a broadcast set up, passes the message
// on as any dependent does: to z and w with y as the sender and the part y's
// handler left, unless y stops it or turns messages off; filtered out, it
// still passes it on, and what its handler deleted is not told.
TEST_F(RefsTest, AnOnlyDependentPassesTheMessageOnAsAnyOther) {
  struct Case {
    const char* what;
    RefResult yAnswers;
    BOOL propagate;
    // Zero filters nobody out. OSM_CLASS_ID is the superclass z and w are made with and y is not,
    // so with it y's handler does not run.
    SClass_ID sclass;
    // Null where y's handler should only record. Otherwise it runs in the middle of the broadcast,
    // after y is recorded and before z and w are told.
    std::function<void(TestObj* x, TestObj* z)> yDoes;
    std::vector<int> told; // indexes into {y, z, w}
  };
  const Case cases[] = {
      {"passed on", REF_SUCCEED, TRUE, 0, nullptr, {0, 1, 2}},
      {"y answers stop", REF_STOP, TRUE, 0, nullptr, {0}},
      {"no propagation", REF_SUCCEED, FALSE, 0, nullptr, {0}},
      {"y filtered out still passes it on", REF_SUCCEED, TRUE, OSM_CLASS_ID, nullptr, {1, 2}},
      {"y deletes the sender", REF_SUCCEED, TRUE, 0, [](TestObj* x, TestObj*) { x->DeleteThis(); }, {0, 1, 2}},
      {"y deletes z", REF_SUCCEED, TRUE, 0, [](TestObj*, TestObj* z) { z->DeleteThis(); }, {0, 2}},
      {"y turns messages off", REF_SUCCEED, TRUE, 0, [](TestObj*, TestObj*) { DisableRefMsgs(); }, {0}},
  };
  // Every case builds its own objects, since some handlers delete x or z.
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    TestObj* x = Make();
    TestObj* y = Make(1);
    TestObj* z = Make(1, OSM_CLASS_ID);
    TestObj* w = Make(1, OSM_CLASS_ID);
    y->ReplaceReference(0, x);
    z->ReplaceReference(0, y);
    w->ReplaceReference(0, y);
    std::vector<TestObj*> order;
    for (TestObj* o : {y, z, w}) {
      o->received.clear();
      o->onMessage = [&order, o](RefMessage m, RefTargetHandle, PartID&) {
        if (m == REFMSG_CHANGE) order.push_back(o);
      };
    }
    y->answer = cs.yAnswers;
    // This replaces the plain recorder given to y just above. Deleting x makes y hear of that
    // deletion as well, so messages other than REFMSG_CHANGE must return early or y would be
    // recorded and would act twice.
    y->onMessage = [&, x, y, z](RefMessage m, RefTargetHandle, PartID& part) {
      if (m != REFMSG_CHANGE) return;
      order.push_back(y);
      part = 7;
      if (cs.yDoes) cs.yDoes(x, z);
    };
    // The case that turns messages off leaves them off when this call returns. The loop after it
    // switches them back on, or the cases that follow would hear nothing.
    x->NotifyDependents(FOREVER, PART_TM, REFMSG_CHANGE, cs.sclass, cs.propagate);
    while (!RefMsgsEnabled()) EnableRefMsgs();
    std::vector<TestObj*> expected;
    for (int i : cs.told) expected.push_back(std::vector<TestObj*>{y, z, w}[static_cast<std::size_t>(i)]);
    EXPECT_EQ(order, expected);
    for (TestObj* o : {z, w}) {
      // The search compares addresses only, so a deleted z is not read. It also passes over
      // objects that were not told, whose received list is empty and has no back().
      if (std::find(order.begin(), order.end(), o) == order.end()) continue; // z may be gone
      EXPECT_EQ(o->received.back().hTarget, y);
      // With the filter set, y's handler never ran to write 7, so the part is still the one x
      // sent.
      EXPECT_EQ(o->received.back().part, cs.sclass ? PART_TM : 7u);
    }
  }
}

TEST_F(RefsTest, SuperclassFilterChoosesWhoIsToldNotThePath) {
  TestObj* root = Make();
  TestObj* mid = Make(1, OSM_CLASS_ID);
  TestObj* node = Make(1, BASENODE_CLASS_ID);
  TestObj* other = Make(1, OSM_CLASS_ID);
  mid->ReplaceReference(0, root);
  node->ReplaceReference(0, mid);
  other->ReplaceReference(0, root);
  for (TestObj* o : {root, mid, node, other}) o->received.clear();

  root->NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE, BASENODE_CLASS_ID);
  EXPECT_TRUE(mid->received.empty());
  EXPECT_TRUE(other->received.empty());
  ASSERT_EQ(node->received.size(), 1u);
  // mid was filtered out and heard nothing, yet it is still the sender node sees, because the path
  // runs through it.
  EXPECT_EQ(node->received[0].hTarget, mid);

  root->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE, OSM_CLASS_ID);
  EXPECT_EQ(mid->Messages(), Msgs{REFMSG_CHANGE});
  EXPECT_EQ(other->Messages(), Msgs{REFMSG_CHANGE});
  // The second broadcast passes node by, so its list still holds just the message from the first.
  EXPECT_EQ(node->Messages(), Msgs{REFMSG_NODE_NAMECHANGE});
}

// Things in a scene, one per letter, each on a node of its own, referencing
// each other as a case says; what a change of thing "a" delivers, as
// "receiver<sender" lines.
class DeliveryTest : public SceneFileFixture {
protected:
  struct Ref {
    wchar_t maker;
    wchar_t target;
  };
  // The values index kMade, so the two must keep the same order.
  enum Made { InOrder, Reversed, Reopened };
  static constexpr const char* kMade[] = {"in order", "in reverse", "then saved and reopened"};

  // Slots follow the case's order whatever order the references are made in.
  void Build(const std::wstring& names, const std::vector<Ref>& refs, bool reversed) {
    for (wchar_t name : names) {
      int slots = 0;
      // Each thing gets one slot for each reference the case gives it: in the diamond, d appears
      // as maker twice and gets two slots, while a gets none.
      for (const Ref& ref : refs) slots += ref.maker == name;
      auto* thing = new TestThing(0, slots);
      thing->label = std::wstring(1, name);
      // The node carries the thing's letter as its name, which is how Thing finds it again, also
      // after the scene was reopened.
      MakeNode(thing->label.c_str())->ReplaceReference(INode::MTL_REF, thing);
    }
    std::vector<std::pair<Ref, int>> made;
    std::map<wchar_t, int> nextSlot;
    // Slots are numbered before the list is reversed. In the diamond, d holds b in slot 0 and c in
    // slot 1 either way; reversed, only the moment of linking changes, with slot 1 filled first.
    for (const Ref& ref : refs) made.push_back({ref, nextSlot[ref.maker]++});
    if (reversed) std::reverse(made.begin(), made.end());
    for (const auto& [ref, slot] : made) Thing(ref.maker)->ReplaceReference(slot, Thing(ref.target));
  }

  // Runs after any reopening, because handlers and answers are set on the live objects and loading
  // makes new ones.
  void Listen(const std::wstring& names, const std::wstring& stoppers) {
    for (wchar_t name : names) {
      TestThing* thing = Thing(name);
      thing->answer = stoppers.find(name) == std::wstring::npos ? REF_SUCCEED : REF_STOP;
      thing->onMessage = [this](TestThing& self, RefTargetHandle from, RefMessage message) {
        // The cast holds because things reference only other things here, so every sender a thing
        // hears from is a TestThing.
        if (message == REFMSG_CHANGE) heard.push_back(self.label + L"<" + static_cast<TestThing*>(from)->label);
      };
    }
  }

  void Clear(const std::wstring& names) {
    for (wchar_t name : names) Thing(name)->DeleteAllRefsFromMe();
    GetCOREInterface()->ResetScene();
    // Emptied last, so that nothing heard during the teardown counts for the next case.
    heard.clear();
  }

  // Looks the thing up by name on every call, since a pointer kept from before a reopening would
  // be stale. The null for a missing node is what the assertion after loading checks.
  static TestThing* Thing(wchar_t name) {
    INode* node = GetCOREInterface()->GetINodeByName(std::wstring(1, name).c_str());
    return node ? ThingOf(node) : nullptr;
  }

  std::vector<std::wstring> heard;
};

TEST_F(DeliveryTest, NearestFirstOncePerSenderWhateverOrderTheReferencesWereMadeIn) {
  using Level = std::set<std::wstring>;
  struct Case {
    const char* what;
    std::wstring names;
    std::vector<Ref> refs;
    std::wstring stoppers;
    std::vector<Level> levels; // what each distance from "a" hears, nearest first
  };
  const Case cases[] = {
      {"chain", L"abcd", {{'b', 'a'}, {'c', 'b'}, {'d', 'c'}}, L"", {{L"b<a"}, {L"c<b"}, {L"d<c"}}},
      {"diamond: d hears both sides",
       L"abcd",
       {{'b', 'a'}, {'c', 'a'}, {'d', 'b'}, {'d', 'c'}},
       L"",
       {{L"b<a", L"c<a"}, {L"d<b", L"d<c"}}},
      {"record and relay: the record hears a first, then the relay; what it stops goes no further",
       L"arRx",
       {{'r', 'a'}, {'R', 'a'}, {'R', 'r'}, {'x', 'R'}},
       L"R",
       {{L"r<a", L"R<a"}, {L"R<r"}}},
      {"a maker that references a block's owner first and then the block hears the block before the owner",
       L"aor",
       {{'o', 'a'}, {'r', 'o'}, {'r', 'a'}},
       L"r",
       {{L"o<a", L"r<a"}, {L"r<o"}}},
      {"reaction: its record hears the master a first, then the controller c relaying the holder h",
       L"ahcR",
       {{'h', 'a'}, {'c', 'h'}, {'R', 'c'}, {'R', 'a'}},
       L"R",
       {{L"h<a", L"R<a"}, {L"c<h"}, {L"R<c"}}},
  };
  for (const Case& cs : cases) {
    for (Made made : {InOrder, Reversed, Reopened}) {
      SCOPED_TRACE(testing::Message() << cs.what << "; references made " << kMade[made]);
      Build(cs.names, cs.refs, made == Reversed);
      if (made == Reopened) {
        GetCOREInterface()->SaveToFile(Path("delivery.kvs").c_str());
        GetCOREInterface()->ResetScene();
        GetCOREInterface()->LoadFromFile(Path("delivery.kvs").c_str());
        ASSERT_NE(Thing('a'), nullptr);
      }
      Listen(cs.names, cs.stoppers);
      Thing('a')->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);

      // Cuts the flat list into slices of the expected sizes. For the record and relay case the
      // sizes are 2 and 1, so r<a and R<a form the first level and R<r the second. A message at
      // the wrong distance lands in the wrong slice, and one heard twice shrinks its set.
      std::vector<Level> levels;
      auto next = heard.begin();
      for (const Level& expected : cs.levels) {
        // Limited to what is left, so too few messages give a short level and a failed comparison
        // instead of a read past the end.
        const auto size = std::min(static_cast<std::ptrdiff_t>(expected.size()), heard.end() - next);
        levels.emplace_back(next, next + size);
        next += size;
      }
      EXPECT_EQ(levels, cs.levels);
      EXPECT_EQ(next, heard.end()) << "more messages than expected";
      Clear(cs.names);
    }
  }
}

TEST_F(RefsTest, AReferenceThatWouldCloseALoopIsRefusedSoNoMessageGoesRound) {
  TestObj* a = Make(1);
  TestObj* b = Make(1);
  TestObj* c = Make(1);
  b->ReplaceReference(0, a);
  c->ReplaceReference(0, b);
  // c already leads to a through b, so this link would close the loop.
  EXPECT_EQ(a->ReplaceReference(0, c), REF_FAIL);
  for (TestObj* o : {a, b, c}) o->received.clear();

  a->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  EXPECT_TRUE(a->Messages().empty()) << "the sender is not told its own message";
  EXPECT_EQ(b->Messages(), Msgs{REFMSG_CHANGE});
  EXPECT_EQ(c->Messages(), Msgs{REFMSG_CHANGE});
}

TEST_F(RefsTest, DisabledMessagesNestAndSendNothing) {
  TestObj* t = Make();
  TestObj* m = Make(1);
  m->ReplaceReference(0, t);
  m->received.clear();
  DisableRefMsgs();
  DisableRefMsgs();
  t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  EnableRefMsgs();
  t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  // Two disables need two enables; after the first, the count is still one and the broadcast above
  // reached nobody.
  EXPECT_FALSE(RefMsgsEnabled());
  EXPECT_TRUE(m->received.empty());
  EnableRefMsgs();
  EnableRefMsgs(); // one too many: the count stays at zero
  t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  EXPECT_EQ(m->Messages(), Msgs{REFMSG_CHANGE});
  // Had the extra enable taken the count below zero, this single disable would not be enough to
  // turn messages off.
  DisableRefMsgs();
  EXPECT_FALSE(RefMsgsEnabled());
  EnableRefMsgs();
}

TEST_F(RefsTest, DependentsChangingDuringTheDispatchAreSkippedSafely) {
  TestObj* t = Make();
  TestObj* first = Make(1);
  TestObj* deleted = Make(1);
  TestObj* leaving = Make(1);
  TestObj* last = Make(1);
  TestObj* late = Make(1);
  // Link order is telling order, so first acts before any of the others has been reached.
  for (TestObj* o : {first, deleted, leaving, last}) o->ReplaceReference(0, t);
  const AnimHandle deletedHandle = H(deleted);
  first->onMessage = [&](RefMessage m, RefTargetHandle, PartID&) {
    if (m != REFMSG_CHANGE) return;
    deleted->DeleteThis();
    leaving->DeleteReference(0);
    late->ReplaceReference(0, t);
  };
  for (TestObj* o : {first, leaving, last, late}) o->received.clear();

  t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  EXPECT_FALSE(Alive(deleted, deletedHandle));
  EXPECT_EQ(first->Messages(), Msgs{REFMSG_CHANGE});
  EXPECT_TRUE(leaving->Messages().empty());
  EXPECT_EQ(last->Messages(), Msgs{REFMSG_CHANGE});
  EXPECT_TRUE(late->Messages().empty()) << "a maker that joined during the dispatch is not told";
}

TEST_F(RefsTest, SenderDeletedByAHandlerEndsTheDispatch) {
  TestObj* t = Make();
  TestObj* killer = Make(1);
  TestObj* after = Make(1);
  killer->ReplaceReference(0, t);
  after->ReplaceReference(0, t);
  killer->onMessage = [&](RefMessage m, RefTargetHandle target, PartID&) {
    // The guard matters because deleting the target sends killer a message of its own, from inside
    // this very call.
    if (m == REFMSG_CHANGE) target->DeleteThis();
  };
  const AnimHandle th = H(t);
  after->received.clear();
  t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  EXPECT_FALSE(Alive(t, th));
  // The pending change is dropped with its sender; what after hears is the deletion, which also
  // empties its slot.
  EXPECT_EQ(after->Messages(), Msgs{REFMSG_TARGET_DELETED});
  EXPECT_EQ(after->refs[0], nullptr);
}

TEST_F(RefsTest, TargetsHearOfMakersJoiningAndLeaving) {
  TestObj* t = Make();
  TestObj* m = Make(2);
  m->ReplaceReference(0, t);
  m->ReplaceReference(1, t);
  m->DeleteReference(0);
  // Targets hear once per maker, not once per slot: the second slot added nothing, and clearing
  // slot 0 sent nothing while slot 1 still held t.
  ASSERT_EQ(t->received.size(), 1u);
  EXPECT_EQ(t->received[0].message, REFMSG_REF_ADDED);
  EXPECT_EQ(t->received[0].hTarget, t);
  // Without the lock, t would be deleted along with its last reference, and its received list
  // could not be read below.
  t->SetAFlag(A_LOCK_TARGET);
  m->DeleteReference(1);
  ASSERT_EQ(t->received.size(), 2u);
  EXPECT_EQ(t->received[1].message, REFMSG_REF_DELETED);
}

// A handler that broadcasts in turn, drops a dependent that has not heard yet
// and adds one, in the middle of a broadcast over a short or a long list: the
// inner broadcast runs whole, the outer goes on where it was (the dropped one
// and what hangs from it not told, the new one not told), and the next
// broadcast starts clean.
TEST_F(RefsTest, ABroadcastInsideABroadcastLeavesTheOuterOneIntact) {
  for (std::size_t count : {3u, 40u}) {
    SCOPED_TRACE(count);
    TestObj* t = Make();
    TestObj* u = Make();
    TestObj* v = Make(1);
    TestObj* joiner = Make(1);
    v->ReplaceReference(0, u);
    std::vector<TestObj*> makers, subs;
    for (std::size_t i = 0; i < count; ++i) {
      makers.push_back(Make(1));
      makers.back()->ReplaceReference(0, t);
      subs.push_back(Make(1));
      subs.back()->ReplaceReference(0, makers.back());
    }
    std::vector<ReferenceMaker*> order;
    for (TestObj* o : {v, joiner}) o->onMessage = [&order, o](RefMessage m, RefTargetHandle, PartID&) {
      if (m == REFMSG_CHANGE) order.push_back(o);
    };
    for (std::size_t i = 0; i < count; ++i)
      for (TestObj* o : {makers[i], subs[i]}) o->onMessage = [&order, o](RefMessage m, RefTargetHandle, PartID&) {
        if (m == REFMSG_CHANGE) order.push_back(o);
      };
    // Replaces the recorder of the first maker, which is told before all others, so the dropped
    // maker is still waiting for its turn.
    makers[0]->onMessage = [&](RefMessage m, RefTargetHandle, PartID&) {
      if (m != REFMSG_CHANGE) return;
      order.push_back(makers[0]);
      u->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
      makers[count - 1]->DeleteReference(0);
      joiner->ReplaceReference(0, t);
    };

    t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    // For three makers this is makers[0], v, makers[1], subs[0], subs[1]. v comes second because
    // the inner broadcast ends before the handler returns; makers[2], subs[2] and joiner are
    // missing.
    std::vector<ReferenceMaker*> expected{makers[0], v};
    expected.insert(expected.end(), makers.begin() + 1, makers.end() - 1);
    expected.insert(expected.end(), subs.begin(), subs.end() - 1);
    EXPECT_EQ(order, expected);

    // Without its handler makers[0] no longer records itself or changes any links, but it still
    // passes the message on, so subs[0] stays in the expected list.
    makers[0]->onMessage = nullptr;
    order.clear();
    t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    expected.assign(makers.begin() + 1, makers.end() - 1);
    // joiner was linked last, so it follows the remaining makers and comes before all the subs,
    // which are a step further away.
    expected.push_back(joiner);
    expected.insert(expected.end(), subs.begin(), subs.end() - 1);
    EXPECT_EQ(order, expected);
  }
}

} // namespace
