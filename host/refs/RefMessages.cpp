/*
 * Counts nested disable calls; a surplus enable leaves the count at zero.
 */
#include "ReferenceTarget.h"

int refmsgs_detail::disabled = 0;

void DisableRefMsgs() { ++refmsgs_detail::disabled; }

void EnableRefMsgs() {
  if (refmsgs_detail::disabled > 0) --refmsgs_detail::disabled;
}
