#include "util/ReferenceError.h"

#include "entry/Resources.h"
#include "mtl/MtlBase.h"
#include "records/RefAnim.h"
#include "records/RefMaterial.h"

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

void ThrowRefMaterialError(RefMaterial* record, Mtl* material, MSTR message, const MAXException* inner) {
  message.Append(L"\n");
  MSTR info;
  try {
    if (record) info = record->GetInfo();
  } catch (...) {
    info = MSTR(L"Unknown Name");
    try {
      if (material) info = material->GetName();
    } catch (...) {
      info = MSTR(L"Unknown Name");
    }
  }
  message += info;
  if (record) {
    // The record keeps nothing of a failed operation; what goes wrong while
    // it lets go must not hide the failure being reported.
    try {
      record->DeleteReference(0);
    } catch (...) {
    }
  }
  ThrowReferenceError(std::move(message), inner);
}
