// The host's user interface around the scene, as plug-ins drive it: the
// prompt line's stack and temporary prompt, the wait cursor, the command
// panel and the object its modify panel edits, the material editor's window
// with its recorded calls, and the changed-since-saved mark.
#include "mtl/MtlBase.h"
#include "notify/Notify.h"
#include "objects/BendModifier.h"
#include "objects/BoxObject.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "win/CommandPanel.h"
#include "win/Cursor.h"
#include "win/Interface7.h"
#include "win/PromptLine.h"
#include "win/SaveRequired.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// Changes the host's prompt line, cursor, command panel, material editor and save mark through
// their public calls, then reads back what is shown or recorded. This state belongs to the process
// and no fixture resets it, so the tests clear it first, work from a count taken beforehand, or
// put it back at the end. EditListener hangs on a modifier as a reference maker and notes its edit
// messages, which lets a test check when the modify panel opens and closes an edit as well as what
// it shows.
std::wstring Shown() { return GetPromptLineText().data(); }

TEST(HostUi, PromptLineShowsTheTopOfItsStackUnderATemporaryPrompt) {
  Interface* ip = GetCOREInterface();
  ClearPromptRecords();
  ip->PushPrompt(L"Loading");
  ip->PushPrompt(L"Merging");
  EXPECT_EQ(Shown(), L"Merging");
  ip->DisplayTempPrompt(L"Reference Loaded", 2000);
  EXPECT_EQ(Shown(), L"Reference Loaded");
  // One call does two things: it ends the temporary prompt and takes Merging off the stack, so
  // Loading shows next.
  ip->PopPrompt();
  EXPECT_EQ(Shown(), L"Loading") << "a prompt call ends the temporary prompt";
  ip->PopPrompt();
  // The stack is already empty here; one pop too many leaves the line empty.
  ip->PopPrompt();
  EXPECT_EQ(Shown(), L"");

  const auto& records = GetPromptRecords();
  // Two pushes and one temporary prompt make three records; pops add none.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[2].kind, PromptRecord::Kind::Temporary);
  EXPECT_EQ(std::wstring(records[2].text.data()), L"Reference Loaded");
  EXPECT_EQ(records[2].msec, 2000);
}

TEST(HostUi, WaitCursorIsSetAndCounted) {
  const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
  // The count runs on through the process, so the test compares with its value before the call.
  const int waits = GetWaitCursorCount();
  const HCURSOR before = SetCursor(wait);
  EXPECT_EQ(GetCursor(), wait);
  EXPECT_EQ(GetWaitCursorCount(), waits + 1);
  SetCursor(before);
  // SetCursor returned the cursor it replaced. Setting that one again must give the arrow, so the
  // test needs the arrow to be current when it starts.
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
}

TEST(HostUi, ModifyPanelEditsTheTopOfTheOneSelectedNodesStack) {
  Interface* ip = GetCOREInterface();
  ip->ResetScene();
  auto* box = new BoxObject();
  INode* node = ip->CreateObjectNode(box);
  INode* other = ip->CreateObjectNode(new BoxObject());
  ip->SelectNode(node);
  EXPECT_EQ(ip->GetCurEditObject(), nullptr) << "create panel";

  ip->SetCommandPanelTaskMode(TASK_MODE_MODIFY);
  EXPECT_EQ(ip->GetCommandPanelTaskMode(), TASK_MODE_MODIFY);
  // Without modifiers the top of the stack is the node's base object; the bend added next takes
  // its place.
  EXPECT_EQ(ip->GetCurEditObject(), box);
  auto* bend = new BendModifier();
  ASSERT_TRUE(ip->AddModifier(*node, *bend));
  EXPECT_EQ(ip->GetCurEditObject(), bend);
  // The 0 keeps the first node selected and adds this one, and with two nodes there is no single
  // stack to edit.
  ip->SelectNode(other, 0);
  EXPECT_EQ(ip->GetCurEditObject(), nullptr) << "two nodes selected";

  ip->SetCommandPanelTaskMode(42);
  EXPECT_EQ(ip->GetCommandPanelTaskMode(), TASK_MODE_MODIFY) << "no such panel";
  // The panel's mode outlives the test, and the next test to select a node counts on the create
  // panel.
  ip->SetCommandPanelTaskMode(TASK_MODE_CREATE);
  ip->ResetScene();
}

// Hears one modifier's begin and end of edit, each with whether the modify
// panel showed that modifier at that moment.
class EditListener : public ReferenceMaker {
public:
  // Makes the listener a dependent of the modifier, so the modifier's messages arrive in
  // NotifyRefChanged. ReplaceReference stores the pointer through SetReference.
  explicit EditListener(ReferenceTarget* mod) { ReplaceReference(0, mod); }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? mod_ : nullptr; }
  void SetReference(int i, RefTargetHandle rtarg) override {
    if (i == 0) mod_ = rtarg;
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message, BOOL) override {
    if (hTarget != mod_ || (message != REFMSG_BEGIN_EDIT && message != REFMSG_END_EDIT)) return REF_SUCCEED;
    // Asked while the message is being delivered: an end sent after the panel had moved on would
    // be logged as hidden.
    const bool shown = GetCOREInterface()->GetCurEditObject() == mod_;
    heard += std::string(message == REFMSG_BEGIN_EDIT ? "begin" : "end") + (shown ? " shown;" : " hidden;");
    return REF_SUCCEED;
  }
  // Empties the log as it returns it, so each check sees only what was heard since the last one.
  std::string Take() { return std::exchange(heard, std::string()); }

private:
  RefTargetHandle mod_ = nullptr;
  std::string heard;
};

TEST(HostUi, TheModifyPanelOpensAndClosesTheEditOfWhatItShows) {
  Interface* ip = GetCOREInterface();
  ip->ResetScene();
  INode* node = ip->CreateObjectNode(new BoxObject());
  INode* other = ip->CreateObjectNode(new BoxObject());
  auto* lower = new BendModifier();
  auto* upper = new BendModifier();
  ASSERT_TRUE(ip->AddModifier(*node, *lower));
  ASSERT_TRUE(ip->AddModifier(*node, *upper));
  {
    // The listeners live in a block of their own, so they let go of the modifiers before the final
    // ResetScene.
    EditListener hearsLower(lower);
    EditListener hearsUpper(upper);
    ip->SelectNode(node);
    EXPECT_EQ(hearsUpper.Take(), "") << "the create panel edits nothing";
    ip->SetCommandPanelTaskMode(TASK_MODE_MODIFY);
    EXPECT_EQ(hearsUpper.Take(), "begin shown;");

    auto* stray = new BendModifier();
    EXPECT_FALSE(ip->SetCurEditObject(stray)) << "not in the selected node's stacks";
    // No node took the stray modifier, so the test has to dispose of it.
    stray->MaybeAutoDelete();
    ASSERT_TRUE(ip->SetCurEditObject(lower));
    EXPECT_EQ(hearsUpper.Take(), "end shown;") << "told while still shown";
    EXPECT_EQ(hearsLower.Take(), "begin shown;");

    // The panel now shows the other node, whose stack doesn't hold lower: its edit ends, and
    // asking for it again is refused.
    ip->SelectNode(other);
    EXPECT_EQ(hearsLower.Take(), "end shown;");
    EXPECT_FALSE(ip->SetCurEditObject(lower));
    ip->SelectNode(node);
    EXPECT_EQ(hearsLower.Take(), "begin shown;") << "the choice is kept";

    // Deleting the modifier being edited ends its edit first, then the panel falls back to upper,
    // the one left on the stack.
    ASSERT_TRUE(ip->DeleteModifier(*node, *lower));
    EXPECT_EQ(hearsLower.Take(), "end shown;");
    EXPECT_EQ(hearsUpper.Take(), "begin shown;");
    EXPECT_EQ(ip->GetCurEditObject(), upper);
    ip->SetCommandPanelTaskMode(TASK_MODE_CREATE);
    EXPECT_EQ(hearsUpper.Take(), "end shown;");
  }
  ip->ResetScene();
}

TEST(HostUi, MaterialEditorWindowAndModeAreRecorded) {
  Interface7* ip7 = GetCOREInterface7();
  SetMtlDlgShowing(TRUE);
  SetCompactMtlEditorMode(FALSE);
  // Comes after the two setters so that the list starts with the first call through ip7. Queries
  // are recorded like actions, which is why IsMtlDlgShowing appears twice in the expected list.
  ClearInterface7Calls();
  EXPECT_TRUE(ip7->IsMtlDlgShowing());
  ip7->CloseMtlDlg();
  EXPECT_FALSE(ip7->IsMtlDlgShowing());
  ip7->OpenMtlDlg();
  EXPECT_FALSE(ip7->IsCompactMtlEditorMode());
  const std::vector<std::wstring> expected = {L"IsMtlDlgShowing", L"CloseMtlDlg", L"IsMtlDlgShowing", L"OpenMtlDlg",
                                              L"IsCompactMtlEditorMode"};
  std::vector<std::wstring> calls;
  for (const MSTR& call : GetInterface7Calls()) calls.emplace_back(call.data());
  EXPECT_EQ(calls, expected);
  SetMtlDlgShowing(FALSE);
  SetCompactMtlEditorMode(TRUE);
}

TEST(HostUi, SaveRequiredMarkIsClearedWhenTheSceneIsReplaced) {
  SetSaveRequiredFlag(TRUE);
  EXPECT_TRUE(IsSaveRequired());
  // Only the notification is sent and no scene is reset, so clearing the mark hangs on hearing
  // this message.
  BroadcastNotification(NOTIFY_SYSTEM_POST_RESET);
  EXPECT_FALSE(IsSaveRequired());
}

} // namespace
