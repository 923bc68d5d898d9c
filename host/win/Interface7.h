// Interface7: the extension of the core interface that controls the
// material editor's window and tells which of its two editors is in use:
// the compact editor with its numbered slots (Interface::GetMtlSlot) or the
// node-view editor (NodeViewEditor.h). Headless there is no window to draw:
// the host keeps whether it is open, and records every call so tests can
// read what a plug-in asked. The editor mode and the window's state are set
// by the user (here: by tests and scripts through the setters).
//
// It also holds the four viewports (index 0-3), each looking through a
// camera's node, a light's node (a spotlight view) or neither. A viewport
// names its node by handle: a node deleted since, or out of the scene,
// shows nothing. A reset or an open leaves them looking through nothing;
// the open then points them at the nodes the scene file names (a merge
// leaves them alone).
#pragma once

#include "core/HostTypes.h"
#include "core/WStr.h"

#include <vector>

class ViewExp;

class Interface7 {
public:
  virtual ~Interface7() = default;

  // Whether the material editor's window is open (closed at start).
  virtual BOOL IsMtlDlgShowing();
  // Opens the window; nothing when it is open.
  virtual void OpenMtlDlg();
  // Closes the window; nothing when it is closed.
  virtual void CloseMtlDlg();

  // TRUE while the compact editor (the one with slots) is the material
  // editor in use (the start), FALSE while the node-view editor is.
  virtual BOOL IsCompactMtlEditorMode();

  static constexpr int kViewCount = 4;

  // The viewport of index 0-3, or null for another index.
  virtual ViewExp* GetViewExpByIndex(int index);
};

Interface7* GetCOREInterface7();

// The user's side: what a click would change.
void SetMtlDlgShowing(BOOL open);
void SetCompactMtlEditorMode(BOOL compact);

// The calls made through Interface7 since the last clear, by method name
// ("IsMtlDlgShowing", "OpenMtlDlg", "CloseMtlDlg", "IsCompactMtlEditorMode").
const std::vector<MSTR>& GetInterface7Calls();
void ClearInterface7Calls();
