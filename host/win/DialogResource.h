// Dialog resources: the layout of a dialog (caption, size in dialog units,
// font, controls with their ids, kinds, texts and rectangles), registered by
// the module that owns it under a resource id, as a resource file would hold
// them. DialogBoxParamW builds its dialog from these.
#pragma once

#include "core/HostTypes.h"

#include <string>
#include <vector>

struct ControlResource {
  enum class Kind { Static, Edit, Button, DefButton, CheckBox, RadioButton, Custom, ComboBox };
  int id = 0;
  Kind kind = Kind::Static;
  std::wstring text;
  int x = 0, y = 0, width = 0, height = 0;
  // Flags of the control (multi-line, read-only, scrolling, border).
  DWORD style = 0;
};

// One control of a description, its fields in their order.
inline ControlResource DialogControl(int id, ControlResource::Kind kind, const wchar_t* text, int x, int y, int width,
                                     int height, DWORD style = 0) {
  return ControlResource{id, kind, text, x, y, width, height, style};
}

struct DialogResource {
  int id = 0;
  std::wstring caption;
  int width = 0, height = 0; // dialog units
  std::wstring fontName;
  int fontSize = 0;
  DWORD style = 0;
  std::vector<ControlResource> controls;
};

// Edit control and dialog style flags used in descriptions.
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD DS_MODALFRAME = 0x80;

// Registers (or replaces) dialog resource.id of module.
void RegisterDialogResource(HINSTANCE module, DialogResource resource);
// Removes every dialog of module (when it unloads).
void UnregisterDialogResources(HINSTANCE module);
// The registered dialog, or null.
const DialogResource* FindDialogResource(HINSTANCE module, int id);
