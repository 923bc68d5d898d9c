// The character-rig control test the kind classifier asks of controllers.
#pragma once

#include "core/ClassId.h"
#include "core/HostTypes.h"

class Animatable;

// The interface that every control of a character rig answers.
constexpr Interface_ID CAT_CONTROL_INTERFACE_ID(0x00D83DC1, 0x4C851B6C);

// TRUE when anim answers the rig control interface; FALSE for null. Asks
// nothing else of it.
BOOL IsCATControl(Animatable* anim);
