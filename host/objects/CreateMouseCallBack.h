// CreateMouseCallBack: how an object is built with the mouse in a viewport.
// The viewport calls proc for each mouse event with the number of the
// creation point (0 for the press that starts it) and the node's matrix,
// which the handler sets; the answer says whether creation goes on.
#pragma once

#include "core/HostTypes.h"
#include "core/IPoint2.h"
#include "core/Matrix3.h"

class ViewExp;

// Mouse messages.
constexpr int MOUSE_ABORT = 0;
constexpr int MOUSE_POINT = 1;
constexpr int MOUSE_MOVE = 2;
constexpr int MOUSE_DBLCLICK = 3;

// Answers of proc.
constexpr int CREATE_STOP = 0;
constexpr int CREATE_CONTINUE = 1;
constexpr int CREATE_ABORT = -1;

class CreateMouseCallBack {
public:
  virtual ~CreateMouseCallBack() = default;
  virtual int proc(ViewExp* vpt, int msg, int point, int flags, IPoint2 m, Matrix3& mat) = 0;
};
