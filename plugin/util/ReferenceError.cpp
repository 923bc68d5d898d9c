#include "util/ReferenceError.h"

#include "entry/Resources.h"
#include "records/RefAnim.h"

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

void ThrowRefAnimError(RefAnim* record, MSTR message, const MAXException* inner) {
  message.Append(L"\n");
  if (record) {
    MSTR info;
    try {
      record->GetInfo(info);
    } catch (...) {
      // A record whose info cannot be built is still named by its type.
      info = MSTR();
      try {
        record->GetTypeName(info);
      } catch (...) {
        info = MSTR();
      }
    }
    message += info;
  }
  ThrowReferenceError(std::move(message), inner);
}
