// Node built-ins of the script language: a node's parent and children,
// grouping (attachObjects, group, ungroup), wire colour, hidden and frozen
// state (hide, unhide, freeze, unfreeze), rotation and scale, display, render
// and bone switches, user properties (setUserProp, getUserProp,
// getUserPropBuffer, setUserPropBuffer), the object offset, transform locks
// (setTransformLockFlags, getTransformLockFlags), the node's layer and
// isValidNode.
// Installed when the host library loads.
#include "NodeBuiltins.h"

#include "DummyObject.h"
#include "INode.h"
#include "Interface.h"
#include "LayerManager.h"
#include "NodeDisplay.h"
#include "anim/Control.h"
#include "anim/RotationMath.h"
#include "anim/ScaleValue.h"
#include "script/ScriptError.h"
#include "script/ScriptGlobals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwctype>
#include <functional>
#include <numbers>
#include <vector>

namespace {

using K = ScriptValue::Kind;

// One row of the property table: the name scripts use and the functions that read and write it.
// Both functions get the node unchecked, so it must not be null.
struct NodeProperty {
  const wchar_t* name;
  std::function<ScriptValue(INode*)> get;
  // SetNodeProperty tests this for emptiness before calling it and raises a script error for a
  // read-only property.
  std::function<void(INode*, const ScriptValue&)> set; // empty: read-only
};

// Builds a row for an on/off property. Reading turns any nonzero answer into true, and writing
// passes exactly TRUE or FALSE, so the node's getter and setter may use plain BOOL or int.
template <class Get, class Set>
NodeProperty Switch(const wchar_t* name, Get get, Set set) {
  return {name, [get](INode* n) { return ScriptValue(get(n) != 0); },
          [set](INode* n, const ScriptValue& v) { set(n, v.AsBool() ? TRUE : FALSE); }};
}

// The interface ID and the type in the cast must stay a pair, since static_cast checks nothing at
// run time. The same holds for DisplayExtras.
INodeDisplayControl* DisplayControl(INode* n) {
  return static_cast<INodeDisplayControl*>(n->GetInterface(NODE_DISPLAY_CONTROL_INTERFACE));
}

INodeDisplayExtras* DisplayExtras(INode* n) {
  return static_cast<INodeDisplayExtras*>(n->GetInterface(NODE_DISPLAY_EXTRAS_INTERFACE));
}

BYTE ColorByte(float c) { return static_cast<BYTE>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }

// The colour is packed with red in the lowest byte, then green, then blue. 0x00FF8040 therefore
// reads as red 64, green 128 and blue 255, each divided by 255 for the script's colour value.
ScriptValue WireColor(INode* n) {
  const DWORD c = n->GetWireColor();
  return ScriptValue(Color(static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                           static_cast<float>((c >> 16) & 0xFF) / 255.0f));
}

void SetWireColor(INode* n, const ScriptValue& v) {
  // A Point3 is taken as components from 0 to 255, a colour as components from 0 to 1. The point
  // [255, 128, 0] becomes roughly (1, 0.502, 0) and is packed below as 0x000080FF, the layout
  // WireColor unpacks.
  const Color c = v.Is(K::Point3) ? Color(v.AsPoint3() / 255.0f) : v.AsColor();
  n->SetWireColor(static_cast<DWORD>(ColorByte(c.r)) | static_cast<DWORD>(ColorByte(c.g)) << 8 |
                  static_cast<DWORD>(ColorByte(c.b)) << 16);
}

// Undefined is a legal answer here and means no node, unlike in NodeArg, where it is an error. A
// host object that carries no node is refused, so null can only come from undefined.
INode* NodeOrNull(const ScriptValue& v, std::wstring_view what) {
  if (v.IsUndefined()) return nullptr;
  if (!v.Is(K::HostObject) || !v.AsHostObject().node)
    ThrowScriptError(std::wstring(what) + L" needs a node, got: " + v.Repr());
  return v.AsHostObject().node;
}

// Assigning undefined unlinks the node at the current time. This mirrors the getter of the parent
// property, which answers undefined for a node directly under the root.
void SetParent(INode* n, const ScriptValue& v) {
  INode* parent = NodeOrNull(v, L"parent");
  if (!parent) n->Detach(GetCOREInterface()->GetTime());
  else parent->AttachChild(n);
}

// Builds a new array on each read, in the node's child order. The array is a snapshot: changing it
// in a script does not link or unlink anything, and it does not follow later changes to the
// hierarchy.
ScriptValue Children(INode* n) {
  ScriptValue::ArrayData items;
  for (int i = 0; i < n->NumberOfChildren(); ++i) items.push_back(ScriptValue::FromNode(n->GetChildNode(i)));
  return ScriptValue::Array(std::move(items));
}

// Rotations reach scripts as XYZ Euler angles in degrees: the language has no
// quaternion value.
constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;

ScriptValue OffsetRot(INode* n) {
  return ScriptValue(RotationValue(n->GetObjOffsetRot()).ToEulerAngles(RotationValue::kXYZ) * kDegrees);
}

void SetOffsetRot(INode* n, const ScriptValue& v) {
  n->SetObjOffsetRot(RotationValue(v.AsPoint3() / kDegrees, RotationValue::kXYZ).ToQuat());
}

// A node's rotation and scale relative to its parent. Set as the host's
// rotate and scale commands do: on the transform controller's rotation or
// scale sub-controller when it has one, so the other parts stay exactly as
// they were; otherwise on the whole transform, the other parts kept.
Matrix3 LocalTM(INode* n, TimeValue t) {
  // Multiplying by the parent's inverse takes the parent's part out again. For plain moves, a node
  // at x = 15 under a parent at x = 10 has a local x of 5. A node without a parent is already
  // local.
  INode* parent = n->GetParentNode();
  return parent ? n->GetNodeTM(t) * Inverse(parent->GetNodeTM(t)) : n->GetNodeTM(t);
}

// Splits the local transform into position, rotation and scale, swaps in the parts given and puts
// it together again. A null rot or scale keeps the part the node has at time t.
void SetLocalParts(INode* n, TimeValue t, const Quat* rot, const Point3* scale) {
  Point3 p, s;
  Quat q;
  DecomposeMatrix(LocalTM(n, t), p, q, s);
  Matrix3 local = ComposeMatrix(p, rot ? *rot : q, scale ? *scale : s);
  INode* parent = n->GetParentNode();
  // SetNodeTM takes a world transform, so the parent is multiplied back in, on the right as
  // LocalTM expects. Swapping the factors would give another result as soon as the parent is
  // rotated or scaled.
  n->SetNodeTM(t, parent ? local * parent->GetNodeTM(t) : local);
}

// Reads from the node's transform, not from the rotation controller, so it works for any kind of
// transform controller. The angles come out of a quaternion and can differ from those a script
// assigned while describing the same orientation.
ScriptValue Rotation(INode* n) {
  Point3 p, s;
  Quat q;
  DecomposeMatrix(LocalTM(n, GetCOREInterface()->GetTime()), p, q, s);
  return ScriptValue(RotationValue(q).ToEulerAngles(RotationValue::kXYZ) * kDegrees);
}

void SetRotation(INode* n, const ScriptValue& v) {
  const TimeValue t = GetCOREInterface()->GetTime();
  Quat q = RotationValue(v.AsPoint3() / kDegrees, RotationValue::kXYZ).ToQuat();
  Control* tm = n->GetTMController();
  // The value goes in by pointer, so its type must be the one the controller expects: a Quat for
  // rotation here, a ScaleValue for scale in SetScale. A missing transform controller and one
  // without a rotation part both lead to SetLocalParts.
  if (Control* c = tm ? tm->GetRotationController() : nullptr) c->SetValue(t, &q);
  else SetLocalParts(n, t, &q, nullptr);
}

ScriptValue Scale(INode* n) {
  Point3 p, s;
  Quat q;
  DecomposeMatrix(LocalTM(n, GetCOREInterface()->GetTime()), p, q, s);
  return ScriptValue(s);
}

void SetScale(INode* n, const ScriptValue& v) {
  const TimeValue t = GetCOREInterface()->GetTime();
  const Point3 s = v.AsPoint3();
  Control* tm = n->GetTMController();
  if (Control* c = tm ? tm->GetScaleController() : nullptr) {
    // Wraps the three factors because a scale controller works with ScaleValue, not with a bare
    // Point3.
    ScaleValue value(s);
    c->SetValue(t, &value);
  } else {
    SetLocalParts(n, t, nullptr, &s);
  }
}

void SetOffsetScale(INode* n, const ScriptValue& v) {
  // Starts from the present offset scale and replaces only its factors, so whatever else the
  // ScaleValue holds is kept.
  ScaleValue sv = n->GetObjOffsetScale();
  sv.s = v.AsPoint3();
  n->SetObjOffsetScale(sv);
}

// Enumerations as names: index i of the list is value i.
NodeProperty Choice(const wchar_t* name, std::vector<std::wstring> names, std::function<int(INode*)> get,
                    std::function<void(INode*, int)> set) {
  return {name,
          [names, get](INode* n) {
            const int i = get(n);
            // A number outside the list is handed to the script as an integer rather than used as
            // an index. With the boneAxis names, 1 reads as #y, while 7 would read as the integer
            // 7.
            return i >= 0 && i < static_cast<int>(names.size()) ? ScriptValue::Name(names[static_cast<std::size_t>(i)])
                                                                 : ScriptValue(i);
          },
          [names, set, name](INode* n, const ScriptValue& v) {
            // Only a name value can match; integers and strings fall through to the error, which
            // lists the allowed names. For boneScaleType, #squash is found at index 1, so 1 is
            // passed to set.
            for (std::size_t i = 0; i < names.size(); ++i)
              if (v.Is(K::Name) && SameName(v.AsName(), names[i])) return set(n, static_cast<int>(i));
            std::wstring all;
            for (const std::wstring& s : names) all += L" #" + s;
            ThrowScriptError(std::wstring(name) + L" must be one of" + all + L", got: " + v.Repr());
          }};
}

// The table is built on first use and then stays unchanged for the process, so Find may hand out
// pointers into it. In a Choice row the order of the names is part of the meaning: inserting one
// in the middle would renumber those after it.
const std::vector<NodeProperty>& Properties() {
  static const std::vector<NodeProperty> props = {
      {L"parent", [](INode* n) {
         INode* p = n->GetParentNode();
         // The root node is not shown to scripts as a parent; a top-level node answers undefined
         // instead.
         return p && !p->IsRootNode() ? ScriptValue::FromNode(p) : ScriptValue();
       },
       SetParent},
      {L"children", Children, nullptr},
      {L"wireColor", WireColor, SetWireColor},
      Switch(L"isHidden", [](INode* n) { return n->IsHidden(); }, [](INode* n, BOOL b) { n->Hide(b); }),
      Switch(L"isFrozen", [](INode* n) { return n->IsFrozen(); }, [](INode* n, BOOL b) { n->Freeze(b); }),
      // Display.
      Switch(L"boxMode", [](INode* n) { return n->GetBoxMode(); }, [](INode* n, BOOL b) { n->BoxMode(b); }),
      Switch(L"allEdges", [](INode* n) { return n->GetAllEdges(); }, [](INode* n, BOOL b) { n->AllEdges(b); }),
      Switch(L"vertexTicks", [](INode* n) { return n->GetVertTicks(); }, [](INode* n, BOOL b) { n->VertTicks(b); }),
      Switch(L"backfaceCull", [](INode* n) { return n->GetBackCull(); }, [](INode* n, BOOL b) { n->BackCull(b); }),
      Switch(L"showTrajectory", [](INode* n) { return n->GetTrajectoryON(); },
             [](INode* n, BOOL b) { n->SetTrajectoryON(b); }),
      Switch(L"xray", [](INode* n) { return n->HasXRayMtl(); }, [](INode* n, BOOL b) { n->XRayMtl(b); }),
      Switch(L"ignoreExtents", [](INode* n) { return n->GetIgnoreExtents(); },
             [](INode* n, BOOL b) { n->SetIgnoreExtents(b); }),
      Switch(L"showFrozenInGray", [](INode* n) { return n->ShowFrozenInGray(); },
             [](INode* n, BOOL b) { n->SetShowFrozenInGray(b); }),
      Switch(L"showVertexColors", [](INode* n) { return n->GetCVertMode(); },
             [](INode* n, BOOL b) { n->SetCVertMode(b); }),
      Switch(L"vertexColorsShaded", [](INode* n) { return n->GetShadeCVerts(); },
             [](INode* n, BOOL b) { n->SetShadeCVerts(b); }),
      Choice(L"vertexColorType", {L"color", L"illum", L"alpha", L"map_channel"},
             [](INode* n) { return n->GetVertexColorType(); }, [](INode* n, int v) { n->SetVertexColorType(v); }),
      {L"vertexColorMapChannel", [](INode* n) { return ScriptValue(n->GetVertexColorMapChannel()); },
       [](INode* n, const ScriptValue& v) { n->SetVertexColorMapChannel(v.AsInt()); }},
      Switch(L"neverDegrade", [](INode* n) { return DisplayExtras(n)->GetNeverDegrade(); },
             [](INode* n, BOOL b) { DisplayExtras(n)->SetNeverDegrade(b); }),
      Switch(L"displayByLayer", [](INode* n) { return DisplayControl(n)->GetDisplayByLayer(); },
             [](INode* n, BOOL b) { DisplayControl(n)->SetDisplayByLayer(b); }),
      // Rendering.
      Switch(L"renderable", [](INode* n) { return n->Renderable(); }, [](INode* n, BOOL b) { n->SetRenderable(b); }),
      Switch(L"castShadows", [](INode* n) { return n->CastShadows(); }, [](INode* n, BOOL b) { n->SetCastShadows(b); }),
      Switch(L"receiveShadows", [](INode* n) { return n->RcvShadows(); }, [](INode* n, BOOL b) { n->SetRcvShadows(b); }),
      Switch(L"primaryVisibility", [](INode* n) { return n->GetPrimaryVisibility(); },
             [](INode* n, BOOL b) { n->SetPrimaryVisibility(b); }),
      Switch(L"secondaryVisibility", [](INode* n) { return n->GetSecondaryVisibility(); },
             [](INode* n, BOOL b) { n->SetSecondaryVisibility(b); }),
      Switch(L"applyAtmospherics", [](INode* n) { return n->ApplyAtmospherics(); },
             [](INode* n, BOOL b) { n->SetApplyAtmospherics(b); }),
      Switch(L"renderOccluded", [](INode* n) { return n->GetRenderOccluded(); },
             [](INode* n, BOOL b) { n->SetRenderOccluded(b); }),
      Switch(L"inheritVisibility", [](INode* n) { return n->GetInheritVisibility(); },
             [](INode* n, BOOL b) { n->SetInheritVisibility(b); }),
      Switch(L"motionBlurOn", [](INode* n) { return n->GetMotBlurOnOff(GetCOREInterface()->GetTime()); },
             [](INode* n, BOOL b) { n->SetMotBlurOnOff(GetCOREInterface()->GetTime(), b); }),
      Choice(L"motionBlur", {L"none", L"object", L"image"}, [](INode* n) { return n->MotBlur(); },
             [](INode* n, int v) { n->SetMotBlur(v); }),
      {L"gBufferChannel", [](INode* n) { return ScriptValue(n->GetGBufID()); },
       [](INode* n, const ScriptValue& v) { n->SetGBufID(v.AsInt()); }},
      {L"visibility", [](INode* n) { return ScriptValue(n->GetVisibility(GetCOREInterface()->GetTime())); },
       [](INode* n, const ScriptValue& v) { n->SetVisibility(GetCOREInterface()->GetTime(), v.AsFloat()); }},
      {L"imageMotionBlurMultiplier",
       [](INode* n) { return ScriptValue(n->GetImageBlurMultiplier(GetCOREInterface()->GetTime())); },
       [](INode* n, const ScriptValue& v) { n->SetImageBlurMultiplier(GetCOREInterface()->GetTime(), v.AsFloat()); }},
      Switch(L"renderByLayer", [](INode* n) { return DisplayControl(n)->GetRenderByLayer(); },
             [](INode* n, BOOL b) { DisplayControl(n)->SetRenderByLayer(b); }),
      Switch(L"motionBlurByLayer", [](INode* n) { return DisplayControl(n)->GetMotionByLayer(); },
             [](INode* n, BOOL b) { DisplayControl(n)->SetMotionByLayer(b); }),
      // Bones.
      Switch(L"boneEnable", [](INode* n) { return n->GetBoneNodeOnOff(); },
             [](INode* n, BOOL b) { n->SetBoneNodeOnOff(b, GetCOREInterface()->GetTime()); }),
      Switch(L"boneAutoAlign", [](INode* n) { return n->GetBoneAutoAlign(); },
             [](INode* n, BOOL b) { n->SetBoneAutoAlign(b); }),
      Switch(L"boneFreezeLength", [](INode* n) { return n->GetBoneFreezeLen(); },
             [](INode* n, BOOL b) { n->SetBoneFreezeLen(b); }),
      Switch(L"boneAxisFlip", [](INode* n) { return n->GetBoneAxisFlip(); },
             [](INode* n, BOOL b) { n->SetBoneAxisFlip(b); }),
      Choice(L"boneScaleType", {L"scale", L"squash", L"none"}, [](INode* n) { return n->GetBoneScaleType(); },
             [](INode* n, int v) { n->SetBoneScaleType(v); }),
      Choice(L"boneAxis", {L"x", L"y", L"z"}, [](INode* n) { return n->GetBoneAxis(); },
             [](INode* n, int v) { n->SetBoneAxis(v); }),
      // Transform.
      {L"rotation", Rotation, SetRotation},
      {L"scale", Scale, SetScale},
      // Object offset.
      {L"objectOffsetPos", [](INode* n) { return ScriptValue(n->GetObjOffsetPos()); },
       [](INode* n, const ScriptValue& v) { n->SetObjOffsetPos(v.AsPoint3()); }},
      {L"objectOffsetRot", OffsetRot, SetOffsetRot},
      {L"objectOffsetScale", [](INode* n) { return ScriptValue(n->GetObjOffsetScale().s); }, SetOffsetScale},
      // Grouping and layer.
      {L"isGroupHead", [](INode* n) { return ScriptValue(n->IsGroupHead() != 0); }, nullptr},
      {L"isGroupMember", [](INode* n) { return ScriptValue(n->IsGroupMember() != 0); }, nullptr},
      {L"layer", [](INode* n) {
         ILayer* layer = n->GetLayer();
         // The cast hands the layer over as its FPInterface base, the form in which the script
         // value holds an interface.
         return layer ? ScriptValue(static_cast<FPInterface*>(layer)) : ScriptValue();
       },
       nullptr},
  };
  return props;
}

// Searches the rows in order with SameName, the comparison also used for choice names, and answers
// null for a name the table does not have.
const NodeProperty* Find(std::wstring_view name) {
  for (const NodeProperty& p : Properties())
    if (SameName(p.name, name)) return &p;
  return nullptr;
}

// A node, or every node of an array (other items are an error).
std::vector<INode*> NodesOf(const ScriptValue& v, std::wstring_view fn) {
  // All items are checked before the list is returned. A caller such as hide therefore changes no
  // node at all when one item of the array is wrong. An empty array gives an empty list, which
  // group refuses and RegisterEach accepts as nothing to do.
  std::vector<INode*> nodes;
  auto add = [&](const ScriptValue& item) {
    if (!item.Is(K::HostObject) || !item.AsHostObject().node)
      ThrowScriptError(std::wstring(fn) + L" needs nodes, got: " + item.Repr());
    nodes.push_back(item.AsHostObject().node);
  };
  if (v.Is(K::Array)) {
    // Items are not searched further: an array within the array is reported as an error.
    for (const ScriptValue& item : *v.AsArray()) add(item);
  } else {
    add(v);
  }
  return nodes;
}

// For functions that take exactly one node: an array is refused here, while NodesOf accepts it.
// The result is never null, so callers use it directly.
INode* NodeArg(const ScriptValue& v, std::wstring_view fn) {
  if (!v.Is(K::HostObject) || !v.AsHostObject().node) ThrowScriptError(std::wstring(fn) + L" needs a node, got: " + v.Repr());
  return v.AsHostObject().node;
}

// Registers a one-argument function that runs apply on a node or on each node of an array. The
// name is captured as a pointer and read at every call, so it must outlive the registration, as a
// string literal does.
void RegisterEach(const wchar_t* name, void (*apply)(INode*)) {
  RegisterScriptFunction(name, [name, apply](ScriptArgs& args) {
    args.CheckCount(name, 1);
    for (INode* n : NodesOf(args.positional[0], name)) apply(n);
    return ScriptValue::Ok();
  });
}

// A user property's text as a value: an integer, a float, true or false, or
// else the text itself.
ScriptValue UserPropValue(const std::wstring& text) {
  if (SameName(text, L"true")) return true;
  if (SameName(text, L"false")) return false;
  if (!text.empty()) {
    std::size_t used = 0;
    try {
      const long long i = std::stoll(text, &used);
      // The whole text must be used up and the number must fit 32 bits. "42" becomes the integer
      // 42; "12abc" stops after two characters and stays text; "3000000000" is too large for an
      // integer and goes on to the float test.
      if (used == text.size() && i >= INT32_MIN && i <= INT32_MAX) return static_cast<int>(i);
      const double d = std::stod(text, &used);
      // "1.5" arrives here because the integer parse stopped at the point. Infinities and NaN,
      // which stod also reads, are not taken as numbers and stay text.
      if (used == text.size() && std::isfinite(d)) return ToScriptFloat(d);
    } catch (const std::exception&) {
    }
  }
  return ScriptValue(text);
}

// Attaches child to parent as `attachObjects` does: when parent belongs to
// a group (its head or a member) the child joins that group.
void AttachObject(INode* parent, INode* child) {
  parent->AttachChild(child);
  // The link is confirmed before the group flags are touched, so a child that did not end up under
  // parent is not marked as a member of its group.
  if (child->GetParentNode() != parent) return;
  if (parent->IsGroupHead() || parent->IsGroupMember()) {
    child->SetGroupMember(TRUE);
    // The child takes over the open state of the group it joins, whether parent is the head or a
    // member.
    child->SetGroupMemberOpen(parent->IsOpenGroupHead() || parent->IsOpenGroupMember());
  }
}

// Creates a dummy node as head, places it, and links the nodes below it as group members. The
// script gets the head back, which is also what ungroup needs to undo the grouping.
ScriptValue Group(ScriptArgs& args) {
  args.CheckCount(L"group", 1);
  const std::vector<INode*> nodes = NodesOf(args.positional[0], L"group");
  if (nodes.empty()) ThrowScriptError(L"group needs at least one node");
  Interface* ip = GetCOREInterface();
  const TimeValue t = ip->GetTime();
  // The head sits at the members' centre, under their parent when they
  // share one.
  Point3 centre(0.0f, 0.0f, 0.0f);
  INode* parent = nodes.front()->GetParentNode();
  for (INode* n : nodes) {
    // Sums the pivot positions, not the bounding boxes; pivots at x = 0 and x = 10 put the head at
    // x = 5.
    centre = centre + n->GetNodeTM(t).GetTrans();
    // One differing parent is enough to fall back to the root. Later nodes cannot bring the first
    // parent back, because they are compared with the root from then on.
    if (n->GetParentNode() != parent) parent = ip->GetRootNode();
  }
  centre = centre / static_cast<float>(nodes.size());
  MSTR name(L"Group001");
  // A name given by the script is used as it is; only the default goes through MakeNameUnique.
  if (const ScriptValue* given = args.Keyword(L"name")) name = MSTR(given->AsText());
  else ip->MakeNameUnique(name);
  INode* head = ip->CreateObjectNode(new DummyObject());
  head->SetName(name.data());
  // The head is placed while it still has no children, so this move cannot carry the members
  // along.
  head->SetNodeTM(t, TransMatrix(centre));
  if (parent && !parent->IsRootNode()) parent->AttachChild(head);
  head->SetGroupHead(TRUE);
  for (INode* n : nodes) {
    head->AttachChild(n);
    n->SetGroupMember(TRUE);
  }
  return ScriptValue::FromNode(head);
}

ScriptValue Ungroup(ScriptArgs& args) {
  args.CheckCount(L"ungroup", 1);
  INode* head = NodeArg(args.positional[0], L"ungroup");
  // Calling it on a node that is no group head does nothing and still answers OK, so scripts may
  // call it without asking first.
  if (!head->IsGroupHead()) return ScriptValue::Ok();
  INode* parent = head->GetParentNode();
  std::vector<INode*> members;
  // The children are copied to a list first, because AttachChild below takes them away from the
  // head. Walking the live list by index would skip nodes: once child 0 has left, the former child
  // 1 sits at index 0.
  for (int i = 0; i < head->NumberOfChildren(); ++i) members.push_back(head->GetChildNode(i));
  for (INode* n : members) {
    n->SetGroupMember(FALSE);
    n->SetGroupMemberOpen(FALSE);
    // Only the direct children move up to the head's parent; a group nested in this one keeps its
    // own head and members.
    parent->AttachChild(n);
  }
  // The head goes last, when its children have been linked elsewhere.
  GetCOREInterface()->DeleteNode(head);
  return ScriptValue::Ok();
}

void Install() {
  RegisterEach(L"hide", [](INode* n) { n->Hide(TRUE); });
  RegisterEach(L"unhide", [](INode* n) { n->Hide(FALSE); });
  RegisterEach(L"freeze", [](INode* n) { n->Freeze(TRUE); });
  RegisterEach(L"unfreeze", [](INode* n) { n->Freeze(FALSE); });

  RegisterScriptFunction(L"setUserProp", [](ScriptArgs& args) {
    args.CheckCount(L"setUserProp", 3);
    NodeArg(args.positional[0], L"setUserProp")
        ->SetUserPropString(MSTR(args.positional[1].AsText()), MSTR(args.positional[2].ToText()));
    return ScriptValue::Ok();
  });
  RegisterScriptFunction(L"getUserProp", [](ScriptArgs& args) {
    args.CheckCount(L"getUserProp", 2);
    MSTR value;
    if (!NodeArg(args.positional[0], L"getUserProp")->GetUserPropString(MSTR(args.positional[1].AsText()), value))
      return ScriptValue();
    return UserPropValue(value.str());
  });
  RegisterScriptFunction(L"getUserPropBuffer", [](ScriptArgs& args) {
    args.CheckCount(L"getUserPropBuffer", 1);
    MSTR buf;
    NodeArg(args.positional[0], L"getUserPropBuffer")->GetUserPropBuffer(buf);
    return ScriptValue(buf.str());
  });
  RegisterScriptFunction(L"setUserPropBuffer", [](ScriptArgs& args) {
    args.CheckCount(L"setUserPropBuffer", 2);
    NodeArg(args.positional[0], L"setUserPropBuffer")->SetUserPropBuffer(MSTR(args.positional[1].AsText()));
    return ScriptValue::Ok();
  });

  // Locks 1-3 move x/y/z, 4-6 rotate, 7-9 scale; #all or #none for all nine.
  RegisterScriptFunction(L"setTransformLockFlags", [](ScriptArgs& args) {
    args.CheckCount(L"setTransformLockFlags", 2);
    const ScriptValue& flags = args.positional[1];
    // Starts with all nine bits clear, which is already the answer for #none.
    BitArray bits(9);
    if (flags.Is(K::Name) && SameName(flags.AsName(), L"all")) bits.SetAll();
    else if (!(flags.Is(K::Name) && SameName(flags.AsName(), L"none"))) bits = flags.AsBitArray();
    for (INode* n : NodesOf(args.positional[0], L"setTransformLockFlags"))
      for (int i = 0; i < 9; ++i) n->SetTransformLock(i / 3, i % 3, bits[i] ? TRUE : FALSE);
    return ScriptValue::Ok();
  });
  RegisterScriptFunction(L"getTransformLockFlags", [](ScriptArgs& args) {
    args.CheckCount(L"getTransformLockFlags", 1);
    INode* n = NodeArg(args.positional[0], L"getTransformLockFlags");
    BitArray bits(9);
    // Uses the same index split as setTransformLockFlags, so the result can be passed back to it
    // unchanged.
    for (int i = 0; i < 9; ++i) bits.Set(i, n->GetTransformLock(i / 3, i % 3) != 0);
    return ScriptValue(bits);
  });

  RegisterScriptFunction(L"attachObjects", [](ScriptArgs& args) {
    args.CheckCount(L"attachObjects", 2);
    AttachObject(NodeArg(args.positional[0], L"attachObjects"), NodeArg(args.positional[1], L"attachObjects"));
    return ScriptValue::Ok();
  });
  RegisterScriptFunction(L"group", Group);
  RegisterScriptFunction(L"ungroup", Ungroup);

  // A node of the scene. A deleted node (gone, or kept by the undo buffer)
  // and any other value answer false: scripts ask before they touch a node
  // they have held for a while.
  RegisterScriptFunction(L"isValidNode", [](ScriptArgs& args) {
    args.CheckCount(L"isValidNode", 1);
    const ScriptValue& v = args.positional[0];
    // The order of the tests matters: the kind is checked before AsHostObject is called, and the
    // node pointer before it is followed. IsInScene comes last and turns down a node that still
    // exists but has left the scene.
    return ScriptValue(v.Is(K::HostObject) && !v.IsDeleted() && v.AsHostObject().node &&
                       v.AsHostObject().node->IsInScene());
  });
}

// The value is never read; its initialiser is there to run Install. Registration therefore happens
// during static initialisation, and RegisterScriptFunction must already work at that point.
[[maybe_unused]] const bool kInstalled = [] {
  Install();
  return true;
}();

} // namespace

// An empty optional means that no such property exists. That differs from an optional holding
// undefined, which is a valid answer, for example the parent of a top-level node.
std::optional<ScriptValue> GetNodeProperty(INode* node, std::wstring_view name) {
  if (const NodeProperty* p = Find(name)) return p->get(node);
  return std::nullopt;
}

// Returns false only for an unknown name, so the caller can look elsewhere or report it. A
// read-only property or an unsuitable value raises a script error instead.
bool SetNodeProperty(INode* node, std::wstring_view name, const ScriptValue& value) {
  const NodeProperty* p = Find(name);
  if (!p) return false;
  if (!p->set) ThrowScriptError(L"Cannot set " + std::wstring(p->name) + L": it is read-only");
  p->set(node, value);
  return true;
}
