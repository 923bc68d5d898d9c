// The controllers the host gives a value that starts to be animated: a
// parameter set while animating, a new node's transform. Each call makes a
// new controller holding no keys and the neutral value.
#pragma once

class Control;

// A float key controller (CTRL_FLOAT_CLASS_ID).
Control* NewDefaultFloatController();
// A point3 key controller (CTRL_POINT3_CLASS_ID).
Control* NewDefaultPoint3Controller();
