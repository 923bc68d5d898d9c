#include "helper/SceneNotificationSeams.h"

void PreSaveCallback(void*, NotifyInfo*) {}

void PostSaveCallback(void*, NotifyInfo*) {}

void DismissHelper(KelvaronsHelper*) {}

void RenameHelperPrefix(KelvaronsHelper*, const MSTR&, const MSTR&) {}
