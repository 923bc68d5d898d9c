// The info texts of a RefNode: GetInfo for error reports, PrintInfo for the
// listener. Objects are told apart by their identity number (RecordIdentity).
#include "noderef/RefNode.h"

#include "anim/Control.h"
#include "objects/Object.h"
#include "scene/INode.h"
#include "script/Listener.h"
#include "util/DependentsText.h"
#include "util/RecordIdentity.h"
#include "util/SceneQueries.h"

namespace {

// The lines from "Node Loaded" to the modifier records, shared by both texts.
// The modifier-record tables are listed by their headers; their entries are
// the modifier records'.
void AppendStateLines(MSTR& text, BOOL loaded, DWORD flags, BOOL materialOverridden, const void* material) {
  text.Append(loaded ? L"\nNode Loaded: TRUE" : L"\nNode Loaded: FALSE");
  text.AppendFormat(L"\nOverridden Flags: %d", static_cast<int>(flags));
  if (materialOverridden) text.AppendFormat(L"\nOverridden Material: %d", RecordIdentity(material));
  else text.Append(L"\nOverridden Material: None");
  text.Append(L"\nWSRefMods: ");
  text.Append(L"\nOSRefMods: ");
  text.Append(L"\nDeletedMods: ");
  text.Append(L"\nRenamedMods: ");
  text.Append(L"\nToggledMods: ");
}

} // namespace

MSTR RefNode::GetInfo() {
  INode* node = GetNode();
  MSTR text(L"Node: ");
  text += recordName_;
  text.AppendFormat(L" - %d", RecordIdentity(node));
  if (node) {
    MSTR nodeInfo;
    try {
      nodeInfo.Append(L"\nBase Object: ");
      nodeInfo += GetDependentsText(GetBaseObject(node));
      nodeInfo.Append(L"\nController: ");
      nodeInfo += GetDependentsText(node->GetTMController());
    } catch (...) {
      nodeInfo = MSTR(L"\nFailed to retrieve Node Info");
    }
    text += nodeInfo;
  }
  AppendStateLines(text, loaded_, overrideFlags_, TestOverrideFlag(OverrideMaterial) != 0, material_);
  text.Append(L"\n");
  text += RefBase::GetInfo();
  return text;
}

void RefNode::PrintInfo(int mode) {
  const int identity = RecordIdentity(GetNode());
  MSTR text;
  if (mode == 1) {
    text.Append(L"\n\n***************************\nRefNode: ");
    text += recordName_;
    text.AppendFormat(L" - %d\n\n", identity);
    AppendStateLines(text, loaded_, overrideFlags_, TestOverrideFlag(OverrideMaterial) != 0, material_);
    text.Append(L"\n");
    the_listener->wputs(text.data());
    the_listener->flush();
  } else {
    text.Append(L"\nRefNode: ");
    text += recordName_;
    text.AppendFormat(L" - %d\n", identity);
    the_listener->wputs(text.data());
  }
  RefBase::PrintInfo(mode);
}
