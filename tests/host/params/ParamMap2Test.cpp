// Parameter maps: a class's automatic rollout shows its block, follows the
// block's changes, sets values from clicks on bound controls, hands every
// message to the owner's dialog procedure and deletes that procedure when it
// is replaced or the rollout closes; a procedure set while no rollout is
// open waits for the next one.
#include "params/IParamBlock2.h"
#include "params/ParamMap2.h"
#include "plugins/ClassDesc.h"
#include "win/DialogResource.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

enum : ParamID { kOn = 0, kMode = 1, kLabel = 2 };
constexpr int kRollout = 700;
constexpr int kOnBox = 10, kModeA = 20, kModeB = 21, kLabelEdit = 30, kButton = 40;

// An invented handle that serves only as a key: the dialog resource is registered under it, and
// the class descriptor returns the same one from HInstance, so the two must agree.
HINSTANCE RolloutModule() { return reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(0x7e58)); }

class RolloutClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 0; }
  // Tests construct RolloutObject directly, so this descriptor makes no objects.
  void* Create(BOOL) override { return nullptr; }
  const MCHAR* ClassName() override { return L"RolloutTest"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return Class_ID(0x4B565002, 1); }
  const MCHAR* Category() override { return L"Tests"; }
  HINSTANCE HInstance() override { return RolloutModule(); }
};

// Defined ahead of the parameter description that takes its address; globals in one source file
// are constructed in order of definition.
RolloutClassDesc theRolloutDesc;
ParamBlockDesc2 theRolloutParams(0, L"RolloutParams", 0, &theRolloutDesc, P_AUTO_CONSTRUCT, 0,
                                 {
                                     ParamDef(kOn, L"on", TYPE_BOOL).Default(0).CheckBox(kOnBox),
                                     ParamDef(kMode, L"mode", TYPE_INT).Default(1).RadioButtons({kModeA, kModeB}),
                                     ParamDef(kLabel, L"label", TYPE_STRING).Default(L"hello").EditBox(kLabelEdit),
                                 });

// The object the rollout edits: its block in reference 0.
class RolloutObject : public ReferenceTarget {
public:
  // The block member already has its null initial value when this body runs, so a block stored by
  // the call is not overwritten afterwards.
  RolloutObject() { theRolloutDesc.MakeAutoParamBlocks(this); }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? block : nullptr; }
  void SetReference(int i, RefTargetHandle t) override {
    // The cast turns a null target into a null block, so clearing the reference also clears the
    // pointer that the other methods test.
    if (i == 0) block = dynamic_cast<IParamBlock2*>(t);
  }
  IParamBlock2* GetParamBlockByID(short id) override { return block && block->ID() == id ? block : nullptr; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override { return REF_SUCCEED; }

  IParamBlock2* block = nullptr;
};

// The control is 0 for messages other than WM_COMMAND.
struct Heard {
  UINT msg;
  int control;
};

// Keeps references to the fixture's list and counter, so a procedure must be deleted before its
// fixture ends; TearDown sees to that.
class RecordingProc : public ParamMap2UserDlgProc {
public:
  RecordingProc(std::vector<Heard>& heard, int& deleted) : heard_(heard), deleted_(deleted) {}
  INT_PTR DlgProc(TimeValue, IParamMap2*, HWND, UINT msg, WPARAM wParam, LPARAM) override {
    // For WM_COMMAND the low word of wParam is the id of the control.
    heard_.push_back({msg, msg == WM_COMMAND ? LOWORD(wParam) : 0});
    return FALSE;
  }
  void DeleteThis() override {
    // Counted before the delete, since the members cannot be used after it.
    ++deleted_;
    delete this;
  }

private:
  std::vector<Heard>& heard_;
  int& deleted_;
};

class ParamMap2Test : public ::testing::Test {
protected:
  void SetUp() override {
    using K = ControlResource::Kind;
    DialogResource res;
    res.id = kRollout;
    res.width = 100;
    res.height = 80;
    res.style = WS_CHILD | WS_VISIBLE;
    res.controls = {DialogControl(kOnBox, K::CheckBox, L"On", 4, 4, 90, 10),
                    DialogControl(kModeA, K::RadioButton, L"A", 4, 16, 40, 10),
                    DialogControl(kModeB, K::RadioButton, L"B", 50, 16, 40, 10),
                    DialogControl(kLabelEdit, K::Edit, L"", 4, 28, 90, 10),
                    DialogControl(kButton, K::Button, L"Go", 4, 40, 90, 14)};
    RegisterDialogResource(RolloutModule(), res);
    theRolloutParams.AutoUI(kRollout, 0);
    object_ = new RolloutObject;
  }
  // The parameter description is global and outlives each test, so its rollout and its procedure
  // have to go before the next one. The rollout closes first, then a procedure still waiting is
  // dropped, and only then is the object deleted, unless the test has done so and set the pointer
  // to null.
  void TearDown() override {
    theRolloutDesc.EndEditParams(nullptr, nullptr, 0, nullptr);
    theRolloutParams.SetUserDlgProc(nullptr);
    if (object_) object_->DeleteThis();
    UnregisterDialogResources(RolloutModule());
  }

  // Asks for the map on each call instead of caching the window, so it gives null once the rollout
  // is closed.
  static HWND Rollout() { return theRolloutParams.GetMap() ? theRolloutParams.GetMap()->GetHWnd() : nullptr; }
  static bool Checked(int id) { return IsDlgButtonChecked(Rollout(), id) == BST_CHECKED; }
  static std::wstring Text(int id) {
    wchar_t buffer[64] = {};
    GetDlgItemTextW(Rollout(), id, buffer, 64);
    return buffer;
  }

  RolloutObject* object_ = nullptr;
  std::vector<Heard> heard_;
  int deleted_ = 0;
};

TEST_F(ParamMap2Test, TheRolloutShowsAndSetsTheBlockAndPassesEveryMessageOn) {
  theRolloutDesc.BeginEditParams(nullptr, object_, 0, nullptr);
  ASSERT_NE(Rollout(), nullptr);
  EXPECT_EQ(theRolloutParams.GetMap()->GetParamBlock(), object_->block);
  EXPECT_FALSE(Checked(kOnBox));
  // A radio button stands for its position in the RadioButtons list: kModeA is 0 and kModeB is 1,
  // so the default of 1 checks the second.
  EXPECT_TRUE(Checked(kModeB));
  EXPECT_EQ(Text(kLabelEdit), L"hello");

  theRolloutParams.SetUserDlgProc(new RecordingProc(heard_, deleted_));
  // These changes go straight to the block, and the controls must follow without the object's
  // help, as its NotifyRefChanged does nothing.
  object_->block->SetValue(kLabel, 0, L"changed");
  object_->block->SetValue(kMode, 0, 0);
  EXPECT_EQ(Text(kLabelEdit), L"changed");
  EXPECT_TRUE(Checked(kModeA));
  EXPECT_FALSE(Checked(kModeB));

  ASSERT_TRUE(PressDlgButton(Rollout(), kOnBox));
  ASSERT_TRUE(PressDlgButton(Rollout(), kModeB));
  ASSERT_TRUE(PressDlgButton(Rollout(), kButton));
  EXPECT_EQ(object_->block->GetInt(kOn), 1);
  EXPECT_EQ(object_->block->GetInt(kMode), 1);
  // One WM_INITDIALOG and three clicks make four. The two SetValue calls above therefore sent
  // nothing to the procedure, even though they changed the controls.
  ASSERT_EQ(heard_.size(), 4u);
  EXPECT_EQ(heard_[0].msg, WM_INITDIALOG) << "an installed procedure starts as if the rollout opened";
  EXPECT_EQ(heard_[3].control, kButton);

  // Replacing the procedure deletes the one before; closing deletes the last.
  theRolloutParams.SetUserDlgProc(new RecordingProc(heard_, deleted_));
  EXPECT_EQ(deleted_, 1);
  // The window handle is saved because the map, and with it Rollout(), is gone after closing.
  const HWND rollout = Rollout();
  theRolloutDesc.EndEditParams(nullptr, object_, 0, nullptr);
  EXPECT_EQ(deleted_, 2);
  EXPECT_FALSE(IsWindow(rollout));
  EXPECT_EQ(theRolloutParams.GetMap(), nullptr);
}

TEST_F(ParamMap2Test, AProcedureSetBetweenRolloutsWaitsAndADeletedBlockIsForgotten) {
  // No rollout is open yet, so the first procedure is only kept, and the second takes its place
  // before having heard a message.
  theRolloutParams.SetUserDlgProc(new RecordingProc(heard_, deleted_));
  theRolloutParams.SetUserDlgProc(new RecordingProc(heard_, deleted_));
  EXPECT_EQ(deleted_, 1) << "the procedure kept before is deleted";
  theRolloutDesc.BeginEditParams(nullptr, object_, 0, nullptr);
  ASSERT_NE(Rollout(), nullptr);
  // Exactly one message on opening: the replaced procedure heard nothing, and the waiting one is
  // started like one installed in an open rollout.
  ASSERT_EQ(heard_.size(), 1u);
  EXPECT_EQ(heard_[0].msg, WM_INITDIALOG);

  object_->DeleteThis();
  // Keeps TearDown from deleting the object a second time.
  object_ = nullptr;
  // The rollout stays open after its object is deleted, but its map no longer points at the block.
  // The click below still reaches the procedure.
  EXPECT_EQ(theRolloutParams.GetMap()->GetParamBlock(), nullptr);
  EXPECT_TRUE(PressDlgButton(Rollout(), kOnBox)) << "a click reaches no block";
  EXPECT_EQ(heard_.back().control, kOnBox);
}

} // namespace
