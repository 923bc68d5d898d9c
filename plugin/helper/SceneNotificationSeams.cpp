#include "helper/SceneNotificationSeams.h"

void DismissHelper(KelvaronsHelper*) {}

void RenameHelperPrefix(KelvaronsHelper*, const MSTR&, const MSTR&) {}
