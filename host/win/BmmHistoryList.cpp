/*
 * Keeps a list of folders in memory, most recent first, mirrors it in a combo box and stores it as
 * a text file. The combo is looked up from child_ and comboId_ at each use, so SetDlgInfo has to
 * come before LoadList and SetPath. NewPath changes only memory and a combo already filled;
 * SaveList makes the change last.
 */
#include "BmmHistoryList.h"

#include "HostPaths.h"
#include "OpenFileDialog.h"
#include "WinUser.h"
#include "core/WStr.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

bmmHistoryList::bmmHistoryList(const MCHAR* title, const MCHAR* initialFolder)
    : title_(title ? title : L""), initialFolder_(initialFolder ? initialFolder : L"") {}

std::wstring bmmHistoryList::FilePath() const {
  const std::filesystem::path ini = ToNativePath(GetMaxIniFilePath());
  return FromNativePath(ini.parent_path() / "history" / (WStr(title_).ToUTF8() + ".txt"));
}

void bmmHistoryList::LoadDefaults() {
  folders_.clear();
  std::ifstream in(ToNativePath(FilePath()), std::ios::binary);
  std::string line;
  while (folders_.size() < kMaxEntries && std::getline(in, line)) {
    // The stream is binary, so a CRLF line still ends in '\r', which would become part of the
    // folder name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::wstring folder = WStr::FromUTF8(line).str();
    // A repeated folder keeps its first, more recent place.
    if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end()) folders_.push_back(folder);
  }
}

void bmmHistoryList::SetDlgInfo(HWND dialog, HWND child, int comboId) {
  dialog_ = dialog;
  child_ = child;
  comboId_ = comboId;
}

void bmmHistoryList::FillCombo() {
  const HWND combo = GetDlgItem(child_, comboId_);
  if (!combo) return;
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const std::wstring& folder : folders_)
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(folder.c_str()));
  if (!folders_.empty()) SendMessageW(combo, CB_SETCURSEL, 0, 0);
}

void bmmHistoryList::LoadList() {
  if (!GetDlgItem(child_, comboId_)) return;
  FillCombo();
  listShown_ = 1;
}

void bmmHistoryList::NewPath(const MCHAR* path) {
  if (!path || !*path) return;
  // Copied first, as path may point into an entry that the erase destroys.
  const std::wstring folder(path);
  // With A, B, C listed, C gives C, A, B; a 21st folder pushes out the oldest.
  folders_.erase(std::remove(folders_.begin(), folders_.end(), folder), folders_.end());
  folders_.insert(folders_.begin(), folder);
  if (folders_.size() > kMaxEntries) folders_.resize(kMaxEntries);
  if (listShown_) FillCombo();
}

bool bmmHistoryList::SaveList() {
  const std::filesystem::path file = ToNativePath(FilePath());
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  // Written beside the real file and renamed over it, so a failed write leaves the old list whole.
  const std::filesystem::path temp = file.string() + ".saving";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    for (const std::wstring& folder : folders_) out << WStr(folder).ToUTF8() << '\n';
    if (!out.flush()) return false;
  }
  std::filesystem::rename(temp, file, ec);
  return !ec;
}

void bmmHistoryList::SetPath(bool /*changeDir*/) {
  const HWND combo = GetDlgItem(child_, comboId_);
  const auto sel = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
  if (!combo || sel < 0 || !dialog_) return;
  const auto length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0);
  if (length < 0) return;
  // One extra place for the terminator CB_GETLBTEXT writes: length 7 needs 8, then shrinks to 7.
  std::wstring folder(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(folder.data()));
  folder.resize(static_cast<std::size_t>(length));
  SendMessageW(dialog_, CDM_SETCONTROLTEXT, IDC_OPEN_FILE_NAME, reinterpret_cast<LPARAM>(folder.c_str()));
  // Posted, so SetPath returns before the dialog acts on the text set above.
  PostMessageW(dialog_, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}
