/*
 * Finds the names that several nodes share and shows them to the user. Both entry points build
 * their text with CollectDuplicatedNames and differ in where the nodes come from: the warning is
 * handed the merged nodes, while the report on request gathers them from the helper's records.
 * Only the warning offers to switch itself off, and only the report answers when nothing is
 * shared.
 */
#include "helper/DuplicatedNames.h"

#include "helper/DuplicatedNamesDialog.h"
#include "helper/KelvaronsHelper.h"
#include "helper/LoadCalls.h"

#include "noderef/RefNode.h"
#include "scene/INode.h"
#include "util/Settings.h"
#include "win/UIService.h"
#include "win/WinUser.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct SeenName {
  std::wstring name;
  bool reported = false;
};

} // namespace

MSTR CollectDuplicatedNames(const Tab<INode*>& nodes) {
  std::vector<SeenName> seen;
  MSTR list;
  for (int i = 0; i < nodes.Count(); ++i) {
    INode* node = nodes[i];
    if (!node) continue;
    const std::wstring name = node->GetName();
    auto first = std::find_if(seen.begin(), seen.end(), [&](const SeenName& s) { return s.name == name; });
    // For the names A, B, A, A, B the list becomes "A\r\nB\r\n": the second A sets reported, so
    // the third adds nothing.
    if (first == seen.end()) {
      seen.push_back({name, false});
    } else if (!first->reported) {
      first->reported = true;
      list += name.c_str();
      list += L"\r\n";
    }
  }
  return list;
}

void WarnDuplicatedNames(KelvaronsHelper* helper, const Tab<INode*>& mergedNodes) {
  MSTR listText;
  try {
    listText = CollectDuplicatedNames(mergedNodes);
  } catch (...) {
    // The warning still shows, with what went wrong in place of the list.
    listText = kDuplicatedNamesError;
  }
  MessageBeep(MB_ICONWARNING);
  // The setting is only ever cleared here; an unchecked box leaves it as it was.
  if (ShowDuplicatedNamesDialog(listText, KelvaronsHelper::GetHelperNodeName(helper), true))
    SetShowDuplicatedNamesWarning(FALSE);
}

void KelvaronsHelper::ShowDupNames() {
  MSTR listText;
  try {
    Tab<INode*> nodes;
    for (int i = 0; i < refNodes.Count(); ++i) {
      if (!refNodes[i]) continue;
      INode* node = refNodes[i]->GetNode();
      if (!node) continue;
      bool listed = false;
      // Two records may answer the same node, which would otherwise look like two nodes sharing a
      // name.
      for (int j = 0; j < nodes.Count() && !listed; ++j) listed = nodes[j] == node;
      if (!listed) nodes.Append(1, &node);
    }
    listText = CollectDuplicatedNames(nodes);
  } catch (...) {
    MessageBoxW(UIService::Get().GetMainWindow(), kDuplicatedNamesError, L"Duplicated Names", MB_ICONINFORMATION);
    return;
  }
  if (listText.isNull()) {
    MessageBoxW(UIService::Get().GetMainWindow(), L"There are no duplicated names in this reference.",
                L"Duplicated Names", MB_ICONINFORMATION);
    return;
  }
  ShowDuplicatedNamesDialog(listText, GetHelperNodeName(this), false);
}
