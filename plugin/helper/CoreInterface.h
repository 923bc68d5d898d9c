// KelvaronsInterface: the core script interface "Kelvarons", through which
// scripts, the manager window and the developer tools reach the reference
// system as a whole: add references (from a path or a file dialog), list,
// reload, reset, duplicate, merge and remove them by position, open and close
// the manager window, show the About box, switch the settings and run
// Advanced Reset. One instance exists per process (GetKelvaronsInterface);
// it registers itself as a core interface when the library loads.
//
// Positions are zero-based here and one-based in scripts; they index the
// helper nodes in the order GetAllKelvarons gives them.
#pragma once

#include "core/BitArray.h"
#include "core/Tab.h"
#include "core/WStr.h"
#include "scene/Interface.h"
#include "script/FPInterface.h"

class INode;
class ReferenceTarget;

class KelvaronsInterface : public FPStaticInterface {
public:
  enum FunctionId : FunctionID {
    kAddKelvaron = 0,
    kAddKelvaronDialog = 1,
    kNumKelvarons = 2,
    kGetKelvaron = 3,
    kGetAllKelvarons = 4,
    kRemoveAllKelvarons = 5,
    kReloadKelvarons = 6,
    kRemoveKelvarons = 7,
    kResetKelvarons = 8,
    kDuplicateKelvarons = 9,
    kMergeKelvarons = 10,
    kOpenManager = 11,
    kCloseManager = 12,
    kIsManagerOpen = 13,
    kAbout = 14,
    kPrintTimes = 17,
    kAction = 18,
    kMergeForNetworkRender = 19,
    kSetMergeForNetworkRender = 20,
    kSaveRefsAsMerged = 21,
    kSetSaveRefsAsMerged = 22,
    kGetShowDuplicatedNamesWarning = 23,
    kSetShowDuplicatedNamesWarning = 24,
    kGetSaveKelvaronsAsMerged = 25,
    kSetSaveKelvaronsAsMerged = 26,
    kAdvancedReset = 27,
  };

  KelvaronsInterface();

  // Creates a frozen helper node named after the file (made unique among the
  // helper nodes) on the current layer, sets its parameters and, when load is
  // TRUE, loads the reference. Answers the node also when the load failed:
  // the load reports its own failures.
  INode* AddKelvaron(const WStr& fileName, const WStr& proxyFileName, BOOL load, BOOL active, BOOL proxyViewport,
                     BOOL proxyRender);
  // Adds the references the user picks in the multi-select file dialog
  // (several inside one batch bracket) and remembers their folder in the INI
  // key LastFileDir. After it, exactly the new references are selected in the
  // manager. Nothing happens when the user cancels.
  void AddKelvaronDialog();

  // The helper nodes of the scene: those whose object reference is a
  // reference helper, in scene-tree order (parents before children).
  int NumKelvarons();
  // Null for a position below 0 or past the last helper node.
  INode* GetKelvaron(int index);
  INodeTab GetAllKelvarons();

  // The operations by position. Nothing happens for a null or empty table or
  // a scene without helper nodes; positions out of range are skipped, and a
  // position given twice acts twice (deletion: once).
  // Reload and reset run inside one batch bracket (opened here unless one is
  // open); merge runs without a bracket of its own.
  void ReloadKelvarons(const Tab<int>* indexes);
  void ResetKelvarons(const Tab<int>* indexes);
  void MergeKelvarons(const Tab<int>* indexes);
  void DuplicateKelvarons(const Tab<int>* indexes);
  // Deletes the helper nodes, which dismisses their references, then
  // refreshes the manager and clears the undo buffer. The removing flag
  // (SetRemovingReferences) is on only while this runs and is cleared on
  // every way out. A failure is written to the listener and shown in the
  // "Reference Error" dialog (not in quiet mode); it does not propagate.
  void RemoveKelvarons(const Tab<int>* indexes);
  void RemoveAllKelvarons();

  // Runs the script "OpenKelvaronsManager()"; a failure shows as the host
  // shows script errors.
  void OpenManager();
  // Closes the manager window and its Advanced Reset dialog when shown.
  void CloseManager();
  BOOL IsManagerOpen();
  // The modal About box (dialog 122) over the host's main window.
  void About();

  // Developer test commands and Advanced Reset (see their operations).
  void Action(int index, ReferenceTarget* ref, FPInterface* iface, int index2, int index3, float value);
  void AdvancedReset(int selection, const BitArray* category, const BitArray* parameters, const Tab<int>* references,
                     const INodeTab* nodes);

protected:
  // Unknown fids answer FPS_NO_SUCH_FUNCTION; a call with fewer arguments
  // than the function declares throws the host's out-of-range error.
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;
};

// The process's one core interface "Kelvarons".
KelvaronsInterface* GetKelvaronsInterface();
