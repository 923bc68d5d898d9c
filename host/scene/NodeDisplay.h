// The display interfaces a node hands out through
// GetInterface(Interface_ID): INodeDisplayControl (the node's "by layer"
// switches: whether its display, rendering, motion blur and global
// illumination settings follow its layer) and INodeDisplayExtras (display
// settings beyond the node's own switches). The switches are stored and saved
// with the node; the stand-in draws and renders nothing, so they change
// nothing else. Every setter is undoable and, when the value changes, tells
// the node's dependents what the node's own setters of that family tell
// (REFMSG_NODE_DISPLAY_PROP_CHANGED or REFMSG_NODE_RENDERING_PROP_CHANGED)
// and broadcasts the family's notification with the node.
#pragma once

#include "core/BaseInterface.h"
#include "core/HostTypes.h"

constexpr Interface_ID NODE_DISPLAY_CONTROL_INTERFACE{0x44E025F8, 0x6B071E44};
constexpr Interface_ID NODE_DISPLAY_EXTRAS_INTERFACE{0x44EF2511, 0x6B071E99};

class INodeDisplayControl : public BaseInterface {
public:
  Interface_ID GetID() override { return NODE_DISPLAY_CONTROL_INTERFACE; }
  // A display setting (NOTIFY_NODE_DISPLAY_PROPS_CHANGED).
  virtual BOOL GetDisplayByLayer() = 0;
  virtual void SetDisplayByLayer(BOOL onOff) = 0;
  // Render settings (NOTIFY_NODE_RENDER_PROPS_CHANGED).
  virtual BOOL GetRenderByLayer() = 0;
  virtual void SetRenderByLayer(BOOL onOff) = 0;
  virtual BOOL GetMotionByLayer() = 0;
  virtual void SetMotionByLayer(BOOL onOff) = 0;
  virtual BOOL GetGIByLayer() = 0;
  virtual void SetGIByLayer(BOOL onOff) = 0;
};

class INodeDisplayExtras : public BaseInterface {
public:
  Interface_ID GetID() override { return NODE_DISPLAY_EXTRAS_INTERFACE; }
  // Whether the views keep drawing the node whole while they degrade the
  // rest of the scene (a display setting).
  virtual BOOL GetNeverDegrade() = 0;
  virtual void SetNeverDegrade(BOOL onOff) = 0;
};
