/*
 * Cuts a text off at its first colon.
 */
#include "util/NameUtils.h"

WStr GetNameBeforeColon(const WStr& text) {
  const int colon = text.first(L':');
  return colon < 0 ? text : text.Substr(0, colon);
}
