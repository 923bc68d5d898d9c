// Which map of a material shows in the viewport: the map's kShownInViewport
// bit, one map a material. A change tells the material's dependents
// REFMSG_CHANGE with part id kViewportMapPart. Not undoable, as the editor's
// display switches are not.
#include "MtlBase.h"
#include "ViewportMaps.h"
#include "params/IParamBlock2.h"
#include "scene/Interface.h"

namespace {

void ClearShownMaps(Mtl* mtl) {
  while (Texmap* shown = mtl->GetActiveTexmap()) shown->ClearMtlFlag(MtlBase::kShownInViewport);
}

} // namespace

void Interface::ActivateTexture(Texmap* map, Mtl* mtl, int) {
  if (!map || !mtl) return;
  ClearShownMaps(mtl);
  map->SetMtlFlag(MtlBase::kShownInViewport);
  mtl->NotifyDependents(FOREVER, kViewportMapPart, REFMSG_CHANGE);
}

void Interface::DeActivateTexture(Texmap* map, Mtl* mtl, int) {
  if (!map || !mtl) return;
  map->ClearMtlFlag(MtlBase::kShownInViewport);
  mtl->NotifyDependents(FOREVER, kViewportMapPart, REFMSG_CHANGE);
}
