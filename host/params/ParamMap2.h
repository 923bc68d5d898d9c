// Parameter maps: the rollout that shows a parameter block in the command
// panel. A map is made from a block descriptor with an automatic rollout
// (P_AUTO_UI: ParamBlockDesc2::AutoUI names the dialog resource of the
// class's module and the string of the rollout's title) when the class
// descriptor begins editing an object (ClassDesc2::BeginEditParams), and is
// closed when it ends (ClassDesc2::EndEditParams).
//
// The map drives the controls its parameters bind (ParamDef::CheckBox,
// EditBox, RadioButtons) from the block: they show the block's values when
// the rollout opens and whenever the block changes, and a click on a bound
// check box or radio button sets the value. Edit boxes only show their text.
// Every message of the rollout then goes to the owner's user dialog
// procedure, when one is installed, with the scene's current time.
//
// Headless the rollout is a child dialog of the main window; tests and
// scripts find it through the descriptor (GetMap) and press its controls with
// PressDlgButton.
#pragma once

#include "core/HostTypes.h"
#include "core/WStr.h"
#include "params/ParamType.h"
#include "win/WinUser.h"

class IParamBlock2;
class IParamMap2;

// The owner's part of a rollout: it hears every message of the rollout after
// the map has handled it. The map that holds it deletes it (DeleteThis) when
// the rollout closes or another procedure replaces it.
class ParamMap2UserDlgProc {
public:
  virtual ~ParamMap2UserDlgProc() = default;
  // Answers whether the message was handled (TRUE/FALSE).
  virtual INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  virtual void DeleteThis() = 0;
};

class IParamMap2 {
public:
  virtual ~IParamMap2() = default;

  // The rollout's window.
  virtual HWND GetHWnd() = 0;
  // The rollout's title (from the module's string table).
  virtual MSTR GetTitle() = 0;
  // The block the rollout shows; null once the block was deleted.
  virtual IParamBlock2* GetParamBlock() = 0;
  // Installs proc (which may be null), deleting the one installed before;
  // proc first hears WM_INITDIALOG, as if the rollout had just opened.
  virtual void SetUserDlgProc(ParamMap2UserDlgProc* proc) = 0;
  virtual ParamMap2UserDlgProc* GetUserDlgProc() = 0;
  // Brings every bound control up to the block's values.
  virtual void Invalidate() = 0;
};
