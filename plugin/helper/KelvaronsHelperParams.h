// The helper's parameter block "KelvaronsHelper_Parameters" (block 0,
// reference 0 of every helper): the ids of its thirteen parameters and its
// descriptor. Every parameter starts from its default; Active is not saved,
// so a helper read from a scene file starts active.
#pragma once

#include "params/ParamType.h"

class ClassDesc2;
class ParamBlockDesc2;

constexpr BlockID KELVARONS_HELPER_PBLOCK_ID = 0;

enum KelvaronsHelperParamID : ParamID {
  PB_ACTIVE = 0,
  PB_FILE_NAME = 1,
  PB_PROXY_FILE_NAME = 2,
  PB_USE_PROXY_IN_VIEWPORT = 3,
  PB_USE_PROXY_IN_RENDER = 4,
  PB_USE_NAME_PREFIX = 5,
  PB_PERSIST_REF = 6,
  // The older two-state form of PB_PERSIST_RELOAD_TYPE; the two are kept in
  // step (KelvaronsPBAccessor and the reload-setting rule of the helper).
  PB_RELOAD_IF_CHANGED = 7,
  PB_SELECTED_IN_MANAGER = 8,
  // A reference target without internal name ("Other").
  PB_OTHER = 9,
  // A bool without internal name ("Hide Duplicated Names Warning").
  PB_HIDE_DUP_NAMES_WARNING = 10,
  PB_OVERLAY = 11,
  PB_PERSIST_RELOAD_TYPE = 12,
};

// Values of PB_PERSIST_RELOAD_TYPE: what happens to the reference after a
// scene that holds it is opened.
enum PersistReloadType : int {
  RELOAD_WHEN_FILE_EXISTS = 0,
  RELOAD_WHEN_FILE_CHANGED = 1,
  RELOAD_NEVER = 2,
};

// The block's descriptor; it belongs to the helper's class descriptor.
ParamBlockDesc2* GetKelvaronsHelperParamDesc();
// Makes the descriptor for cd on the first call (the class descriptor does,
// when it is made) and answers it on every call.
ParamBlockDesc2* MakeKelvaronsHelperParamDesc(ClassDesc2* cd);
