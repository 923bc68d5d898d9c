/*
 * Gives DismissHelper an empty body, so NodePreDeleteCallback's call to it leaves the reference
 * untouched.
 */
#include "helper/SceneNotificationSeams.h"

void DismissHelper(KelvaronsHelper*) {}
