#include "UIScale.h"

namespace MaxSDK {

float GetUIScaleFactor(int /*monitor*/) { return 1.0f; }

void ScaleFileOpenSaveDialogToolbar(HWND /*childDialog*/) {}

} // namespace MaxSDK
