// Modifier stacks through the API: derived objects over a node's object, the
// order of a stack (index 0 the top), what the node's dependents are told,
// undo and redo of whole stacks, the modify-panel commands with their
// notifications, world-space stacks, and stacks kept in a scene file.
#include "ChunkRoundTrip.h"
#include "ObjectSceneFixture.h"
#include "host/support/TestAnimatables.h"
#include "notify/Notify.h"
#include "objects/BendModifier.h"
#include "objects/BoxObject.h"
#include "objects/DerivedObject.h"
#include "objects/SkinModifier.h"
#include "objects/TaperModifier.h"
#include "io/ChunkWriter.h"

#include <cstring>
#include <initializer_list>

namespace {

using ModifierStackTest = ObjectSceneTest;

// Lists the names top first, so one comparison checks both the count and the order. No slot may be
// empty, since each modifier is read without a null check.
std::vector<MSTR> Names(IDerivedObject* dobj) {
  std::vector<MSTR> names;
  for (int i = 0; i < dobj->NumModifiers(); ++i) names.push_back(dobj->GetModifier(i)->GetName());
  return names;
}

// Gives null while the node still holds a plain object, that is, before its first modifier.
IDerivedObject* StackOf(INode* node) { return dynamic_cast<IDerivedObject*>(node->GetObjectRef()); }

TEST_F(ModifierStackTest, AddedModifiersStackFromTheTopAndTellTheNodesDependents) {
  auto* box = new BoxObject();
  INode* node = MakeNode(L"Crate", box);
  // The derived object takes the box as its input and then takes the box's place in the node, so
  // changes in the stack reach the node's dependents.
  IDerivedObject* dobj = CreateDerivedObject(box);
  node->SetObjectRef(dobj);
  Watcher watcher(node);

  auto* bend = new BendModifier();
  auto* taper = new TaperModifier();
  // Without an index a modifier goes in at 0, so the taper added next pushes the bend down to 1.
  dobj->AddModifier(bend);
  dobj->AddModifier(taper);        // on top of the bend
  dobj->AddModifier(new BendModifier(), nullptr, 99); // below everything
  EXPECT_EQ(Names(dobj), (std::vector<MSTR>{L"Taper", L"Bend", L"Bend"}));
  // Two modifiers are named "Bend", so the pointer is needed to tell that the first one added sits
  // in the middle.
  EXPECT_EQ(dobj->GetModifier(1), bend);
  EXPECT_EQ(dobj->GetObjRef(), box);
  EXPECT_EQ(dobj->GetInterface(I_DERIVEDOBJECT), dobj);
  EXPECT_EQ(dobj->SuperClassID(), GEN_DERIVOB_CLASS_ID);
  EXPECT_EQ(node->GetObjectRef()->FindBaseObject(), box);

  // References: 0 the object, then the modifiers top down; sub-animatables
  // the modifiers, then the object.
  EXPECT_EQ(dobj->NumRefs(), 4);
  // The object takes reference 0, so modifier i is reference i + 1: the bend at index 1 is
  // reference 2. As a sub-animatable it keeps its own index, and SubNumToRefNum(1) gives 2.
  EXPECT_EQ(dobj->GetReference(0), box);
  EXPECT_EQ(dobj->GetReference(2), bend);
  EXPECT_EQ(dobj->NumSubs(), 4);
  EXPECT_EQ(dobj->SubAnim(0), taper);
  EXPECT_EQ(dobj->SubAnim(3), box);
  EXPECT_EQ(dobj->SubAnimName(3), MSTR(L"Object"));
  EXPECT_EQ(dobj->SubNumToRefNum(1), 2);
  EXPECT_TRUE(dobj->CanDeleteSubAnim(1));
  EXPECT_FALSE(dobj->CanDeleteSubAnim(3)) << "the object is no modifier";

  // A default ModContext: identity transform, empty box, no local data.
  ModContext* mc = dobj->GetModContext(0);
  ASSERT_NE(mc, nullptr);
  ASSERT_NE(mc->tm, nullptr);
  EXPECT_TRUE(mc->tm->IsIdentity());
  ASSERT_NE(mc->box, nullptr);
  EXPECT_TRUE(mc->box->IsEmpty());
  EXPECT_EQ(mc->localData, nullptr);

  // Each change: modifier added, then structure changed, through the node.
  const std::vector<RefMessage> perChange = {REFMSG_MODIFIER_ADDED, REFMSG_SUBANIM_STRUCTURE_CHANGED};
  watcher.messages.clear();
  dobj->DeleteModifier(2);
  // Taking a modifier out sends the same pair as putting one in, so REFMSG_MODIFIER_ADDED alone
  // does not tell a dependent which of the two happened.
  EXPECT_EQ(watcher.messages, perChange);
  EXPECT_EQ(dobj->NumModifiers(), 2);

  // Out-of-range indexes change nothing.
  watcher.messages.clear();
  // Two modifiers are left, so 2 is the first index past the end.
  dobj->DeleteModifier(2);
  dobj->DeleteModifier(-1);
  EXPECT_EQ(dobj->GetModifier(2), nullptr);
  EXPECT_EQ(dobj->GetModContext(-1), nullptr);
  EXPECT_TRUE(watcher.messages.empty());

  // A modifier slot is asked by class: a modifier with interfaces of its own
  // takes the slot, anything else leaves it empty.
  auto* skin = new SkinModifier();
  // Reference 1 is the top modifier, so this swaps the taper for the skin.
  ASSERT_EQ(dobj->ReplaceReference(1, skin), REF_SUCCEED);
  EXPECT_EQ(dobj->GetModifier(0), skin);
  EXPECT_EQ(dobj->GetInterface(I_MODIFIER), nullptr) << "a derived object is no modifier";
  dobj->SetReference(1, box);
  EXPECT_EQ(dobj->GetModifier(0), nullptr);
  dobj->SetReference(1, skin);
  EXPECT_EQ(dobj->GetModifier(0), skin);

  // The top taken out: the one below moves up with its ModContext.
  ModContext* belowMc = dobj->GetModContext(1);
  dobj->DeleteModifier(0);
  EXPECT_EQ(Names(dobj), (std::vector<MSTR>{L"Bend"}));
  EXPECT_EQ(dobj->GetModifier(0), bend);
  EXPECT_EQ(dobj->GetModContext(0), belowMc);
  EXPECT_EQ(dobj->GetReference(1), bend);
  dobj->DeleteModifier(0);
  EXPECT_EQ(dobj->NumModifiers(), 0);
  EXPECT_EQ(dobj->GetModifier(0), nullptr);
}

// A stack edit is undone by putting back the same modifiers and contexts, not equal copies, so the
// checks compare pointers throughout.
TEST_F(ModifierStackTest, UndoAndRedoPutWholeStacksBackWithTheirModContexts) {
  auto* box = new BoxObject();
  INode* node = MakeNode(L"Crate", box);
  IDerivedObject* dobj = CreateDerivedObject(box);
  node->SetObjectRef(dobj);
  auto* bend = new BendModifier();
  auto* localData = new TestLocalModData(7);
  // The matrix, box and local data are made on the heap and handed over to the context, which in
  // turn goes to the stack with the modifier.
  auto* mc = new ModContext(new Matrix3(), new Box3(Point3(0.0f, 0.0f, 0.0f), Point3(1.0f, 1.0f, 1.0f)), localData);
  dobj->AddModifier(bend, mc);

  // An addition and a deletion share one hold, so one undo must reverse both. The taper goes in at
  // the top first, which is why the bend is then deleted at index 1.
  theHold.Begin();
  auto* taper = new TaperModifier();
  dobj->AddModifier(taper);
  dobj->DeleteModifier(1); // the bend
  theHold.Accept(L"Edit stack");
  EXPECT_EQ(Names(dobj), (std::vector<MSTR>{L"Taper"}));
  // The undo record keeps the deleted bend.
  const AnimHandle bendHandle = H(bend);
  EXPECT_TRUE(Alive(bendHandle));

  ASSERT_TRUE(theHold.Undo());
  ASSERT_EQ(dobj->NumModifiers(), 1);
  EXPECT_EQ(dobj->GetModifier(0), bend);
  EXPECT_EQ(dobj->GetModContext(0), mc) << "the same ModContext, local data and all";
  EXPECT_EQ(mc->localData, localData);

  // While the edit was undone, the taper was in no stack. The undo record must have kept it for
  // this.
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Names(dobj), (std::vector<MSTR>{L"Taper"}));
  EXPECT_EQ(dobj->GetModifier(0), taper);

  // Once the buffer lets go, the bend nothing holds any more is freed.
  theHold.ClearUndoBuffer();
  EXPECT_FALSE(Alive(bendHandle));
  EXPECT_EQ(dobj->GetModifier(0), taper);
}

TEST_F(ModifierStackTest, ReplacingAModifierKeepsItsModContext) {
  IDerivedObject* dobj = CreateDerivedObject(new BoxObject());
  INode* node = MakeNode(L"Crate", dobj);
  auto* bend = new BendModifier();
  dobj->AddModifier(bend);
  ModContext* mc = dobj->GetModContext(0);

  theHold.Begin();
  auto* taper = new TaperModifier();
  // The context belongs to the slot and not to the modifier, so a replacement takes over the
  // placement of the one before it.
  dobj->SetModifier(0, taper);
  theHold.Accept(L"Replace");
  EXPECT_EQ(dobj->GetModifier(0), taper);
  EXPECT_EQ(dobj->GetModContext(0), mc);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(dobj->GetModifier(0), bend);
  // Replacing a modifier works inside the derived object and leaves the node's object reference
  // alone.
  EXPECT_EQ(StackOf(node), dobj);
}

// The modifier is watched without a stack or a node, so the messages counted are its own.
TEST_F(ModifierStackTest, ModifierSwitchesAndNamesAreUndoableAndTold) {
  auto* bend = new BendModifier();
  Watcher watcher(bend);
  EXPECT_EQ(bend->GetName(), MSTR(L"Bend"));
  EXPECT_TRUE(bend->IsEnabled() && bend->IsEnabledInViews() && bend->IsEnabledInRender());
  EXPECT_EQ(bend->SuperClassID(), OSM_CLASS_ID);

  theHold.Begin();
  bend->SetName(L"Big bend");
  bend->DisableMod();
  bend->DisableModInRender();
  theHold.Accept(L"Toggle");
  EXPECT_EQ(bend->GetName(), MSTR(L"Big bend"));
  EXPECT_FALSE(bend->IsEnabled());
  // The three switches are separate: with the modifier off as a whole, the one for views still
  // reads as on.
  EXPECT_TRUE(bend->IsEnabledInViews());
  EXPECT_FALSE(bend->IsEnabledInRender());
  // A rename has a message of its own, while each switch sends a plain change, in the order of the
  // calls.
  EXPECT_EQ(watcher.messages, (std::vector<RefMessage>{REFMSG_NODE_NAMECHANGE, REFMSG_CHANGE, REFMSG_CHANGE}));

  watcher.messages.clear();
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(watcher.messages, (std::vector<RefMessage>{REFMSG_CHANGE, REFMSG_CHANGE, REFMSG_NODE_NAMECHANGE}))
      << "undo tells again, the last change first";
  EXPECT_EQ(bend->GetName(), MSTR(L"Bend"));
  EXPECT_TRUE(bend->IsEnabled());
  EXPECT_TRUE(bend->IsEnabledInRender());
  bend->SetName(L"");
  EXPECT_EQ(bend->GetName(), MSTR(L"Bend")) << "an empty name goes back to the class name";
}

// Records the modifier notifications with the node and modifier they carry.
struct ModNote {
  int code;
  INode* node;
  // Kept as a handle because a deleted modifier may be gone by the time the notes are read.
  AnimHandle mod;
};
// Shared by the callback and the test, since the callback is registered with a null user pointer.
// The test empties it before use.
std::vector<ModNote> modNotes;
void RecordModNote(void*, NotifyInfo* info) {
  auto* p = static_cast<NotifyModAddDelParam*>(info->callParam);
  // The handle is taken during the notification, so the modifier must still be alive then, even in
  // the one sent after a deletion.
  modNotes.push_back({info->intcode, p->node, Animatable::GetHandleByAnim(p->mod)});
}

// The stack grows from a bare box to a world-space level over an object-space level, and is then
// cut down again, with the notifications counted over the whole run.
TEST_F(ModifierStackTest, ModifyPanelCommandsBuildStacksAndAnnounceThemselves) {
  constexpr int codes[] = {NOTIFY_PRE_MODIFIER_ADDED, NOTIFY_POST_MODIFIER_ADDED, NOTIFY_PRE_MODIFIER_DELETED,
                           NOTIFY_POST_MODIFIER_DELETED};
  for (int code : codes) RegisterNotification(&RecordModNote, nullptr, code);
  modNotes.clear();

  auto* box = new BoxObject();
  INode* node = MakeNode(L"Crate", box);
  auto* bend = new BendModifier();
  ASSERT_TRUE(ip->AddModifier(*node, *bend));
  IDerivedObject* dobj = StackOf(node);
  ASSERT_NE(dobj, nullptr) << "the first modifier brings a derived object over the box";
  EXPECT_FALSE(dobj->IsWorldSpace());
  EXPECT_EQ(dobj->GetObjRef(), box);
  ASSERT_TRUE(ip->AddModifier(*node, *new TaperModifier(), 1)); // below the bend
  EXPECT_EQ(Names(dobj), (std::vector<MSTR>{L"Bend", L"Taper"}));

  // A world-space modifier goes on top of the whole pipeline.
  TestModifier* warp = new TestModifier();
  // The superclass alone decides which level a modifier goes to, so a test modifier passes for a
  // world-space one.
  warp->SetSuperClass(WSM_CLASS_ID);
  ASSERT_TRUE(ip->AddModifier(*node, *warp));
  IDerivedObject* ws = node->GetWSMDerivedObject();
  ASSERT_NE(ws, nullptr);
  EXPECT_TRUE(ws->IsWorldSpace());
  // The chain is now node, world-space level, object-space level, box. GetObjOrWSMRef gives its
  // outer end, while GetObjectRef skips the world-space level.
  EXPECT_EQ(node->GetObjOrWSMRef(), ws);
  EXPECT_EQ(node->GetObjectRef(), dobj) << "the object-space pipeline stays below";
  EXPECT_EQ(ws->GetObjRef(), dobj);
  EXPECT_EQ(ws->GetModifier(0), warp);
  EXPECT_EQ(node->SubAnim(1), ws);
  EXPECT_EQ(node->SubAnim(3), dobj);

  // Other superclasses are refused.
  TestModifier notAModifier;
  notAModifier.SetSuperClass(HELPER_CLASS_ID);
  EXPECT_FALSE(ip->AddModifier(*node, notAModifier));

  const AnimHandle bendHandle = H(bend);
  ASSERT_TRUE(ip->DeleteModifier(*node, *bend));
  EXPECT_FALSE(Alive(bendHandle)) << "nothing else held the bend";
  // A modifier that is not in the node's stacks is reported with false.
  EXPECT_FALSE(ip->DeleteModifier(*node, notAModifier));
  EXPECT_EQ(Names(dobj), (std::vector<MSTR>{L"Taper"}));

  for (int code : codes) UnRegisterNotification(&RecordModNote, nullptr, code);
  // Three additions and one deletion, each announced before and after, make 8. The refused calls
  // add nothing, or the count would be higher.
  ASSERT_EQ(modNotes.size(), 8u);
  EXPECT_EQ(modNotes[0].code, NOTIFY_PRE_MODIFIER_ADDED);
  EXPECT_EQ(modNotes[0].node, node);
  EXPECT_EQ(modNotes[1].code, NOTIFY_POST_MODIFIER_ADDED);
  // The additions fill entries 0 to 5, so the deletion's pair is at 6 and 7.
  EXPECT_EQ(modNotes[6].code, NOTIFY_PRE_MODIFIER_DELETED);
  EXPECT_EQ(modNotes[7].code, NOTIFY_POST_MODIFIER_DELETED);
  EXPECT_EQ(modNotes[7].mod, bendHandle) << "the deleted modifier lives until the post notification is over";
}

TEST_F(ModifierStackTest, LocalDataIsKeptByItsModifierInSceneFiles) {
  INode* node = MakeNode(L"Crate", new BoxObject());
  auto* mod = new TestModifier();
  ASSERT_TRUE(ip->AddModifier(*node, *mod));
  // The context owns its local data, but only the modifier knows its type, so writing and reading
  // it goes through the modifier.
  StackOf(node)->GetModContext(0)->localData = new TestLocalModData(42);
  ASSERT_TRUE(ip->AddModifier(*node, *new BendModifier()));

  SaveAndReload();
  IDerivedObject* dobj = StackOf(ip->GetINodeByName(L"Crate"));
  ASSERT_NE(dobj, nullptr);
  ASSERT_EQ(dobj->NumModifiers(), 2);
  // The bend was added last and lies on top, so the modifier with the local data is at index 1.
  EXPECT_EQ(dobj->GetModifier(1)->ClassID(), TEST_MODIFIER_CLASS_ID);
  auto* data = dynamic_cast<TestLocalModData*>(dobj->GetModContext(1)->localData);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->value, 42);
  // The bend's context had no local data and must not pick up that of its neighbour.
  EXPECT_EQ(dobj->GetModContext(0)->localData, nullptr);
}

TEST_F(ModifierStackTest, StacksSurviveASceneFile) {
  INode* node = MakeNode(L"Crate", new BoxObject(Point3(1.0f, 2.0f, 3.0f)));
  auto* bend = new BendModifier();
  ASSERT_TRUE(ip->AddModifier(*node, *bend));
  auto* taper = new TaperModifier();
  ASSERT_TRUE(ip->AddModifier(*node, *taper));
  bend->GetParamBlock(0)->SetValue(BendModifier::kAngle, 0, 30.0f);
  bend->SetName(L"Soft bend");
  bend->DisableModInViews();
  // A modifier never renamed saves its switches alone.
  taper->DisableModInRender();
  // The taper lies on top, so index 1 is the bend, and its context alone gets a placement that
  // differs from the default.
  StackOf(node)->GetModContext(1)->tm->SetTrans(Point3(5.0f, 6.0f, 7.0f));
  *StackOf(node)->GetModContext(1)->box = Box3(Point3(-1.0f, -2.0f, -3.0f), Point3(1.0f, 2.0f, 3.0f));

  SaveAndReload();
  INode* loaded = ip->GetINodeByName(L"Crate");
  ASSERT_NE(loaded, nullptr);
  IDerivedObject* dobj = StackOf(loaded);
  ASSERT_NE(dobj, nullptr);
  EXPECT_EQ(Names(dobj), (std::vector<MSTR>{L"Taper", L"Soft bend"}));
  auto* loadedBend = dynamic_cast<BendModifier*>(dobj->GetModifier(1));
  ASSERT_NE(loadedBend, nullptr);
  EXPECT_FLOAT_EQ(loadedBend->GetParamBlock(0)->GetFloat(BendModifier::kAngle), 30.0f);
  EXPECT_TRUE(loadedBend->IsEnabled());
  EXPECT_FALSE(loadedBend->IsEnabledInViews());
  Modifier* loadedTaper = dobj->GetModifier(0);
  ASSERT_NE(loadedTaper, nullptr);
  // Each modifier had one switch turned off, a different one for each. Checking the others too
  // shows that the switches are not mixed up in the file.
  EXPECT_TRUE(loadedTaper->IsEnabled());
  EXPECT_TRUE(loadedTaper->IsEnabledInViews());
  EXPECT_FALSE(loadedTaper->IsEnabledInRender());
  ModContext* mc = dobj->GetModContext(1);
  ASSERT_NE(mc, nullptr);
  ASSERT_NE(mc->tm, nullptr);
  EXPECT_EQ(mc->tm->GetTrans(), Point3(5.0f, 6.0f, 7.0f));
  ASSERT_NE(mc->box, nullptr);
  EXPECT_EQ(mc->box->pmax, Point3(1.0f, 2.0f, 3.0f));
  auto* box = dynamic_cast<BoxObject*>(dobj->GetObjRef());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetSize(), Point3(1.0f, 2.0f, 3.0f));
}

// A ModContext read from a file holds its transform and box in itself: a
// copy must hold its own, and one put in their place is the context's to free.
TEST_F(ModifierStackTest, ACopiedStackKeepsItsPlacementAfterTheOriginalGoes) {
  INode* node = MakeNode(L"Crate", new BoxObject());
  ASSERT_TRUE(ip->AddModifier(*node, *new BendModifier()));
  StackOf(node)->GetModContext(0)->tm->SetTrans(Point3(5.0f, 6.0f, 7.0f));
  *StackOf(node)->GetModContext(0)->box = Box3(Point3(-1.0f, -2.0f, -3.0f), Point3(1.0f, 2.0f, 3.0f));
  // The reload is needed to get a context whose transform and box lie inside it. Those made by
  // AddModifier would not show the case.
  SaveAndReload();
  INode* loaded = ip->GetINodeByName(L"Crate");
  ASSERT_NE(loaded, nullptr);

  auto* copy = dynamic_cast<IDerivedObject*>(CloneRefHierarchy(StackOf(loaded)));
  ASSERT_NE(copy, nullptr);
  // This frees the first stack and its contexts. A copied pointer into one of them would now point
  // at freed memory, so the values are read after the deletion.
  ip->DeleteNode(loaded);
  ModContext* mc = copy->GetModContext(0);
  ASSERT_NE(mc, nullptr);
  ASSERT_NE(mc->tm, nullptr);
  EXPECT_EQ(mc->tm->GetTrans(), Point3(5.0f, 6.0f, 7.0f));
  ASSERT_NE(mc->box, nullptr);
  EXPECT_EQ(mc->box->pmin, Point3(-1.0f, -2.0f, -3.0f));
  // The context now holds a matrix from the heap where its built-in one was. On its end it must
  // free this one, but must not try to free a part of itself.
  mc->tm = new Matrix3(1);
  // The copy was never put into a node, so nothing refers to it and this call frees it.
  copy->MaybeAutoDelete();
}

// A stack reads its usual chunks (the count, contexts of a transform and a
// box) in one step where the stream lends their bytes: whatever the chunks
// hold, it makes of them what the read chunk by chunk makes, and refuses
// what that refuses.
TEST_F(ModifierStackTest, UsualStackChunksReadInOneStepAsChunkByChunk) {
  using Bytes = std::vector<BYTE>;
  const auto count = [](ULONG n) {
    Bytes b(sizeof n);
    std::memcpy(b.data(), &n, sizeof n);
    return OneChunk(0x0100, b);
  };
  Bytes tmBytes(sizeof(Matrix3));
  Matrix3 tm(1);
  tm.SetTrans(Point3(1.0f, 2.0f, 3.0f));
  std::memcpy(tmBytes.data(), static_cast<const void*>(&tm), sizeof tm);
  const Bytes transform = OneChunk(0x0111, tmBytes);
  // Filling the box with one byte value makes each of its floats about 0.747, which is finite and
  // not zero, so a box left unread would show.
  const Bytes box = OneChunk(0x0112, Bytes(sizeof(Box3), 0x3F));
  // A context holding the given chunks.
  const auto context = [](std::initializer_list<Bytes> parts) {
    ChunkWriter w;
    w.BeginChunk(0x0110);
    for (const Bytes& b : parts) w.PutChunks(b.data(), b.size());
    w.EndChunk();
    return w.Bytes();
  };
  // Local data is a chunk within a chunk, which the usual context of a transform and a box does
  // not have.
  const Bytes localData = [] {
    ChunkWriter w;
    w.BeginChunk(0x0113);
    w.BeginChunk(0x0001);
    w.PutU32(5);
    w.EndChunk();
    w.EndChunk();
    return w.Bytes();
  }();
  const ChunkRun cases[] = {
      {"a count and two contexts", {count(2), context({transform, box}), context({box})}},
      {"the contexts before the count, one empty", {context({}), context({transform}), count(2)}},
      {"a box a byte short", {count(1), context({transform, OneChunk(0x0112, Bytes(sizeof(Box3) - 1, 0))})}},
      {"a transform with a byte more", {count(1), context({OneChunk(0x0111, [&] {
                                                   // Works on a copy, since the well-formed transform
                                                   // is used in other cases too.
                                                   Bytes b = tmBytes;
                                                   b.push_back(1);
                                                   return b;
                                                 }())})}},
      {"a context with local data", {count(1), context({transform, localData})}},
      {"a context with a chunk of another id", {count(1), context({OneChunk(0x0999, {1}), box})}},
      {"a context of raw bytes", {count(1), OneChunk(0x0110, {1, 2})}},
      {"a count the contexts do not fill", {count(2), context({transform})}},
      {"a count a byte short", {OneChunk(0x0100, {1, 0, 0}), context({})}},
      {"a context past the end", {count(1), [&] {
                                    // The last byte is cut off after the chunk was closed, so its
                                    // header promises one byte more than the stream holds.
                                    Bytes b = context({box});
                                    b.pop_back();
                                    return b;
                                  }()}},
  };
  // A factory and not an object, so that a load can start from an empty stack and not from what an
  // earlier one left.
  const auto make = [] { return new DerivedObject(false); };
  ExpectOneStepAsByChunk(make, cases);
  // What the cases show: the contexts are taken, and a short box refused.
  Bytes usual;
  // The two chunks are joined into one stream with the count first, the order in which a stack
  // saves them, as the last check needs.
  for (const Bytes& b : {count(1), context({transform, box})}) usual.insert(usual.end(), b.begin(), b.end());
  // Comparing the two ways would also pass if both refused everything, so one usual run is checked
  // for its actual result.
  const LoadOutcome taken = LoadOutcomeOf(make, usual, true);
  EXPECT_EQ(taken.res, IO_OK);
  // Saving must give back the very bytes that were read, which shows that the transform and the
  // box were taken over and not replaced by defaults.
  EXPECT_EQ(taken.saved, usual);
}

} // namespace
