// The whole-reference operations the core interface hands on: reset, merge
// for good and duplicate by position, the developer test commands and
// Advanced Reset. Each is defined with its operation.
#pragma once

#include "core/BitArray.h"
#include "core/Tab.h"
#include "scene/Interface.h"

class FPInterface;
class KelvaronsHelper;
class ReferenceTarget;

// The helper mixin's Reset: drops the reference's overrides and loads it
// afresh.
void ResetReference(KelvaronsHelper* helper);
// The helper mixin's Merge: makes the merged content the scene's own and
// removes the reference.
void MergeReference(KelvaronsHelper* helper);
// Duplicates the references at the positions (zero-based, helper-node order).
void DuplicateReferences(const Tab<int>& indexes);
// A developer test command by number.
void RunDeveloperAction(int index, ReferenceTarget* ref, FPInterface* iface, int index2, int index3, float value);
// A partial reset of the chosen categories and parameters of the chosen
// references or nodes.
void RunAdvancedReset(int selection, const BitArray* category, const BitArray* parameters, const Tab<int>* references,
                      const INodeTab* nodes);
