// The UI service: the main window, quiet mode, and the headless answer to
// every message box and dialog. Headless, each box or dialog is recorded
// (its resource id, caption and the texts of its controls) and answered by
// the policy: a box by the policy's button (default: its default button), a
// dialog by the control ids the policy presses in turn (default: close it).
#pragma once

#include "core/HostTypes.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

struct UIRecord {
  enum class Kind { Beep, MessageBox, Dialog };
  Kind kind = Kind::MessageBox;
  int resourceId = 0;       // dialogs
  UINT type = 0;            // message box style, beep type
  std::wstring caption;
  std::wstring text;        // message boxes
  // Dialog control texts when the policy was asked (after WM_INITDIALOG).
  std::map<int, std::wstring> controlTexts;
  // Controls the dialog hid, and check boxes checked, when the record was
  // last brought up to date (after WM_INITDIALOG and when the dialog ended).
  std::vector<int> hiddenControls;
  std::vector<int> checkedControls;
  // Its controls in the order the dialog made them (reading order), its
  // push buttons in that order, and the default one.
  std::vector<int> controlOrder;
  std::vector<int> pushButtons;
  int defaultButton = 0;
  bool centred = false;
  INT_PTR result = 0;
  HWND owner = nullptr;
};

class UIService {
public:
  // Asked with the box's caption, text and style; answers a button id.
  using MessageBoxPolicy = std::function<int(const UIRecord& box)>;
  // Asked with the open dialog's record; answers the control ids to press,
  // in order (WM_COMMAND with BN_CLICKED each). When the dialog is still
  // open after them it is sent WM_CLOSE, and if it ignores that too it is
  // ended with IDCANCEL.
  using DialogPolicy = std::function<std::vector<int>(const UIRecord& dialog)>;

  static UIService& Get();

  bool IsHeadless() const { return true; }

  // Quiet mode: plug-ins show no dialogs at all (kvhost --quiet).
  bool GetQuietMode() const { return quiet_; }
  void SetQuietMode(bool quiet) { quiet_ = quiet; }

  HWND GetMainWindow() const;

  void SetMessageBoxPolicy(MessageBoxPolicy policy) { boxPolicy_ = std::move(policy); }
  void SetDialogPolicy(DialogPolicy policy) { dialogPolicy_ = std::move(policy); }
  // Back to the defaults.
  void ResetPolicies();

  const std::vector<UIRecord>& Records() const { return records_; }
  void ClearRecords() { records_.clear(); }

  // Used by the windowing calls (WinUser.h): a dialog's record is added when
  // it opens and completed when it ends; null once the records were cleared.
  std::size_t AddRecord(UIRecord record);
  UIRecord* RecordAt(std::size_t index);
  int AnswerMessageBox(const UIRecord& box) const;
  // The box's buttons, in the order it shows them.
  static std::vector<int> Buttons(const UIRecord& box);
  // The box's default button, the answer without a policy.
  static int DefaultButton(const UIRecord& box);
  std::vector<int> AnswerDialog(const UIRecord& dialog) const;

private:
  UIService() = default;

  bool quiet_ = false;
  MessageBoxPolicy boxPolicy_;
  DialogPolicy dialogPolicy_;
  std::vector<UIRecord> records_;
};
