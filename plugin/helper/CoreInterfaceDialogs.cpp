// The core interface's user-interface commands: adding references through
// the file dialog, the manager window and the About box.
#include "helper/CoreInterface.h"

#include "helper/CoreInterfaceAbout.h"
#include "helper/BatchBracket.h"
#include "helper/KelvaronsHelper.h"

#include "entry/Resources.h"
#include "params/IParamBlock2.h"
#include "scene/INode.h"
#include "script/FPValue.h"
#include "ui/ManagerWindow.h"
#include "util/IniSettings.h"
#include "util/MaxScript.h"
#include "util/OpenMaxFileDialog.h"
#include "util/PathUtils.h"
#include "util/SceneQueries.h"
#include "util/StringTabUtils.h"

namespace {

// The file dialog answers the folder and the names apart when several files
// were chosen. They are joined with the folder's own kind of separator: a
// folder of the host's file system ("/") gets "/", any other "\".
WStr JoinPath(const WStr& folder, const WStr& name) {
  const std::wstring f = folder.data();
  const bool slashes = f.find(L'/') != std::wstring::npos && f.find(L'\\') == std::wstring::npos;
  return WStr((f + (slashes ? L"/" : L"\\") + name.data()).c_str());
}

// Owns the dialog's strings until the command ends, however it ends.
struct FileList {
  StringTab names;
  ~FileList() { ClearStringTab(names); }
};

} // namespace

void KelvaronsInterface::AddKelvaronDialog() {
  // A copy: the string table hands out one shared buffer, which the loads
  // below overwrite.
  const MSTR key(GetString(IDS_LAST_FILE_DIR));
  WStr folder;
  GetIniString(key, folder);
  FileList list;
  if (!GetOpenMaxFileNames(folder, WStr(L"Select One or More Reference Files"), &list.names)) return;

  for (INode* node : GetHelperNodes())
    if (auto* helper = dynamic_cast<KelvaronsHelper*>(node->GetObjectRef()))
      helper->GetParamBlock(0)->SetValue(PB_SELECTED_IN_MANAGER, 0, 0);

  WStr lastFolder = folder;
  if (list.names.Count() > 1) {
    const WStr chosenFolder = *list.names[0];
    BatchBracket::PreProcess();
    try {
      for (int i = 1; i < list.names.Count(); ++i)
        AddKelvaron(JoinPath(chosenFolder, *list.names[i]), WStr(), TRUE, TRUE, FALSE, FALSE);
    } catch (...) {
      BatchBracket::PostProcess();
      throw;
    }
    BatchBracket::PostProcess();
    lastFolder = chosenFolder;
  } else if (list.names.Count() == 1) {
    AddKelvaron(*list.names[0], WStr(), TRUE, TRUE, FALSE, FALSE);
    lastFolder = GetFolderOfPath(*list.names[0]);
  }
  SetIniString(key, lastFolder);
}

void KelvaronsInterface::OpenManager() { RunMAXScript(L"OpenKelvaronsManager()", FALSE, nullptr, TRUE); }

void KelvaronsInterface::CloseManager() { CloseManagerWindows(); }

BOOL KelvaronsInterface::IsManagerOpen() { return IsManagerVisible() ? TRUE : FALSE; }

void KelvaronsInterface::About() { ShowAboutDialog(); }
