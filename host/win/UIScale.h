// The host's user-interface scale: the factor a monitor's text and icons are
// scaled by, and the scaling of the open-file dialog's toolbar.
#pragma once

#include "core/HostTypes.h"

namespace MaxSDK {

// The scale factor of a monitor (-1: the default one). Headless the host
// draws at 100 %: 1.0.
float GetUIScaleFactor(int monitor = -1);
// Scales the toolbar of the open-file dialog around the child dialog. The
// headless dialog has no toolbar (its folder is chosen by the policy), so
// there is nothing to scale.
void ScaleFileOpenSaveDialogToolbar(HWND childDialog);

} // namespace MaxSDK
