// The throw side of the error chain. Each level of a failing operation catches
// what its callees threw, builds its own message ("Error Collecting RefNode",
// or "Unknown Error ..." for an exception that is no MAXException), adds its
// lines and the inner text, and throws one MAXException (code 0) upwards,
// until the outermost operation reports it (ErrorReport.h). None of the
// functions here returns.
#pragma once

#include "core/HostTypes.h"
#include "core/MaxException.h"
#include "core/WStr.h"

class Mtl;
class RefAnim;
class RefMaterial;

// Appends "\nLastOperation: " and the step's label when step is 0 or more
// (the form the records and the helper use; reports outside one reference
// write "Last Operation: ").
void AppendLastOperation(MSTR& text, int step);

// Throws MAXException(message, 0); with an inner exception, its message
// follows after a blank line.
[[noreturn]] void ThrowReferenceError(MSTR message, const MAXException* inner = nullptr);

// The message, the last step (see AppendLastOperation), then as
// ThrowReferenceError.
[[noreturn]] void ThrowWithLastOperation(MSTR message, int step, const MAXException* inner = nullptr);

// The message, then "\n" and the record's info text (its type name when the
// info text cannot be built), then as ThrowReferenceError. Used by the owner
// records when a RefAnim operation fails.
[[noreturn]] void ThrowRefAnimError(RefAnim* record, MSTR message, const MAXException* inner = nullptr);

// The message, then "\n" and the record's info text (when that cannot be
// built: the material's name, or "Unknown Name" without a material); the
// record then lets its material go (reference 0 is deleted), and the rest is
// as ThrowReferenceError. Used by RefMaterial when its creation, collection
// or update fails; those hold the record's busy flag in a scope that has
// ended by the time their catch blocks call this, so the record is not busy.
[[noreturn]] void ThrowRefMaterialError(RefMaterial* record, Mtl* material, MSTR message,
                                        const MAXException* inner = nullptr);
