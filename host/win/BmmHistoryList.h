// bmmHistoryList: the list of folders recently used in a file dialog, shown
// in a combo box of the dialog's child template and kept, per title, in a
// file beside the host's INI file (history/<title>.txt, UTF-8, one folder a
// line, the most recent first, at most 20). Choosing an entry takes the
// dialog to that folder.
#pragma once

#include "core/HostTypes.h"

#include <string>
#include <vector>

class bmmHistoryList {
public:
  static constexpr std::size_t kMaxEntries = 20;

  bmmHistoryList(const MCHAR* title, const MCHAR* initialFolder);

  // Reads the saved folders of this title (none when there is no file).
  void LoadDefaults();
  // The open-file dialog, the child dialog and the id of its history combo.
  void SetDlgInfo(HWND dialog, HWND child, int comboId);
  // Fills the combo with the folders; the list then shows (ListShown 1).
  void LoadList();
  // Puts path first (once); the combo follows when it shows the list.
  void NewPath(const MCHAR* path);
  // Writes the folders to the title's file. Answers false when it cannot.
  bool SaveList();
  // Takes the dialog to the folder chosen in the combo: the folder goes into
  // the dialog's file-name field and the dialog is told to open it (posted
  // OK), as a user typing the folder would. changeDir is kept for the
  // host's signature; the process's working folder never changes.
  void SetPath(bool changeDir);

  // 1 once LoadList filled the combo, 0 before.
  int ListShown() const { return listShown_; }
  const std::vector<std::wstring>& Folders() const { return folders_; }
  const std::wstring& Title() const { return title_; }
  // The file the folders are kept in.
  std::wstring FilePath() const;

private:
  void FillCombo();

  std::wstring title_;
  std::wstring initialFolder_;
  std::vector<std::wstring> folders_;
  HWND dialog_ = nullptr;
  HWND child_ = nullptr;
  int comboId_ = 0;
  int listShown_ = 0;
};
