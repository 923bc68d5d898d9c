#include "util/ReferenceError.h"

#include "entry/Resources.h"

#include <utility>

void AppendLastOperation(MSTR& text, int step) {
  if (step < 0)
    return;
  text.Append(L"\nLastOperation: ");
  text.Append(GetString(step));
}

void ThrowReferenceError(MSTR message, const MAXException* inner) {
  if (inner) {
    message.Append(L"\n\n");
    message += inner->ErrorMessage();
  }
  throw MAXException(std::move(message), 0);
}

void ThrowWithLastOperation(MSTR message, int step, const MAXException* inner) {
  AppendLastOperation(message, step);
  ThrowReferenceError(std::move(message), inner);
}
