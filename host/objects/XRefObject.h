// XRefObject: the host's external-reference object (SuperClassID 0x60,
// Class_ID (0x92AAB38C, 0)): an object that stands for an item of another
// scene file, with a proxy file and item shown in its place when asked. The
// stand-in loads nothing from those files; it holds the names and switches.
//
// It hands out three interfaces by Interface_ID:
// - IXRefItem: the source file (an asset) and item, and whether the item
//   waits for the external-reference manager's update;
// - IXRefProxy: the proxy file and item and the display and render switches;
// - the use-local interface, a published mixin whose function 256 answers
//   the use-local switch.
// The external-reference manager is the core interface
// XREF_MANAGER_INTERFACE_ID (XRefManager below).
//
// Every change is undoable and tells the dependents REFMSG_CHANGE, PART_ALL.
// Changing the source file or item of an item that has a source file (a
// re-path) marks the item as waiting for an update.
// Scripts make it with `xrefObject` and reach `.fileName`, `.objectName`,
// `.proxyFileName`, `.proxyObjectName`, `.displayProxy`, `.renderProxy`,
// `.useLocal`, and the read-only `.waitsForUpdate` and `.updateCount`.
#pragma once

#include "Object.h"
#include "assets/AssetUser.h"
#include "script/FPInterface.h"

constexpr Class_ID XREF_OBJECT_CLASS_ID{0x92AAB38C, 0x00000000};
constexpr Interface_ID XREF_ITEM_INTERFACE_ID{0x5FA551F4, 0x442F057C};
constexpr Interface_ID XREF_PROXY_INTERFACE_ID{0x030D59DF, 0x2F06322B};
constexpr Interface_ID XREF_USE_LOCAL_INTERFACE_ID{0x72C913B1, 0x6C3D2940};
constexpr Interface_ID XREF_MANAGER_INTERFACE_ID{0x38575E56, 0x3B852A63};

// The item an external reference stands for. Callers rely on the order of
// these functions.
class IXRefItem : public BaseInterface {
public:
  Interface_ID GetID() override { return XREF_ITEM_INTERFACE_ID; }
  virtual MaxSDK::AssetManagement::AssetUser GetSrcFile() = 0;
  virtual MSTR GetSrcItemName() = 0;
  virtual void SetSource(const MSTR& file, const MSTR& item) = 0;
  // Whether the item waits for XRefManager::UpdateWaitingItems.
  virtual BOOL WaitsForUpdate() = 0;
};

// The proxy shown in the item's place. Callers rely on the order of these
// functions.
class IXRefProxy : public BaseInterface {
public:
  Interface_ID GetID() override { return XREF_PROXY_INTERFACE_ID; }
  virtual MaxSDK::AssetManagement::AssetUser GetProxyFile() = 0;
  virtual MSTR GetProxyItemName() = 0;
  virtual void SetProxyFile(const MSTR& file) = 0;
  virtual void SetProxyItemName(const MSTR& item) = 0;
  virtual BYTE GetDisplayProxy() = 0;
  virtual void SetDisplayProxy(BYTE on) = 0;
  virtual BYTE GetRenderProxy() = 0;
  virtual void SetRenderProxy(BYTE on) = 0;
};

// The external-reference manager: a core interface.
class XRefManager : public FPStaticInterface {
public:
  using FPStaticInterface::FPStaticInterface;
  // Brings every live external-reference item that waits for an update up
  // to date: its wait ends and its update count goes up by one. Without
  // arguments; the only function of the manager the stand-in has.
  virtual void UpdateWaitingItems() = 0;
};

class XRefObject : public Object, public IXRefItem, public IXRefProxy {
public:
  struct State {
    MSTR file;
    MSTR item;
    MSTR proxyFile;
    MSTR proxyItem;
    BYTE displayProxy = 0;
    BYTE renderProxy = 0;
    BYTE useLocal = 0;
    BOOL waiting = FALSE;
    int updates = 0;
  };

  static constexpr USHORT kNamesChunk = 0x0610;
  static constexpr USHORT kSwitchesChunk = 0x0611;

  XRefObject();
  // An item with its first source: it waits for nothing.
  XRefObject(const MSTR& file, const MSTR& item);
  ~XRefObject() override;

  SClass_ID SuperClassID() override { return SYSTEM_CLASS_ID; }
  Class_ID ClassID() override { return XREF_OBJECT_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  BaseInterface* GetInterface(Interface_ID id) override;
  using Object::GetInterface;
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"XRefObject"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  int IsRenderable() override { return 1; }
  // It references nothing.
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  ReferenceTarget* Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  // IXRefItem.
  MaxSDK::AssetManagement::AssetUser GetSrcFile() override;
  MSTR GetSrcItemName() override { return state_.item; }
  void SetSource(const MSTR& file, const MSTR& item) override;
  BOOL WaitsForUpdate() override { return state_.waiting; }
  // IXRefProxy.
  MaxSDK::AssetManagement::AssetUser GetProxyFile() override;
  MSTR GetProxyItemName() override { return state_.proxyItem; }
  void SetProxyFile(const MSTR& file) override;
  void SetProxyItemName(const MSTR& item) override;
  BYTE GetDisplayProxy() override { return state_.displayProxy; }
  void SetDisplayProxy(BYTE on) override;
  BYTE GetRenderProxy() override { return state_.renderProxy; }
  void SetRenderProxy(BYTE on) override;

  BYTE GetUseLocal() const { return state_.useLocal; }
  void SetUseLocal(BYTE on);
  int UpdateCount() const { return state_.updates; }
  // The manager's update of this item (undoable); nothing when it is not
  // waiting.
  void Update();
  // Leaves the use-local interface out (as objects of older files lack it).
  void DropUseLocalInterface() { hasUseLocal_ = false; }

  const State& GetState() const { return state_; }

private:
  class UseLocalInterface : public FPMixinInterface {
  public:
    explicit UseLocalInterface(XRefObject& owner) : owner_(owner) {}
    FPInterfaceDesc* GetDesc() override;

  protected:
    FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

  private:
    XRefObject& owner_;
  };

  void Change(const State& next);
  void Put(const State& state);

  State state_;
  UseLocalInterface useLocal_{*this};
  bool hasUseLocal_ = true;
};
