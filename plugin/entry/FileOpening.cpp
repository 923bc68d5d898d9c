/*
 * Tracks scene opening in one process-wide flag, driven by two notification handlers.
 */
#include "entry/FileOpening.h"

namespace {

// Not a counter: one post-open clears it.
int fileOpening = 0;

} // namespace

int IsFileOpening() { return fileOpening; }

void OnSystemStartup(void*, NotifyInfo*) {
  RegisterNotification(OnFilePreOpen, nullptr, NOTIFY_FILE_PRE_OPEN);
  RegisterNotification(OnFilePostOpen, nullptr, NOTIFY_FILE_POST_OPEN);
}

void OnFilePreOpen(void*, NotifyInfo*) { fileOpening = 1; }

void OnFilePostOpen(void*, NotifyInfo*) { fileOpening = 0; }
