// The plug-in's resources: its module instance handle, the ids of its string
// table (texts in StringTable.inc) and GetString, and its dialog and control
// ids. Step-label ids (81-165) are named in util/StepLabels.h.
#pragma once

#include "core/HostTypes.h"

// The module instance handle, stored when the process attaches the library;
// null before that.
HINSTANCE GetModuleInstance();

// The text of string-table entry id, loaded into the one shared buffer of 512
// wide characters (a longer entry is cut to 511). Null when the module
// instance handle is not set or the entry is missing or empty. The next call
// overwrites the buffer: a caller that needs two texts at once copies the first.
const MCHAR* GetString(int id);

// Size of the buffer GetString loads into, terminating null included.
constexpr int kStringBufferSize = 512;

// String-table ids.
enum StringId : int {
  IDS_LIB_DESCRIPTION = 1,
  IDS_CATEGORY = 2,

  // Class names (also the records' type names).
  IDS_CLASS_KELVARONS_HELPER = 3,
  IDS_CLASS_REFANIM_MULTI_SUB_MTL = 6,
  IDS_CLASS_REFANIM_REACTION = 10,
  IDS_CLASS_REFANIM_INDEP_REFS = 14,
  IDS_CLASS_REFNODE = 15,
  IDS_CLASS_REFANIM_CA = 19,
  IDS_CLASS_REFANIM_LIST_CTRL = 20,
  IDS_CLASS_REFBASE = 24,
  IDS_CLASS_REFANIM_BEVEL_PROFILE = 25,
  IDS_CLASS_REFMATERIAL = 26,
  IDS_CLASS_REFHOLDER = 27,
  IDS_CLASS_REFANIM_WITH_REFS = 28,
  IDS_CLASS_REFANIM_LOC_DEP = 29,
  IDS_CLASS_REFANIM_LINK_CTRL = 31,
  IDS_CLASS_REFANIM_EULER = 33,
  IDS_CLASS_REFANIM_BIP = 34,
  IDS_CLASS_REFANIM_POINT_OBJ = 44,
  IDS_CLASS_REFANIM_STD_LIGHT = 45,
  IDS_CLASS_REFANIM_POINT_MOD = 46,
  IDS_CLASS_REFANIM_MOD = 48,
  IDS_CLASS_REFANIM_WITH_REFS_MOD = 49,
  IDS_CLASS_REFANIM_SKIN = 55,
  IDS_CLASS_REFANIM_MORPHER = 56,
  IDS_CLASS_REFANIM_PRS = 57,
  IDS_CLASS_REFANIM_RWMS = 58,
  IDS_CLASS_REFANIM_TEXT = 59,
  IDS_CLASS_REFANIM_LINKED_XFORM = 60,
  IDS_CLASS_REFANIM_CLOTH = 61,
  IDS_CLASS_REFANIM_CONSTRAINT = 62,
  IDS_CLASS_REFANIM_CAT = 63,
  IDS_CLASS_REFANIM_CAM = 68,
  IDS_CLASS_REFANIM_BOOLEAN = 69,
  IDS_CLASS_REFANIM_TEXT_PLUS = 70,
  IDS_CLASS_REFANIM_DERIV_OBJ = 71,
  IDS_CLASS_REFANIM_LAYER_CTRL = 72,
  IDS_CLASS_REFANIM_XREF = 73,
  IDS_CLASS_REFANIM_CONTAINER = 74,
  IDS_CLASS_REFANIM_CAT_CTRL = 76,
  IDS_CLASS_REFANIM_DATA_CHANNEL = 79,
  IDS_CLASS_REFANIM_PF_TEST = 132,
  IDS_CLASS_EMPTY_SHAPE = 138,
  IDS_CLASS_REFANIM_RAIL_CLONE = 139,
  IDS_CLASS_REFANIM_BIP_CTRL = 159,
  IDS_CLASS_REFANIM_FOREST = 160,
  IDS_CLASS_REFANIM_LINK_TM = 163,
  IDS_CLASS_REFANIM = 210,
  IDS_CLASS_REFANIM_PBLOCK = 211,
  IDS_CLASS_REFANIM_PBLOCK2 = 212,
  IDS_CLASS_EMPTY_BASE_OBJECT = 218,
  IDS_CLASS_EMPTY_CONTROLLER = 225,
  IDS_CLASS_REFANIM_PF_SOURCE = 253,
  IDS_CLASS_REFANIM_MTL = 257,
  IDS_CLASS_REFANIM_TEXMAP = 258,

  // The helper's parameter block: rollout title, parameter labels, file filter.
  IDS_PARAMETERS = 4,
  IDS_MAIN_FILE_PATH = 5,
  IDS_MAX_FILE_FILTER = 8,
  IDS_USE_PROXY_IN_VIEWPORT = 16,
  IDS_USE_PROXY_IN_RENDER = 17,
  IDS_ACTIVE = 47,
  IDS_PERSIST_REFERENCE = 51,
  IDS_RELOAD_IF_CHANGED = 52,
  IDS_USE_NAME_PREFIX = 54,
  IDS_SELECTED_IN_MANAGER = 67,
  IDS_HIDE_DUPLICATED_NAMES_WARNING = 80,
  IDS_OTHER = 130,
  IDS_OVERLAY = 131,
  IDS_PERSIST_RELOAD_TYPE = 158,
  IDS_PROXY_FILE_NAME = 208,

  // Pseudo-levels of sub-animatable paths.
  IDS_PATH_TAB_ITEM = 30,
  IDS_PATH_VIS = 36,
  IDS_PATH_MODS = 37,
  IDS_PATH_TM = 38,
  IDS_PATH_BO = 39,
  IDS_PATH_IMBM = 41,
  IDS_PATH_MBO = 42,

  // Settings keys and the file dialog's history title.
  IDS_PRINT_TIMES = 133,
  IDS_FILE_HISTORY_TITLE = 134,
  IDS_LAST_FILE_NAME = 135,
  IDS_LAST_FILE_PATH = 136,
  IDS_LAST_FILE_DIR = 137,

  // File and asset names.
  IDS_SAVE_XREF_ASSET = 7,
  IDS_BIP_DATA_FILE = 35,
  IDS_CAT_WELDED_LEAVES_PRESET = 65,
  IDS_BIP_MIXER_DATA_FILE = 162,

  // Undo record names of the manager window.
  IDS_UNDO_PARAMETER_CHANGE = 167,
  IDS_UNDO_SELECTION_CHANGE = 168,
};

// Dialogs and their controls.
constexpr int IDD_REFERENCE_ERROR = 132;
constexpr int IDC_REFERENCE_ERROR_TEXT = 1023;
