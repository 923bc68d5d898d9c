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

// Writes the part that both modifier lists share; the callers append the modifier's identity
// themselves, since each list formats it differently.
void AppendEntry(MSTR& text, const RefModifier& entry) {
  text.Append(L"\nName: ");
  text += entry.name;
  text.AppendFormat(L", Index: %d", entry.index);
  text.AppendFormat(L", State: %d", static_cast<int>(entry.state));
  text.AppendFormat(L", Toggles: %d", static_cast<int>(entry.toggles));
}

// The lines from "Node Loaded" to the modifier records, shared by both texts.
void AppendStateLines(MSTR& text, const RefNode& record, BOOL loaded, DWORD flags, BOOL materialOverridden,
                      const void* material) {
  text.Append(loaded ? L"\nNode Loaded: TRUE" : L"\nNode Loaded: FALSE");
  // Printed as a signed decimal, so flags with the top bit set read as negative: 0x80000001
  // appears as -2147483647.
  text.AppendFormat(L"\nOverridden Flags: %d", static_cast<int>(flags));
  // The flag decides here, not the pointer. Without the override, the record can still hold a
  // captured material that it does not reference, and that one is reported as None.
  if (materialOverridden) text.AppendFormat(L"\nOverridden Material: %d", RecordIdentity(material));
  else text.Append(L"\nOverridden Material: None");
  text.Append(L"\nWSRefMods: ");
  for (RefModifier* entry : record.GetWSRefMods()) {
    // A null entry gets its own line instead of being dropped, so the order of the lines still
    // matches the positions in the list.
    if (!entry) {
      text.Append(L"\nNull RefMod: ");
      continue;
    }
    AppendEntry(text, *entry);
    text.AppendFormat(L", Modifier: %d", RecordIdentity(entry->mod));
  }
  text.Append(L"\nOSRefMods: ");
  for (RefModifier* entry : record.GetOSRefMods()) {
    if (!entry) {
      text.Append(L"\nNull RefMod: ");
      continue;
    }
    AppendEntry(text, *entry);
    text.AppendFormat(L" - %d", RecordIdentity(entry->mod));
    // An entry may have no modifier, as a clone's copies of the file's modifiers do until the next
    // re-apply, so the class name is asked for only when one is set.
    if (entry->mod) {
      MSTR className;
      entry->mod->GetClassName(className, true);
      text.AppendFormat(L" (%s)", className.data());
    }
  }
  text.Append(L"\nDeletedMods: ");
  for (ModDeleted* d : record.GetDeletedMods()) {
    if (!d) {
      text.Append(L"\nNull DeletedMod: ");
      continue;
    }
    text.Append(L"\nName: ");
    text += d->name;
    text.AppendFormat(L", Index: %d", d->index);
  }
  text.Append(L"\nRenamedMods: ");
  for (ModChangedName* r : record.GetRenamedMods()) {
    if (!r) {
      text.Append(L"\nNull RenamedMod: ");
      continue;
    }
    text.Append(L"\nName: ");
    text += r->name;
    text.AppendFormat(L", Index: %d", r->index);
    text.Append(L", NewName: ");
    text += r->newName;
  }
  text.Append(L"\nToggledMods: ");
  for (ModChangedToggles* t : record.GetToggledMods()) {
    if (!t) {
      text.Append(L"\nNull toggledMod: ");
      continue;
    }
    text.Append(L"\nName: ");
    text += t->name;
    text.AppendFormat(L", Index: %d", t->index);
    text.AppendFormat(L", Toggles: %d", static_cast<int>(t->toggles));
  }
}

} // namespace

// Joins the record name, the node details, the state lines and the base class text. Only the node
// details are guarded here: an exception from a later part leaves the method, and
// ThrowRefNodeError then uses its fallback name in place of the whole text.
MSTR RefNode::GetInfo() {
  INode* node = GetNode();
  MSTR text(L"Node: ");
  text += recordName_;
  text.AppendFormat(L" - %d", RecordIdentity(node));
  if (node) {
    // Collected apart from the main text so that a failure halfway leaves no partial lines: if the
    // controller query throws after the base object was described, both are replaced by the single
    // failure line.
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
  AppendStateLines(text, *this, loaded_, overrideFlags_, TestOverrideFlag(OverrideMaterial) != 0, material_);
  text.Append(L"\n");
  text += RefBase::GetInfo();
  return text;
}

// Mode 1 prints a banner with the full state lines and flushes the listener; other values print
// just the name and identity. Neither includes the node details of GetInfo. The record's own text
// is written before the base class prints its part, which keeps the two in order.
void RefNode::PrintInfo(int mode) {
  const int identity = RecordIdentity(GetNode());
  MSTR text;
  if (mode == 1) {
    text.Append(L"\n\n***************************\nRefNode: ");
    text += recordName_;
    text.AppendFormat(L" - %d\n\n", identity);
    AppendStateLines(text, *this, loaded_, overrideFlags_, TestOverrideFlag(OverrideMaterial) != 0, material_);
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
