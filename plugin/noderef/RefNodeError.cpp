/*
 * Composes the failure text first and lets the record go afterwards, because GetInfo still reads
 * the node that LeaveAfterFailure drops.
 */
#include "noderef/RefNodeError.h"

#include "noderef/RefNode.h"
#include "scene/INode.h"
#include "util/ReferenceError.h"

#include <utility>

void ThrowRefNodeError(RefNode* record, INode* node, MSTR message, int step, const MAXException* inner) {
  message.Append(L"\n");
  MSTR info;
  try {
    // Thrown only to reach the fallback below, so a null record still reports the node's name when
    // a node is given.
    if (!record) throw MAXException(MSTR(L"no record"), 0);
    info = record->GetInfo();
  } catch (...) {
    info = MSTR(L"Unknown Name");
    try {
      if (node) info = MSTR(node->GetName());
    } catch (...) {
      info = MSTR(L"Unknown Name");
    }
  }
  message += info;
  AppendLastOperation(message, step);
  if (record) {
    // What goes wrong while the record lets go must not hide the failure
    // being reported.
    try {
      record->LeaveAfterFailure();
    } catch (...) {
    }
  }
  ThrowReferenceError(std::move(message), inner);
}
