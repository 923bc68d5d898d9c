// The duplicate of whole references: each chosen helper node is cloned with
// its overridden records and the nodes local objects depend on, then every
// copy merges its file afresh and re-applies the overrides it was cloned
// with. The core interface's DuplicateKelvarons runs it through
// DuplicateReferences (declared with the core interface's operations in
// CoreInterfaceOperations.h); the scene save shares RestoreRefNodes.
//
// Hazards: DuplicateReferences reports nothing itself. An error passes on to
// the caller, but only after the sources are put back: the operation state
// it found, the records' loaded state, and the nodes it set aside behind
// placeholder nodes, which get their dependents back.
#pragma once

class KelvaronsHelper;

// Gives every node record of helper, in index order, back what collecting it
// for a save or a duplicate changed (RefBase::RestoreAfterSave).
void RestoreRefNodes(KelvaronsHelper* helper);
