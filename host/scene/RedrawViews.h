// Viewport redraws: the host draws nothing, but a redraw still happens at the
// moments a real one would (RedrawViews, the script's redrawViews()), and the
// callbacks plug-ins register to act after the next redraw run then.
#pragma once

#include "core/HostTypes.h"

class Interface;

// Called at every viewport redraw, after the views were drawn.
class RedrawViewsCallback {
public:
  virtual ~RedrawViewsCallback() = default;
  virtual void proc(Interface* ip) = 0;
};

// The core interface's redraw-views callbacks. RedrawViews runs every
// registered callback once, in registration order; a callback may
// unregister itself or another while it runs (one unregistered before its
// turn is not called; one registered during the redraw is first called by
// the next). Registering a callback twice keeps one registration. The caller
// keeps the callback alive while it is registered.
void RegisterRedrawViewsCallback(RedrawViewsCallback* cb);
void UnRegisterRedrawViewsCallback(RedrawViewsCallback* cb);
void RedrawViews(TimeValue t);
