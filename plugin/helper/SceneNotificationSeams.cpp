#include "helper/SceneNotificationSeams.h"

void ReloadRenderSwapped() {}

void DismissHelper(KelvaronsHelper*) {}

void RenameHelperPrefix(KelvaronsHelper*, const MSTR&, const MSTR&) {}
