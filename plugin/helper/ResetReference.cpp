// Resetting a reference: every override is dropped and the file loaded
// afresh, as if the reference had just been added. Also what the core
// interface's reset by position runs.
#include "helper/CoreInterfaceOperations.h"
#include "helper/KelvaronsHelper.h"
#include "helper/LoadReference.h"

int KelvaronsHelper::Reset() {
  // A dismissal that failed has reported itself and left the helper half
  // dismissed: loading on top of that would merge a second copy beside what
  // is left.
  if (!Dismiss()) return 0;
  return LoadReference(this);
}

void ResetReference(KelvaronsHelper* helper) { helper->Reset(); }
