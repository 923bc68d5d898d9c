/*
 * Builds the one descriptor of the helper's parameter block: names, defaults, rollout controls and
 * the accessor that reacts to changes. The class descriptor has it made and then owns the lookup,
 * so later callers reach it through GetKelvaronsHelperParamDesc. Parameters that carry the
 * accessor have their reads and writes pass through KelvaronsPBAccessor; UseProxyInRender,
 * SelectedInManager, Overlay and the two unnamed ones are plain stored values.
 */
#include "helper/KelvaronsHelperParams.h"

#include "entry/Resources.h"
#include "helper/KelvaronsHelper.h"
#include "helper/KelvaronsHelperRollout.h"
#include "helper/KelvaronsPBAccessor.h"
#include "assets/AssetUser.h"
#include "params/ParamBlockDesc2.h"

// cd matters only on the first call, because desc is a function static; a later call with another
// cd still answers the descriptor bound to the first.
ParamBlockDesc2* MakeKelvaronsHelperParamDesc(ClassDesc2* cd) {
  // Creation values are not sticky: every parameter resets to its default.
  constexpr int kFlags = P_RESET_DEFAULT;
  // All parameters with an accessor share this one object. The static desc is built with the
  // pointer from the first call, so the accessor must live as long as desc does.
  KelvaronsPBAccessor* accessor = GetKelvaronsPBAccessor();
  // P_AUTO_CONSTRUCT lets the host create the block itself and store it as the reference numbered
  // PBLOCK_REF, which is why that number is passed here. The parameter ids identify values in
  // saved scenes, so a new parameter needs a new id and an existing id must keep its meaning.
  // ReloadIfChanged has no control of its own; the user picks the setting through the radio
  // buttons of PersistReloadType, listed in the order of its values 0 to 2.
  static ParamBlockDesc2 desc(
      KELVARONS_HELPER_PBLOCK_ID, L"KelvaronsHelper_Parameters", 0, cd, P_AUTO_CONSTRUCT, KelvaronsHelper::PBLOCK_REF,
      {
          ParamDef(PB_ACTIVE, L"Active", TYPE_BOOL, kFlags | P_TRANSIENT)
              .LocalName(IDS_ACTIVE)
              .Default(1)
              .CheckBox(IDC_HELPER_ACTIVE)
              .Accessor(accessor),
          ParamDef(PB_FILE_NAME, L"FileName", TYPE_FILENAME, kFlags)
              .LocalName(IDS_MAIN_FILE_PATH)
              .Default(L"")
              .EditBox(IDC_HELPER_FILE_NAME)
              .AssetTypeID(MaxSDK::AssetManagement::kExternalLink)
              .Accessor(accessor),
          ParamDef(PB_PROXY_FILE_NAME, L"ProxyFileName", TYPE_FILENAME, kFlags)
              .LocalName(IDS_PROXY_FILE_NAME)
              .Default(L"")
              .EditBox(IDC_HELPER_PROXY_FILE_NAME)
              .AssetTypeID(MaxSDK::AssetManagement::kExternalLink)
              .Accessor(accessor),
          ParamDef(PB_USE_PROXY_IN_VIEWPORT, L"UseProxyInViewport", TYPE_BOOL, kFlags)
              .LocalName(IDS_USE_PROXY_IN_VIEWPORT)
              .Default(0)
              .CheckBox(IDC_HELPER_PROXY_VIEWPORT)
              .Accessor(accessor),
          ParamDef(PB_USE_PROXY_IN_RENDER, L"UseProxyInRender", TYPE_BOOL, kFlags)
              .LocalName(IDS_USE_PROXY_IN_RENDER)
              .Default(0)
              .CheckBox(IDC_HELPER_PROXY_RENDER),
          ParamDef(PB_USE_NAME_PREFIX, L"UseNamePrefix", TYPE_BOOL, kFlags)
              .LocalName(IDS_USE_NAME_PREFIX)
              .Default(0)
              .CheckBox(IDC_HELPER_NAME_PREFIX)
              .Accessor(accessor),
          ParamDef(PB_PERSIST_REF, L"PersistRef", TYPE_BOOL, kFlags)
              .LocalName(IDS_PERSIST_REFERENCE)
              .Default(0)
              .CheckBox(IDC_HELPER_PERSIST)
              .Accessor(accessor),
          ParamDef(PB_RELOAD_IF_CHANGED, L"ReloadIfChanged", TYPE_BOOL, kFlags)
              .LocalName(IDS_RELOAD_IF_CHANGED)
              .Default(0)
              .Accessor(accessor),
          ParamDef(PB_SELECTED_IN_MANAGER, L"SelectedInManager", TYPE_BOOL, kFlags)
              .LocalName(IDS_SELECTED_IN_MANAGER)
              .Default(1),
          ParamDef(PB_OTHER, L"", TYPE_REFTARG, kFlags).LocalName(IDS_OTHER),
          ParamDef(PB_HIDE_DUP_NAMES_WARNING, L"", TYPE_BOOL, kFlags)
              .LocalName(IDS_HIDE_DUPLICATED_NAMES_WARNING)
              .Default(0),
          ParamDef(PB_OVERLAY, L"Overlay", TYPE_BOOL, kFlags)
              .LocalName(IDS_OVERLAY)
              .Default(0)
              .CheckBox(IDC_HELPER_OVERLAY),
          ParamDef(PB_PERSIST_RELOAD_TYPE, L"PersistReloadType", TYPE_INT, kFlags)
              .LocalName(IDS_PERSIST_RELOAD_TYPE)
              .Default(RELOAD_WHEN_FILE_CHANGED)
              .Range(RELOAD_WHEN_FILE_EXISTS, RELOAD_NEVER)
              .RadioButtons({IDC_HELPER_RELOAD_ALWAYS, IDC_HELPER_RELOAD_IF_CHANGED, IDC_HELPER_RELOAD_MANUALLY})
              .Accessor(accessor),
      });
  // Attaches the rollout once, after desc is complete. The control ids named in the definitions
  // above must exist in the IDD_HELPER_ROLLOUT dialog.
  [[maybe_unused]] static const bool rollout = (desc.AutoUI(IDD_HELPER_ROLLOUT, IDS_PARAMETERS), true);
  return &desc;
}

// Goes through the class descriptor rather than the static above, so a first call from anywhere
// makes the class descriptor, and with it this block, bound to the right class.
ParamBlockDesc2* GetKelvaronsHelperParamDesc() {
  return GetKelvaronsHelperDesc()->GetParamBlockDescByID(KELVARONS_HELPER_PBLOCK_ID);
}
