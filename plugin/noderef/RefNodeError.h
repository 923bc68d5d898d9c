// The error path of every RefNode operation: the operation's catch blocks
// hand their message ("Error Updating RefNode", "Unknown Error ...") and the
// step they reached to ThrowRefNodeError, which describes the record, leaves
// it in a safe state and throws one MAXException upwards (ReferenceError.h).
#pragma once

#include "core/MaxException.h"
#include "core/WStr.h"

class INode;
class RefNode;

// Throws MAXException with: message, "\n", the record's info text (or, when
// that throws, the node's name when a node is given, else "Unknown Name"),
// "\nLastOperation: " and the step's label when step >= 0, then the inner
// text after a blank line. Before throwing, the record is left not busy,
// unloaded (loaded and its remembered copy 0) and without node. A null
// record gives the text without record lines.
[[noreturn]] void ThrowRefNodeError(RefNode* record, INode* node, MSTR message, int step,
                                    const MAXException* inner);
