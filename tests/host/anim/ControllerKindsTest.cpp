// The Euler, constraint, link, layer and reaction controllers: each edit of
// their structure is one undo step that undo and redo take back and make
// again exactly (telling dependents what changed), and a scene file brings
// them back as they were.
#include "anim/ConstraintControl.h"
#include "anim/EulerControl.h"
#include "anim/KeyControl.h"
#include "anim/LayerControl.h"
#include "anim/LinkControl.h"
#include "anim/PRSControl.h"
#include "anim/ReactionControl.h"
#include "host/objects/ChunkRoundTrip.h"
#include "host/params/ParamFixture.h"
#include "objects/BoxObject.h"
#include "params/IParamBlock2.h"
#include "plugins/ClassDirectory.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "undo/Hold.h"

#include <cstring>
#include <functional>
#include <initializer_list>
#include <sstream>

namespace {

// The created object is taken as an Animatable first and cast to C from there, so a class of
// another type gives null. The name must be registered, because the lookup's result is used at
// once.
template <class C>
C* Make(const MCHAR* className) {
  return dynamic_cast<C*>(static_cast<Animatable*>(GetClassDirectory().FindClassByName(className)->Create(FALSE)));
}

// A scene of two target nodes and a node "Rig" carrying one controller of
// each kind, and a text of everything those controllers hold.
class ControllerKinds : public ParamFixture {
protected:
  void SetUp() override {
    ParamFixture::SetUp();
    Interface* ip = GetCOREInterface();
    ip->CreateObjectNode(new BoxObject)->SetName(L"A");
    ip->CreateObjectNode(new BoxObject)->SetName(L"B");
    INode* rig = ip->CreateObjectNode(new BoxObject);
    rig->SetName(L"Rig");
    // The cast relies on a new node carrying a PRSControl as its transform controller.
    auto* prs = static_cast<PRSControl*>(rig->GetTMController());
    prs->SetRotationController(new EulerControl);
    auto* constraint = Make<ConstraintControl>(L"Position_Constraint");
    // A must already exist by name here, which is why the two target nodes are made first.
    constraint->AppendTarget(Node(L"A"));
    prs->SetPositionController(constraint);
    // The link controller takes the place of a node's whole transform controller. On Rig that
    // would remove the PRSControl holding the rotation and position controllers, so it gets a node
    // of its own.
    INode* linked = ip->CreateObjectNode(new BoxObject);
    linked->SetName(L"Linked");
    auto* link = new LinkControl;
    link->AddLink(Node(L"A"), 0);
    linked->SetTMController(link);
    IParamBlock2* pb = Block(rig);
    pb->SetController(BoxObject::kHeight, 0, new LayerControl, FALSE);
    pb->SetController(BoxObject::kWidth, 0, Make<ReactionControl>(L"Float_Reaction"), FALSE);
    // Layers() reads the controller back from the height parameter, and Reaction() from the width,
    // so both must be in the block before the driver is set.
    Reaction()->SetDriver(Layers());
    Reaction()->GetReactions()->AddReaction({0.0f, {1.0f, 0.0f, 0.0f, 0.0f}});
    // Building the scene is not to be undone by a test, so the buffer is emptied last.
    theHold.ClearUndoBuffer();
  }

  // Nodes are looked up by name at each call and no pointer is kept. The accessors below therefore
  // still work after a scene file has been loaded in place of the scene.
  static INode* Node(const MCHAR* name) { return GetCOREInterface()->GetINodeByName(name); }
  static IParamBlock2* Block(INode* n) { return n->GetObjectRef()->FindBaseObject()->GetParamBlock(0); }
  static Control* Prs() { return Node(L"Rig")->GetTMController(); }
  static IEulerControl* Euler() {
    return static_cast<IEulerControl*>(Prs()->GetRotationController()->GetInterface(EULER_CONTROL_INTERFACE));
  }
  static ConstraintControl* Constraint() { return dynamic_cast<ConstraintControl*>(Prs()->GetPositionController()); }
  static LinkControl* Link() { return dynamic_cast<LinkControl*>(Node(L"Linked")->GetTMController()); }
  // The layers sit on the box's height and the reactions on its width. The cast gives null when
  // the parameter holds another kind of controller or none.
  static LayerControl* Layers() {
    return dynamic_cast<LayerControl*>(Block(Node(L"Rig"))->GetController(BoxObject::kHeight));
  }
  static ReactionControl* Reaction() {
    return dynamic_cast<ReactionControl*>(Block(Node(L"Rig"))->GetController(BoxObject::kWidth));
  }

  static std::string Name(INode* n) { return n ? WStr(n->GetName()).ToUTF8() : "-"; }
  // Writes the controllers' contents as one line, so that two states can be compared as strings.
  // The fixture's scene ends in "; reactions 0:1; driven 1". Of the links it holds the count, and
  // of a reaction's value the first number.
  static std::string State() {
    std::ostringstream out;
    out << "order " << Euler()->GetOrder() << "; targets";
    for (int i = 0; i < Constraint()->GetNumTargets(); ++i) out << ' ' << Name(Constraint()->GetNode(i));
    out << "; links " << Link()->GetLinkCount() << "; layers";
    LayerControl* layers = Layers();
    for (int i = 0; i < layers->GetLayerCount(); ++i)
      out << ' ' << WStr(layers->GetLayerName(i).data()).ToUTF8() << (layers->GetLayerMute(i) ? "/m" : "")
          << (layers->GetLayerLocked(i) ? "/l" : "") << '*' << layers->GetLayerWeight(i)
          << (layers->GetLayerController(i) ? "" : "/null");
    out << "; reactions";
    for (const ReactionSet::Reaction& r : Reaction()->GetReactions()->Reactions())
      out << ' ' << r.driverValue << ':' << r.value[0];
    // Writes 1 when the driver is the very controller on the height. After a load this shows that
    // the reference was joined to the loaded layers and not to some other object.
    out << "; driven " << (Reaction()->GetDriver() == Layers());
    return out.str();
  }
};

// A maker that counts the structure messages of its target.
class StructureListener : public ReferenceMaker {
public:
  // Going through ReplaceReference makes this object a dependent of the target, which is what
  // brings the target's messages to NotifyRefChanged.
  explicit StructureListener(ReferenceTarget* t) { ReplaceReference(0, t); }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? t_ : nullptr; }
  void SetReference(int i, RefTargetHandle t) override {
    if (i == 0) t_ = t;
  }
  // Messages of other kinds are accepted without being counted, so a row that expects no structure
  // change may still send them.
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message, BOOL) override {
    if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) ++structure;
    return REF_SUCCEED;
  }
  int structure = 0;

private:
  RefTargetHandle t_ = nullptr;
};

// The target and the edit are functions, so the controllers are looked up when the row runs and
// not when the table is built.
struct EditRow {
  const char* what;
  std::function<ReferenceTarget*()> target;
  std::function<void()> edit;
  bool structure; // whether the edit tells a structure change
};

// For each row the state is taken before and after the edit, then compared after undo and after
// redo. A second undo gives the next row the fixture's scene again, so rows may be added or moved
// freely.
TEST_F(ControllerKinds, EachEditIsOneUndoStepTakenBackAndMadeAgainExactly) {
  const EditRow rows[] = {
      {"an axis order", [] { return Prs()->GetRotationController(); }, [] { Euler()->SetOrder(EULERTYPE_ZYX); },
       true},
      {"a target appended", [] { return Constraint(); }, [] { Constraint()->AppendTarget(Node(L"B")); }, true},
      {"the first of two targets deleted", [] { return Constraint(); },
       [] {
         // The targets go from A to A B and then to B. Both calls fall into one step, so a single
         // undo must bring back A alone.
         Constraint()->AppendTarget(Node(L"B"));
         Constraint()->DeleteTarget(0);
       },
       true},
      // The block tells its tables' new size as a structure change.
      {"a link added", [] { return Link(); }, [] { Link()->AddLink(Node(L"B"), 300); }, true},
      {"a layer added", [] { return Layers(); }, [] { Layers()->AddLayer(L"Walk"); }, true},
      {"a middle layer deleted", [] { return Layers(); },
       [] {
         // The fixture has one layer. Walk becomes layer 1 and Run layer 2, so deleting layer 1
         // takes out Walk from between two others, and undo must leave the first layer alone.
         Layers()->AddLayer(L"Walk");
         Layers()->AddLayer(L"Run");
         Layers()->DeleteLayer(1);
       },
       true},
      {"a layer renamed, muted, locked and weighted", [] { return Layers(); },
       [] {
         Layers()->SetLayerName(0, L"Main");
         Layers()->SetLayerMute(0, TRUE);
         Layers()->SetLayerLocked(0, TRUE);
         Layers()->SetLayerWeight(0, 0.25f);
       },
       true},
      {"a reaction added", [] { return Reaction(); },
       [] { Reaction()->GetReactions()->AddReaction({5.0f, {2.0f, 0.0f, 0.0f, 0.0f}}); }, false},
  };
  for (const EditRow& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string before = State();
    // The listener is attached before the hold begins, so its own reference is not part of the
    // step being tested.
    auto* listener = new StructureListener(row.target());
    theHold.Begin();
    row.edit();
    theHold.Accept(L"edit");
    const std::string after = State();
    // An edit that changed nothing would pass the undo and redo checks below without testing them.
    EXPECT_NE(after, before);
    // Read before the undo, which may send structure messages of its own. One edit may send
    // several, so the check asks whether there were any and not how many.
    EXPECT_EQ(listener->structure > 0, row.structure);
    theHold.Undo();
    EXPECT_EQ(State(), before);
    theHold.Redo();
    EXPECT_EQ(State(), after);
    // The scene is back at the row's start, and clearing the buffer below drops the step that
    // could still be redone.
    theHold.Undo();
    listener->DeleteThis();
    theHold.ClearUndoBuffer();
  }
}

TEST_F(ControllerKinds, AScenefileBringsThemBack) {
  Euler()->SetOrder(EULERTYPE_YZX);
  Constraint()->AppendTarget(Node(L"B"));
  Link()->AddLink(Node(L"B"), 600);
  Layers()->AddLayer(L"Walk");
  // The two layers get different flags, and layer 1 a weight of its own, so values loaded into the
  // wrong layer would change the text.
  Layers()->SetLayerMute(1, TRUE);
  Layers()->SetLayerLocked(0, TRUE);
  Layers()->SetLayerWeight(1, 0.5f);
  Reaction()->GetReactions()->AddReaction({10.0f, {3.0f, 0.0f, 0.0f, 0.0f}});
  const std::string saved = State();
  const Point3 at = Node(L"Rig")->GetNodeTM(0).GetTrans();

  const std::wstring file = File(L"kinds.kvs");
  GetCOREInterface()->SaveToFile(file.c_str());
  GetCOREInterface()->LoadFromFile(file.c_str());
  // State() goes through these nodes without checking them, so a failed load has to stop the test
  // here.
  ASSERT_NE(Node(L"Rig"), nullptr);
  EXPECT_EQ(State(), saved);
  EXPECT_EQ(Node(L"Rig")->GetNodeTM(0).GetTrans(), at);
}

// A reaction set or a layer controller read from a file whose count and
// entries disagree refuses it, and keeps what it had.
TEST_F(ControllerKinds, ACountTheFileDoesNotFillIsRefused) {
  // Makes one chunk holding the numbers as they lie in memory. A count of 2 with no entries after
  // it promises more than the file gives.
  const auto ints = [](USHORT id, std::vector<int> values) {
    std::vector<BYTE> bytes(values.size() * sizeof(int));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return OneChunk(id, bytes);
  };
  // The first part is taken by value, so the saved bytes stay whole for the rows that use them
  // again.
  const auto join = [](std::vector<BYTE> a, const std::vector<BYTE>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<BYTE> reactions = SaveChunks(*Reaction()->GetReactions());
  const std::vector<BYTE> layers = SaveChunks(*Layers());
  const struct {
    const char* what;
    bool layer; // else the reaction set
    std::vector<BYTE> bytes;
    IOResult result;
  } rows[] = {
      {"the saved reactions", false, reactions, IO_OK},
      {"a reaction count without its reactions", false, ints(0x0100, {2}), IO_ERROR},
      {"the reactions, then another count", false, join(reactions, ints(0x0100, {2})), IO_ERROR},
      {"reactions before any count", false, OneChunk(0x0110, std::vector<BYTE>(sizeof(ReactionSet::Reaction))),
       IO_ERROR},
      {"the saved layers", true, layers, IO_OK},
      {"a layer count without its names", true, ints(0x0100, {2, 0}), IO_ERROR},
      {"the layers, then another count", true, join(layers, ints(0x0100, {2, 0})), IO_ERROR},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const bool ok = row.result == IO_OK;
    if (row.layer) {
      // This controller starts without layers. A refused file must leave the count at 0, while the
      // saved bytes bring the fixture's one layer.
      LayerControl loaded(false);
      EXPECT_EQ(LoadChunks(loaded, row.bytes), row.result);
      EXPECT_EQ(loaded.GetLayerCount(), ok ? 1 : 0);
    } else {
      ReactionSet loaded;
      // Both outcomes leave one reaction, so its driver value tells them apart: 0 is the fixture's
      // reaction read from the file, and 5 is this one, kept after a refusal.
      loaded.AddReaction({5.0f, {7.0f, 0.0f, 0.0f, 0.0f}});
      EXPECT_EQ(LoadChunks(loaded, row.bytes), row.result);
      EXPECT_EQ(loaded.Reactions().size(), 1u);
      EXPECT_EQ(loaded.Reactions().front().driverValue, ok ? 0.0f : 5.0f);
    }
  }
}

// A key controller reads its usual chunks (its constant, a count of no keys)
// in one step where the stream lends their bytes: whatever the chunks hold,
// it makes of them what the read chunk by chunk makes, and refuses what that
// refuses.
TEST_F(ControllerKinds, UsualKeyChunksReadInOneStepAsChunkByChunk) {
  using Bytes = std::vector<BYTE>;
  // Copies a value's bytes as they lie in memory. A Point3 gives 12 bytes, so the case of 11 is
  // one short and the one with a 7 pushed on is one too long.
  const auto bytesOf = [](const auto& v) {
    Bytes b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
  };
  const auto join = [](std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& b : parts) all.insert(all.end(), b.begin(), b.end());
    return all;
  };
  const Point3 constant(1.0f, 2.0f, 3.0f);
  const Bytes value = OneChunk(0x0100, bytesOf(constant));
  const Bytes noKeys = OneChunk(0x0110, bytesOf(0));
  Bytes longer = bytesOf(constant);
  longer.push_back(7);
  // Real saved bytes with keys at 0 and 160, to cover a stream that goes on after the count. The
  // controller is needed just for saving and is freed at once.
  const Bytes twoKeys = [&] {
    Point3KeyControl* c = NewLinearPoint3();
    c->PutState({constant, {{0, Point3(1.0f, 0.0f, 0.0f)}, {160, Point3(2.0f, 0.0f, 0.0f)}}});
    Bytes b = SaveChunks(*c);
    c->DeleteThis();
    return b;
  }();
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"the chunks of no keys", join({value, noKeys})},
      {"the chunks of two keys", twoKeys},
      {"the count first, a chunk of another id between", join({noKeys, OneChunk(0x0999, {1}), value})},
      {"a constant with a byte more", join({OneChunk(0x0100, longer), noKeys})},
      {"a constant a byte short", join({OneChunk(0x0100, Bytes(11, 0)), noKeys})},
      {"a count a byte short", join({value, OneChunk(0x0110, {0, 0, 0})})},
      {"a count below zero", join({value, OneChunk(0x0110, bytesOf(-1))})},
      {"a chunk past the end", Bytes(value.begin(), value.end() - 1)},
  };
  // A controller with keys already: no keys from the file leaves it none.
  const auto make = [&] {
    // LoadOutcomeOf gets this function and not a controller, so the two ways of reading start from
    // equal contents: one key at 80.
    Point3KeyControl* c = NewLinearPoint3();
    c->PutState({Point3(), {{80, Point3(5.0f, 0.0f, 0.0f)}}});
    return c;
  };
  // The flag chooses whether the stream lends its bytes. No expected result is written down: the
  // chunk by chunk read is the measure for the result, the error and what the controller saves
  // afterwards.
  for (const auto& c : cases) {
    const LoadOutcome oneStep = LoadOutcomeOf(make, c.bytes, true);
    const LoadOutcome byChunk = LoadOutcomeOf(make, c.bytes, false);
    EXPECT_EQ(oneStep.res, byChunk.res) << c.what;
    EXPECT_EQ(oneStep.error, byChunk.error) << c.what;
    EXPECT_EQ(oneStep.saved, byChunk.saved) << c.what;
  }
  // What the cases show: the values are taken, the keys dropped.
  EXPECT_EQ(LoadOutcomeOf(make, cases[0].bytes, true).saved, cases[0].bytes);
  // Had the key at 80 stayed, the controller would save three keys and the bytes would differ.
  EXPECT_EQ(LoadOutcomeOf(make, twoKeys, true).saved, twoKeys);
}

} // namespace
