// NodeInterfaces: the interfaces one node hands out by Interface_ID
// (NodeDisplay.h, NodeRender.h, SkinPose.h), each working on the node's
// properties through the node's own change path. Each node holds its own.
// Internal to host/scene.
#pragma once

#include "NodeDisplay.h"
#include "NodeRender.h"
#include "SkinPose.h"

class INode;

class NodeInterfaces {
public:
  explicit NodeInterfaces(INode* node);
  NodeInterfaces(const NodeInterfaces&) = delete;
  NodeInterfaces& operator=(const NodeInterfaces&) = delete;

  // The interface of that id, or null. Inline: the node's own GetInterface
  // answers through it, and a capture of a node's settings asks four ids.
  BaseInterface* Find(Interface_ID id) {
    if (id == NODE_DISPLAY_CONTROL_INTERFACE) return &displayControl_;
    if (id == NODE_DISPLAY_EXTRAS_INTERFACE) return &displayExtras_;
    if (id == NODE_GI_PROPERTIES_INTERFACE) return &giProperties_;
    if (id == SKIN_POSE_INTERFACE) return &skinPose_;
    return nullptr;
  }

private:
  class DisplayControl : public INodeDisplayControl {
  public:
    explicit DisplayControl(INode* n) : node(n) {}
    BOOL GetDisplayByLayer() override;
    void SetDisplayByLayer(BOOL onOff) override;
    BOOL GetRenderByLayer() override;
    void SetRenderByLayer(BOOL onOff) override;
    BOOL GetMotionByLayer() override;
    void SetMotionByLayer(BOOL onOff) override;
    BOOL GetGIByLayer() override;
    void SetGIByLayer(BOOL onOff) override;
    INode* node;
  };
  class DisplayExtras : public INodeDisplayExtras {
  public:
    explicit DisplayExtras(INode* n) : node(n) {}
    BOOL GetNeverDegrade() override;
    void SetNeverDegrade(BOOL onOff) override;
    INode* node;
  };
  class GIProperties : public INodeGIProperties {
  public:
    explicit GIProperties(INode* n) : node(n) {}
    BOOL GetGISwitch(int which) override;
    void SetGISwitch(int which, BOOL onOff) override;
    float GetGIValue(int which) override;
    void SetGIValue(int which, float value) override;
    short GetGINbRefineSteps() override;
    void SetGINbRefineSteps(short steps) override;
    INode* node;
  };
  class SkinPose : public ISkinPose {
  public:
    explicit SkinPose(INode* n) : node(n) {}
    Point3 SkinPos() override;
    RotationValue SkinRot() override;
    ScaleValue SkinScale() override;
    void SetSkinPos(const Point3& pos) override;
    void SetSkinRot(const RotationValue& rot) override;
    void SetSkinScaleFactors(const Point3& factors) override;
    void SetSkinScaleOrient(const Quat& orient) override;
    INode* node;
  };

  DisplayControl displayControl_;
  DisplayExtras displayExtras_;
  GIProperties giProperties_;
  SkinPose skinPose_;
};
