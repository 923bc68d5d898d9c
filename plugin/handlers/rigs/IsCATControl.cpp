/*
 * Recognises a rig control by the interface it answers, not by its class.
 */
#include "handlers/rigs/IsCATControl.h"

#include "refs/Animatable.h"

BOOL IsCATControl(Animatable* anim) {
  return (anim != nullptr && anim->GetInterface(CAT_CONTROL_INTERFACE_ID) != nullptr) ? TRUE : FALSE;
}
