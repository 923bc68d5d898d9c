// The batch bracket: every operation that changes references in bulk (load,
// unload, reload, reset, dismiss, duplicate, merge, Advanced Reset, and the
// scripting and manager-window calls that run several of these) runs between
// PreProcess and PostProcess. The bracket makes the host's user interface
// safe for the scene surgery in between and puts it back afterwards: the
// command panel leaves objects that may vanish, the material editor's window
// closes, material-editor slots and node-view nodes that show tracked
// materials are parked, selection-set membership is pushed to the node
// records, and the batch's start and end are broadcast.
//
// Hazard: brackets do not nest. An operation opens one only when IsOpen()
// answers FALSE, and then closes it itself; an operation running inside
// another's batch must not call PreProcess or PostProcess. Main thread only.
#pragma once

#include "core/HostTypes.h"

// Broadcast (no call parameter) by PreProcess once the user interface is
// parked, before the operation stamp moves on.
constexpr int NOTIFY_KV_PRE_PROCESS = 0xDFA6;
// PostProcess broadcasts NOTIFY_KV_DEFERRED_REBUILD (0xDFA7, records/RefBase.h)
// first thing.

class BatchBracket {
public:
  // Opens the batch: sets the batch flag, closes the material editor's
  // window (remembering it was open), moves the command panel to the create
  // panel unless it shows a reference helper, parks the material editor,
  // pushes selection sets to the node records, closes Particle View,
  // broadcasts NOTIFY_KV_PRE_PROCESS and advances the operation stamp.
  // A failure is reported ("Error In PreProcess") and not passed on; the
  // batch flag stays set, so the caller still calls PostProcess, and the
  // operation state is the one PreProcess found, as after a success.
  static void PreProcess();

  // Closes the batch, undoing what PreProcess parked. Each restore step runs
  // on its own: a failing step is reported ("Error In PostProcess") and the
  // following steps still run. The batch flag is cleared at the end in every
  // case; the operation state is restored, or Idle after a failure.
  static void PostProcess();

  // The batch flag: TRUE from PreProcess to the end of PostProcess.
  static BOOL IsOpen();
  // Clears the batch flag without restoring anything: for the handlers of a
  // scene reset, new scene or scene open, after which nothing parked is left.
  static void ClearFlag();

  // The parking of the compact material editor's slots. Park: only while
  // the host's compact editor is in use, each slot whose material or map is
  // tracked by RefAnim records is held by the "KVCMEHolder" node and shows
  // one shared new standard material meanwhile. Restore puts back what the
  // holder now holds (a reloaded material in place of the old one) and
  // deletes the holder node.
  static void ParkMaterialEditorSlots();
  static void RestoreMaterialEditorSlots();

  // The parking of the node-view editor. Store: every view node whose
  // target is tracked by RefAnim records is remembered (view, position,
  // target, the target's material-related dependents) and removed from its
  // view; a tracked controller's untracked dependents point at a default
  // controller meanwhile. Restore gives the dependents their target back,
  // shows it again at its place in each view still open, and moves nodes
  // stranded beyond a million units back near the origin.
  static void StoreSlateEditorState();
  static void RestoreSlateEditorState();
};

class Animatable;

// TRUE for a controller, a material or a texture map; for a parameter block
// (2), whether its owner is a material-related maker; for anything else,
// whether some material-related maker depends on it (depth first).
BOOL IsMaterialRelated(Animatable* object);
