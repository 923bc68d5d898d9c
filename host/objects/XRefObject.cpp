/*
 * Implements an external-reference item whose editable data is one State struct, and a manager
 * that updates the items marked as waiting. Each setter alters a copy of the state and passes it
 * to Change, which ignores edits without effect, records undo while the hold is on, and calls Put
 * to store and notify. Pointing an existing source elsewhere also marks the item as waiting, and
 * Update later clears the mark and counts the update. Items enter a shared set on construction and
 * leave it on destruction, and the manager works from that set.
 */
#include "XRefObject.h"

#include "anim/StateRestore.h"
#include "assets/IAssetManager.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "plugins/StandInClassDesc.h"
#include "plugins/ClassDirectory.h"
#include "script/FPParams.h"
#include "script/FPValue.h"
#include "undo/Hold.h"

#include <unordered_set>

using MaxSDK::AssetManagement::AssetUser;
using MaxSDK::AssetManagement::IAssetManager;
using MaxSDK::AssetManagement::kXRefAsset;

namespace {

StandInClassDesc<XRefObject> xrefDesc(L"XRefObject", L"XRefObject", SYSTEM_CLASS_ID, XREF_OBJECT_CLASS_ID);

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&xrefDesc, whyNot);
}();

// Every live item, so the manager's update finds them by lookup. Never
// destroyed: items may be freed while the process exits.
std::unordered_set<XRefObject*>& LiveItems() {
  static auto* items = new std::unordered_set<XRefObject*>;
  return *items;
}

constexpr FunctionID kUseLocalFunction = 256;
constexpr FunctionID kUpdateFunction = 0;

// Built on the first call and kept from then on, because GetDesc hands out its address.
FPInterfaceDesc& UseLocalDesc() {
  static FPInterfaceDesc* desc = [] {
    auto* d = new FPInterfaceDesc(XREF_USE_LOCAL_INTERFACE_ID, L"XRefUseLocal", 0, nullptr, FP_MIXIN);
    d->AppendFunction(FPFunctionDef::Make(kUseLocalFunction, L"getUseLocal", TYPE_BOOL, {}));
    return d;
  }();
  return *desc;
}

class XRefManagerImpl : public XRefManager {
public:
  XRefManagerImpl() : XRefManager(XREF_MANAGER_INTERFACE_ID, L"XRefManager", 0, nullptr, FP_CORE) {
    AppendFunction(FPFunctionDef::Make(kUpdateFunction, L"updateWaitingItems", TYPE_VOID, {}));
  }
  void UpdateWaitingItems() override {
    // A dependent may delete an item on its message: the items are copied
    // first and each is looked up again before its update.
    const std::vector<XRefObject*> items(LiveItems().begin(), LiveItems().end());
    for (XRefObject* item : items)
      if (LiveItems().count(item)) item->Update();
  }

protected:
  // Update is the one function known here. It has type void, so the result value stays untouched.
  FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue&, FPParams*) override {
    if (fid != kUpdateFunction) return FPS_NO_SUCH_FUNCTION;
    UpdateWaitingItems();
    return FPS_OK;
  }
};

XRefManagerImpl theXRefManager;

// Compares the text exactly, so two paths that differ only in letter case count as different.
bool Same(const MSTR& a, const MSTR& b) { return std::wstring(a.data()) == std::wstring(b.data()); }

// A field added to State has to be compared here too, or Change would drop an edit that touches
// nothing else.
bool SameState(const XRefObject::State& a, const XRefObject::State& b) {
  return Same(a.file, b.file) && Same(a.item, b.item) && Same(a.proxyFile, b.proxyFile) &&
         Same(a.proxyItem, b.proxyItem) && a.displayProxy == b.displayProxy && a.renderProxy == b.renderProxy &&
         a.useLocal == b.useLocal && a.waiting == b.waiting && a.updates == b.updates;
}

// Each string gets a chunk of its own with the same ID, so Load tells the strings apart by their
// position alone.
IOResult WriteString(ISave* isave, const MSTR& text) {
  isave->BeginChunk(0x0001);
  const IOResult res = isave->WriteWString(text.data());
  isave->EndChunk();
  return res;
}

} // namespace

XRefObject::XRefObject() { LiveItems().insert(this); }

// Fills the fields directly: the first source causes no waiting mark, undo record or message.
XRefObject::XRefObject(const MSTR& file, const MSTR& item) : XRefObject() {
  state_.file = file;
  state_.item = item;
}

XRefObject::~XRefObject() { LiveItems().erase(this); }

void XRefObject::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"XRefObject"); }

BaseInterface* XRefObject::GetInterface(Interface_ID id) {
  if (id == XREF_ITEM_INTERFACE_ID) return static_cast<IXRefItem*>(this);
  if (id == XREF_PROXY_INTERFACE_ID) return static_cast<IXRefProxy*>(this);
  // An item without the use-local feature answers null here and does not pass the question on to
  // the base class.
  if (id == XREF_USE_LOCAL_INTERFACE_ID) return hasUseLocal_ ? &useLocal_ : nullptr;
  return Object::GetInterface(id);
}

// Stores and notifies without recording undo. The undo record calls this and not Change, so that
// undo and redo make no records of their own.
void XRefObject::Put(const State& state) {
  state_ = state;
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

// The undo record takes complete snapshots of the states before and after, so it has to be built
// before Put overwrites state_.
void XRefObject::Change(const State& next) {
  if (SameState(next, state_)) return;
  if (theHold.Holding())
    theHold.Put(new StateRestore<XRefObject, State>(
        this, state_, next, [](XRefObject& obj, const State& s) { obj.Put(s); }, L"XRefObjectRestore"));
  Put(next);
}

AssetUser XRefObject::GetSrcFile() { return IAssetManager::GetInstance()->GetAsset(state_.file.data(), kXRefAsset); }

AssetUser XRefObject::GetProxyFile() {
  return IAssetManager::GetInstance()->GetAsset(state_.proxyFile.data(), kXRefAsset);
}

// Going from file "a" to file "b" sets waiting, while going from an empty file name to "a" does
// not. Setting the same file and item again leaves the state equal, and Change then does nothing.
void XRefObject::SetSource(const MSTR& file, const MSTR& item) {
  State next = state_;
  next.file = file;
  next.item = item;
  // Only a re-path waits for the update: a new item gets its first source.
  if (state_.file.Length() > 0 && (!Same(file, state_.file) || !Same(item, state_.item))) next.waiting = TRUE;
  Change(next);
}

void XRefObject::SetProxyFile(const MSTR& file) {
  State next = state_;
  next.proxyFile = file;
  Change(next);
}

void XRefObject::SetProxyItemName(const MSTR& item) {
  State next = state_;
  next.proxyItem = item;
  Change(next);
}

// Any nonzero byte is stored as 1, so passing 5 when the switch is already 1 counts as no change.
void XRefObject::SetDisplayProxy(BYTE on) {
  State next = state_;
  next.displayProxy = on ? 1 : 0;
  Change(next);
}

void XRefObject::SetRenderProxy(BYTE on) {
  State next = state_;
  next.renderProxy = on ? 1 : 0;
  Change(next);
}

void XRefObject::SetUseLocal(BYTE on) {
  State next = state_;
  next.useLocal = on ? 1 : 0;
  Change(next);
}

// Clearing the mark and raising the count go through one Change, so a single undo record covers
// both. An item that is not waiting keeps its count.
void XRefObject::Update() {
  if (!state_.waiting) return;
  State next = state_;
  next.waiting = FALSE;
  ++next.updates;
  Change(next);
}

// The copy takes over the waiting mark and the update count with the rest of the state.
// hasUseLocal_ lies outside State and so is copied separately.
ReferenceTarget* XRefObject::Clone(RemapDir& remap) {
  auto* copy = new XRefObject;
  copy->state_ = state_;
  copy->hasUseLocal_ = hasUseLocal_;
  BaseClone(this, copy, remap);
  return copy;
}

IOResult XRefObject::Save(ISave* isave) {
  isave->BeginChunk(kNamesChunk);
  IOResult res = IO_OK;
  // This order is part of the file format and must match the array in Load. After a failed write
  // the remaining strings are skipped, but the enclosing chunk is still closed.
  for (const MSTR* text : {&state_.file, &state_.item, &state_.proxyFile, &state_.proxyItem})
    if (res == IO_OK) res = WriteString(isave, *text);
  isave->EndChunk();
  if (res != IO_OK) return res;
  // Load reads these six ints back by index, so their order and number have to stay in step with
  // it.
  const int switches[6] = {state_.displayProxy, state_.renderProxy, state_.useLocal, state_.waiting, state_.updates,
                           hasUseLocal_ ? 1 : 0};
  ULONG nb = 0;
  isave->BeginChunk(kSwitchesChunk);
  res = isave->Write(switches, sizeof(switches), &nb);
  isave->EndChunk();
  return res;
}

IOResult XRefObject::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kNamesChunk) {
      // Strings are assigned in the order they are read. Any beyond the fourth are read and
      // dropped, and with fewer than four the remaining fields keep their values.
      MSTR* texts[] = {&state_.file, &state_.item, &state_.proxyFile, &state_.proxyItem};
      std::size_t next = 0;
      while ((res = iload->OpenChunk()) == IO_OK) {
        wchar_t* text = nullptr;
        res = iload->ReadWStringChunk(&text);
        if (res != IO_OK) return res;
        if (next < std::size(texts)) *texts[next++] = MSTR(text);
        res = iload->CloseChunk();
        if (res != IO_OK) return res;
      }
      // IO_END here ends only the inner run of strings; the names chunk itself is closed by the
      // CloseChunk that follows both branches.
      if (res != IO_END) return res;
    } else if (iload->CurChunkID() == kSwitchesChunk) {
      int switches[6] = {};
      ULONG nb = 0;
      res = iload->Read(switches, sizeof(switches), &nb);
      if (res != IO_OK) return res;
      // Nonzero numbers become 1 or TRUE, the same form the setters and Update store, so SameState
      // can compare loaded values directly.
      state_.displayProxy = switches[0] ? 1 : 0;
      state_.renderProxy = switches[1] ? 1 : 0;
      state_.useLocal = switches[2] ? 1 : 0;
      state_.waiting = switches[3] ? TRUE : FALSE;
      state_.updates = switches[4];
      hasUseLocal_ = switches[5] != 0;
    }
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

FPInterfaceDesc* XRefObject::UseLocalInterface::GetDesc() { return &UseLocalDesc(); }

// Asks the owner at the time of the call, so a script sees the current switch even after an undo.
FPStatus XRefObject::UseLocalInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams*) {
  if (fid != kUseLocalFunction) return FPS_NO_SUCH_FUNCTION;
  result.LoadBool(owner_.GetUseLocal());
  return FPS_OK;
}
