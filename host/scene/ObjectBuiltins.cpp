// Object built-ins of the script language: constructors of the host's
// objects and modifiers with keyword parameters (`box name:"Crate"
// height:20`, `bend angle:30`), parameters read and set by name on objects,
// modifiers and custom attributes (on a node: its modifiers by name, then its
// base object's parameters, then the base object's attributes'), a node's
// `modifiers` (by position, or by a modifier's name: `modifiers[#bend]`) and
// `baseObject`, addModifier and deleteModifier, and the `custAttributes`
// commands on the built-in attribute definitions `ExtraData`, `TableData` and
// `DefinedData` (which `redefine` changes). Installed when the host library
// loads.
#include "DummyObject.h"
#include "INode.h"
#include "Interface.h"
#include "ScriptNodes.h"
#include "core/MaxException.h"
#include "objects/BendModifier.h"
#include "objects/BoxObject.h"
#include "objects/CircleShape.h"
#include "objects/CustAttrib.h"
#include "objects/CylinderObject.h"
#include "objects/DataChannelModifier.h"
#include "objects/DefinedDataAttrib.h"
#include "objects/ExtraDataAttrib.h"
#include "objects/TableDataAttrib.h"
#include "objects/ICustAttribContainer.h"
#include "objects/IDerivedObject.h"
#include "objects/LinkedXFormModifier.h"
#include "objects/PointHelper.h"
#include "objects/SliderManipulator.h"
#include "objects/SphereObject.h"
#include "objects/TaperModifier.h"
#include "objects/PlaneObject.h"
#include "objects/UVWMapModifier.h"
#include "plugins/ClassDirectory.h"
#include "plugins/ForestObject.h"
#include "plugins/RailCloneObject.h"
#include "script/ScriptError.h"
#include "script/ScriptGlobals.h"

namespace {

using K = ScriptValue::Kind;

// ---- parameters by name

// The block and id of the parameter called name among anim's blocks.
bool FindParam(Animatable* anim, std::wstring_view name, IParamBlock2*& block, ParamID& id) {
  // Null is accepted because callers pass on a node's missing base object or an empty attribute
  // slot. block and id are written only when the name is found.
  if (!anim) return false;
  const std::wstring key(name);
  for (int b = 0; b < anim->NumParamBlocks(); ++b) {
    IParamBlock2* pb = anim->GetParamBlock(b);
    ParamBlockDesc2* desc = pb ? pb->GetDesc() : nullptr;
    if (!desc) continue;
    // The first block that knows the name wins. NameToIndex gives a position in the descriptor,
    // while the block's own calls take a ParamID, hence the conversion below.
    const int index = desc->NameToIndex(key.c_str());
    if (index < 0) continue;
    block = pb;
    id = desc->IndextoID(index);
    return true;
  }
  return false;
}

// Reads one value at the current time as the script kind that fits the parameter's type. tab is
// the place in a table parameter, and 0 for a single value.
ScriptValue ReadEntry(IParamBlock2* pb, ParamID id, ParamType2 type, int tab) {
  const TimeValue t = GetCOREInterface()->GetTime();
  if (IsFloatFamilyType(type)) return pb->GetFloat(id, t, tab);
  // TYPE_BOOL is kept out of the integer branch so that scripts get true or false and not 1 or 0.
  if (IsIntFamilyType(type) && BaseParamType(type) != TYPE_BOOL) return pb->GetInt(id, t, tab);
  switch (BaseParamType(type)) {
  case TYPE_BOOL: return pb->GetInt(id, t, tab) != 0;
  case TYPE_POINT3: return pb->GetPoint3(id, t, tab);
  case TYPE_RGBA: return pb->GetColor(id, t, tab);
  case TYPE_STRING:
  case TYPE_FILENAME: return std::wstring(pb->GetStr(id, t, tab));
  case TYPE_INODE: return ScriptValue::FromNode(pb->GetINode(id, t, tab));
  // Types not named above are read as references.
  default: return ScriptValue::FromRefTarget(pb->GetReferenceTarget(id, t, tab));
  }
}

// A table parameter becomes an array with one item per entry, so an empty table gives an empty
// array; other parameters give the bare value.
ScriptValue ReadParam(IParamBlock2* pb, ParamID id) {
  const ParamType2 type = pb->GetParameterType(id);
  if (!IsTabParamType(type)) return ReadEntry(pb, id, type, 0);
  ScriptValue::ArrayData items;
  for (int i = 0; i < pb->Count(id); ++i) items.push_back(ReadEntry(pb, id, type, i));
  return ScriptValue::Array(std::move(items));
}

// The one error for a value that does not fit its parameter. It never returns, so callers need no
// code path after it.
[[noreturn]] void CannotSet(const ScriptValue& v, std::wstring_view name) {
  ThrowScriptError(L"Unable to convert: " + v.Repr() + L" to the type of parameter: " + std::wstring(name));
}

// The counterpart of ReadEntry. A write can fail in two ways, by a conversion that throws
// ScriptError or by SetValue returning FALSE, and both end in CannotSet, so the script sees the
// same message with the parameter's name. A Float given to an integer parameter is cut, not
// rounded: 2.9 sets 2.
void WriteEntry(IParamBlock2* pb, ParamID id, ParamType2 type, int tab, const ScriptValue& v, std::wstring_view name) {
  const TimeValue t = GetCOREInterface()->GetTime();
  BOOL ok = FALSE;
  try {
    if (IsFloatFamilyType(type)) ok = pb->SetValue(id, t, v.AsFloat(), tab);
    else if (IsIntFamilyType(type) && BaseParamType(type) != TYPE_BOOL)
      ok = pb->SetValue(id, t, v.Is(K::Float) ? static_cast<int>(v.AsFloat()) : v.AsInt(), tab);
    else switch (BaseParamType(type)) {
    case TYPE_BOOL: ok = pb->SetValue(id, t, v.AsBool() ? 1 : 0, tab); break;
    case TYPE_POINT3: ok = pb->SetValue(id, t, v.AsPoint3(), tab); break;
    // Scripts may give a colour as a Point3 too; it is turned into a Color here, since only other
    // kinds go through AsColor.
    case TYPE_RGBA: ok = pb->SetValue(id, t, v.Is(K::Point3) ? Color(v.AsPoint3()) : v.AsColor(), tab); break;
    case TYPE_STRING:
    case TYPE_FILENAME: ok = pb->SetValue(id, t, v.AsText().c_str(), tab); break;
    default: {
      // References, nodes among them, take undefined to clear the entry or a host object to set
      // it. Other kinds are refused before SetValue is called.
      if (!v.IsUndefined() && !v.Is(K::HostObject)) CannotSet(v, name);
      ReferenceTarget* target = v.IsUndefined() ? nullptr : v.AsHostObject().ref;
      ok = pb->SetValue(id, t, target, tab);
    }
    }
  } catch (const ScriptError&) {
    // Replaces the conversion's own message with one that names the parameter.
    CannotSet(v, name);
  }
  if (!ok) CannotSet(v, name);
}

void WriteParam(IParamBlock2* pb, ParamID id, const ScriptValue& v, std::wstring_view name) {
  const ParamType2 type = pb->GetParameterType(id);
  if (!IsTabParamType(type)) return WriteEntry(pb, id, type, 0, v, name);
  // A table is set as a whole and only from an array; a lone value is not taken as a table of one.
  if (!v.Is(K::Array)) CannotSet(v, name);
  const auto items = v.AsArray();
  // The count is set first so that each index written below exists. The table shrinks or grows to
  // the array's size, and an empty array empties it.
  pb->SetCount(id, static_cast<int>(items->size()));
  for (std::size_t i = 0; i < items->size(); ++i) WriteEntry(pb, id, type, static_cast<int>(i), (*items)[i], name);
}

// Parameters of an older parameter block among anim's sub-animatables, by
// their sub-animatable names.
bool FindParam1(Animatable* anim, std::wstring_view name, IParamBlock*& block, int& param) {
  // A null anim ends the loop at once and finds nothing, as in FindParam.
  for (int s = 0; anim && s < anim->NumSubs(); ++s) {
    Animatable* sub = anim->SubAnim(s);
    if (!sub || sub->SuperClassID() != PARAMETER_BLOCK_CLASS_ID) continue;
    auto* pb = dynamic_cast<IParamBlock*>(sub);
    for (int a = 0; pb && a < pb->NumSubs(); ++a) {
      if (!SameName(pb->SubAnimName(a).str(), name)) continue;
      block = pb;
      // A sub-animatable's number need not be its parameter's number, so it is converted. The
      // first name that matches ends the search, and a negative result counts as not found.
      param = pb->AnimNumToParamNum(a);
      return param >= 0;
    }
  }
  return false;
}

// These older blocks are read without tables or references: four types have a case of their own
// and the rest are read as integers.
ScriptValue ReadParam1(IParamBlock* pb, int param) {
  const TimeValue t = GetCOREInterface()->GetTime();
  switch (pb->GetParameterType(param)) {
  case TYPE_FLOAT: return pb->GetFloat(param, t);
  case TYPE_BOOL: return pb->GetInt(param, t) != 0;
  case TYPE_POINT3: return pb->GetPoint3(param, t);
  case TYPE_RGBA: return pb->GetColor(param, t);
  default: return pb->GetInt(param, t);
  }
}

// Follows the rules of WriteEntry for an older block: Floats are cut to whole numbers, a Point3
// may stand for a colour, and both kinds of failure end in CannotSet.
void WriteParam1(IParamBlock* pb, int param, const ScriptValue& v, std::wstring_view name) {
  const TimeValue t = GetCOREInterface()->GetTime();
  BOOL ok = FALSE;
  try {
    switch (pb->GetParameterType(param)) {
    case TYPE_FLOAT: ok = pb->SetValue(param, t, v.AsFloat()); break;
    case TYPE_BOOL: ok = pb->SetValue(param, t, v.AsBool() ? 1 : 0); break;
    case TYPE_POINT3: ok = pb->SetValue(param, t, v.AsPoint3()); break;
    case TYPE_RGBA: ok = pb->SetValue(param, t, v.Is(K::Point3) ? Color(v.AsPoint3()) : v.AsColor()); break;
    default: ok = pb->SetValue(param, t, v.Is(K::Float) ? static_cast<int>(v.AsFloat()) : v.AsInt()); break;
    }
  } catch (const ScriptError&) {
    CannotSet(v, name);
  }
  if (!ok) CannotSet(v, name);
}

// ---- nodes, stacks and attributes

// Every derived object of the node from the top down: the world-space one,
// then the object-space levels.
std::vector<IDerivedObject*> StackLevels(INode* node) {
  // The walk follows each derived object to the one it refers to and stops at the first object
  // that is not derived, or at null. That last object is not in the list.
  std::vector<IDerivedObject*> levels;
  if (IDerivedObject* ws = node->GetWSMDerivedObject()) levels.push_back(ws);
  for (Object* obj = node->GetObjectRef(); obj && obj->SuperClassID() == GEN_DERIVOB_CLASS_ID;) {
    // The superclass test in the loop's condition is what allows this static_cast.
    auto* dobj = static_cast<IDerivedObject*>(obj);
    levels.push_back(dobj);
    obj = dobj->GetObjRef();
  }
  return levels;
}

// Gathers the modifiers from the top down, world-space ones first, leaving out empty slots. The
// `modifiers` property, the lookup by name and the numbers given to deleteModifier all use this
// list, so a change of its order changes what scripts address.
std::vector<Modifier*> NodeModifiers(INode* node) {
  std::vector<Modifier*> mods;
  for (IDerivedObject* dobj : StackLevels(node))
    for (int i = 0; i < dobj->NumModifiers(); ++i)
      if (Modifier* mod = dobj->GetModifier(i)) mods.push_back(mod);
  return mods;
}

// Null when the node has no object. Callers pass the result on to lookups that accept null.
Object* BaseObjectOf(INode* node) {
  Object* obj = node->GetObjectRef();
  return obj ? obj->FindBaseObject() : nullptr;
}

// Puts obj at the bottom of the node's pipeline, under its derived objects.
void SetBaseObjectOf(INode* node, Object* obj) {
  std::vector<IDerivedObject*> levels = StackLevels(node);
  // Only an object-space level can take the object beneath it. With no levels, or with the
  // world-space one alone, the object becomes the node's own object reference, which leaves the
  // world-space modifiers where they are.
  if (!levels.empty() && !levels.back()->IsWorldSpace()) levels.back()->ReferenceObject(obj);
  else node->SetObjectRef(obj);
}

// Returns a node or throws, so callers need no null test. fn is the command's name as the message
// shows it.
INode* NodeArg(const ScriptValue& v, std::wstring_view fn) {
  if (v.Is(K::HostObject) && v.AsHostObject().node) return v.AsHostObject().node;
  ThrowScriptError(std::wstring(fn) + L" needs a node, got: " + v.Repr());
}

// Wider than NodeArg: it takes a host object of any kind that has an anim, such as a modifier or a
// node.
Animatable* AnimArg(const ScriptValue& v, std::wstring_view fn) {
  if (v.Is(K::HostObject) && v.AsHostObject().anim) return v.AsHostObject().anim;
  ThrowScriptError(std::wstring(fn) + L" needs a scene object, got: " + v.Repr());
}

// Where a script's attributes go: a node's base object, or the object itself.
Animatable* AttributeOwner(Animatable* anim) {
  // Attributes put on a node thus land on its base object, where the node's property lookup
  // searches for them. A node without a base object keeps them itself.
  if (auto* node = dynamic_cast<INode*>(anim)) {
    if (Object* base = BaseObjectOf(node)) return base;
  }
  return anim;
}

// ---- constructors and attribute definitions

struct ClassEntry {
  // Ties a constructor's script name to the two ids that find its class in the class directory.
  const wchar_t* scriptName;
  SClass_ID sclass;
  Class_ID cid;
};

// A new constructor needs only a row here. The superclass also decides what Construct returns:
// OSM_CLASS_ID gives a bare modifier, while the object classes give a node. The installed
// constructors keep references to these rows, so the table must last as long as they do.
constexpr ClassEntry kObjectClasses[] = {
    {L"Box", GEOMOBJECT_CLASS_ID, BOX_OBJECT_CLASS_ID},
    {L"Sphere", GEOMOBJECT_CLASS_ID, SPHERE_OBJECT_CLASS_ID},
    {L"Cylinder", GEOMOBJECT_CLASS_ID, CYLINDER_OBJECT_CLASS_ID},
    {L"Circle", SHAPE_CLASS_ID, CIRCLE_SHAPE_CLASS_ID},
    {L"Point", HELPER_CLASS_ID, POINT_HELPER_CLASS_ID},
    {L"Dummy", HELPER_CLASS_ID, DUMMY_CLASS_ID},
    {L"SliderManipulator", HELPER_CLASS_ID, SLIDER_MANIPULATOR_CLASS_ID},
    {L"Bend", OSM_CLASS_ID, BEND_MODIFIER_CLASS_ID},
    {L"Taper", OSM_CLASS_ID, TAPER_MODIFIER_CLASS_ID},
    {L"Plane", GEOMOBJECT_CLASS_ID, PLANE_OBJECT_CLASS_ID},
    {L"UVWMap", OSM_CLASS_ID, UVW_MAP_MODIFIER_CLASS_ID},
    {L"LinkedXForm", OSM_CLASS_ID, LINKED_XFORM_MODIFIER_CLASS_ID},
    {L"DataChannelModifier", OSM_CLASS_ID, DATA_CHANNEL_MODIFIER_CLASS_ID},
    {L"ForestObject", GEOMOBJECT_CLASS_ID, FOREST_OBJECT_CLASS_ID},
    {L"RailCloneObject", GEOMOBJECT_CLASS_ID, RAIL_CLONE_OBJECT_CLASS_ID},
};

// Returns a new instance or throws, never null. The class may be missing from the directory, or
// may make something that is not a ReferenceTarget; in the second case the instance is deleted
// before the error is raised.
ReferenceTarget* MakeInstance(const ClassEntry& entry) {
  ClassDesc* cd = GetClassDirectory().FindClass(entry.sclass, entry.cid);
  auto* anim = cd ? static_cast<Animatable*>(cd->Create(FALSE)) : nullptr;
  auto* target = dynamic_cast<ReferenceTarget*>(anim);
  if (!target) {
    if (anim) anim->DeleteThis();
    ThrowScriptError(std::wstring(L"Cannot create ") + entry.scriptName + L": its class made no object");
  }
  return target;
}

// Sets each keyword as a parameter of anim's own blocks. skip lists the keywords the caller has
// dealt with itself. A keyword that matches no parameter is an error, so a misspelt name does not
// pass unnoticed.
void SetKeywordParams(Animatable* anim, const ScriptArgs& args, std::initializer_list<const wchar_t*> skip) {
  for (const auto& [key, value] : args.keywords) {
    bool skipped = false;
    for (const wchar_t* s : skip) skipped = skipped || SameName(key, s);
    if (skipped) continue;
    IParamBlock2* pb = nullptr;
    ParamID id = -1;
    if (!FindParam(anim, key, pb, id)) ThrowScriptError(L"Unknown property: \"" + key + L"\"");
    WriteParam(pb, id, value, key);
  }
}

// Objects come with a node of their own, named by name: or uniquely after
// the class ("Box001"); modifiers come alone, name: naming them in the stack.
ScriptValue Construct(const ClassEntry& entry, ScriptArgs& args) {
  // No positional arguments are taken; everything comes by keyword.
  args.CheckCount(entry.scriptName, 0);
  ReferenceTarget* target = MakeInstance(entry);
  auto* obj = dynamic_cast<Object*>(target);
  if (!obj || entry.sclass == OSM_CLASS_ID) {
    // The new modifier has no owner yet, so when a keyword is unknown or its value does not fit,
    // it is given up here before the same error goes on to the script.
    try {
      const ScriptValue* name = args.Keyword(L"name");
      auto* mod = dynamic_cast<Modifier*>(target);
      // The name goes to the modifier directly, which is why SetKeywordParams is told to skip it.
      if (name && mod) mod->SetName(name->AsText().c_str());
      SetKeywordParams(target, args, {mod ? L"name" : L""});
    } catch (...) {
      target->MaybeAutoDelete();
      throw;
    }
    return ScriptValue::FromRefTarget(target);
  }
  INode* node = CreateNamedNode(obj, args);
  PlaceNodeAtKeyword(node, args);
  // name and pos concern the node and not the object, so they are left out here; otherwise they
  // would be looked up as parameters and raise an error.
  SetKeywordParams(obj, args, {L"name", L"pos"});
  // The script holds the node and not the object. Reading a parameter on it later works because
  // the property hooks look in the node's base object.
  return ScriptValue::FromNode(node);
}

// A built-in attribute definition as scripts hold it: it names the class of
// the attributes it makes. It is never part of a scene.
class AttribDefinition : public Animatable {
public:
  // Keeps the pointer and does not copy the text, so name must outlive the definition. The
  // installer passes string literals.
  AttribDefinition(const wchar_t* name, Class_ID cid) : name(name), cid(cid) {}
  SClass_ID SuperClassID() override { return 0; }
  // Null when the class is not in the directory or does not make a CustAttrib; the add command
  // turns that into a script error.
  CustAttrib* Make() const {
    ClassDesc* cd = GetClassDirectory().FindClass(CUST_ATTRIB_CLASS_ID, cid);
    return cd ? dynamic_cast<CustAttrib*>(static_cast<Animatable*>(cd->Create(FALSE))) : nullptr;
  }
  const wchar_t* name;
  Class_ID cid;
};

// The `custAttributes` commands hang off this token.
class CustAttributesToken : public Animatable {
public:
  SClass_ID SuperClassID() override { return 0; }
};

// Null for a value that is not a definition. The add and redefine commands report that as an
// error, while delete then takes the value as an index.
AttribDefinition* DefinitionOf(const ScriptValue& v) {
  if (!v.Is(K::HostObject)) return nullptr;
  return dynamic_cast<AttribDefinition*>(v.AsHostObject().anim);
}

// Returns the command as a callable value, so `custAttributes.add` is first read as a property and
// then called. Each lambda copies fn because it outlives this call.
ScriptValue CustAttributesCommand(std::wstring_view command) {
  const std::wstring fn = L"custAttributes." + std::wstring(command);
  if (SameName(command, L"add")) {
    return ScriptValue::Native(fn, [fn](ScriptArgs& args) {
      args.CheckCount(fn, 2);
      // Both arguments are checked before the attribute is made, so a wrong one leaves nothing
      // behind.
      Animatable* owner = AttributeOwner(AnimArg(args.positional[0], fn));
      AttribDefinition* def = DefinitionOf(args.positional[1]);
      if (!def) ThrowScriptError(fn + L" needs an attribute definition, got: " + args.positional[1].Repr());
      CustAttrib* attribute = def->Make();
      if (!attribute) ThrowScriptError(fn + L": the class of " + def->name + L" made no attribute");
      // An owner may have no container yet, as the null tests in the other commands show, so one
      // is allocated before the attribute is appended.
      owner->AllocCustAttribContainer();
      owner->GetCustAttribContainer()->AppendCustAttrib(attribute);
      return ScriptValue(true);
    });
  }
  if (SameName(command, L"delete")) {
    // By definition (the first attribute of its class) or by 1-based index.
    return ScriptValue::Native(fn, [fn](ScriptArgs& args) {
      args.CheckCount(fn, 2);
      Animatable* owner = AttributeOwner(AnimArg(args.positional[0], fn));
      ICustAttribContainer* cc = owner->GetCustAttribContainer();
      const int count = cc ? cc->GetNumCustAttribs() : 0;
      int index = -1;
      if (AttribDefinition* def = DefinitionOf(args.positional[1])) {
        for (int i = 0; i < count && index < 0; ++i)
          if (cc->GetCustAttrib(i) && cc->GetCustAttrib(i)->ClassID() == def->cid) index = i;
      } else {
        // Scripts count from 1: index 1 becomes 0, and 0 becomes -1, which the range test below
        // turns into false.
        index = args.positional[1].AsInt() - 1;
      }
      // Also covers an owner without a container: count is then 0, so no index passes and cc is
      // not used below. A definition with no attribute here leaves index at -1 and gives false
      // too.
      if (index < 0 || index >= count) return ScriptValue(false);
      cc->RemoveCustAttrib(index);
      return ScriptValue(true);
    });
  }
  if (SameName(command, L"redefine")) {
    // Only the definition that scripts may redefine.
    return ScriptValue::Native(fn, [fn](ScriptArgs& args) {
      args.CheckCount(fn, 1);
      AttribDefinition* def = DefinitionOf(args.positional[0]);
      // The test is on the class id and not on the name. Redefine is a static call, so it takes
      // nothing from the definition object itself.
      if (!def || def->cid != DEFINED_DATA_ATTRIB_CLASS_ID)
        ThrowScriptError(fn + L" needs a definition that can be redefined, got: " + args.positional[0].Repr());
      DefinedDataAttrib::Redefine();
      return ScriptValue::Ok();
    });
  }
  if (SameName(command, L"count")) {
    return ScriptValue::Native(fn, [fn](ScriptArgs& args) {
      args.CheckCount(fn, 1);
      ICustAttribContainer* cc = AttributeOwner(AnimArg(args.positional[0], fn))->GetCustAttribContainer();
      // An owner that has no container simply counts 0 attributes.
      return ScriptValue(cc ? cc->GetNumCustAttribs() : 0);
    });
  }
  if (SameName(command, L"get")) {
    return ScriptValue::Native(fn, [fn](ScriptArgs& args) {
      args.CheckCount(fn, 2);
      ICustAttribContainer* cc = AttributeOwner(AnimArg(args.positional[0], fn))->GetCustAttribContainer();
      // Takes a 1-based index, so 1 reads slot 0. An owner without a container gives a null
      // target.
      return ScriptValue::FromRefTarget(cc ? cc->GetCustAttrib(args.positional[1].AsInt() - 1) : nullptr);
    });
  }
  ThrowScriptError(L"Unknown property: \"" + std::wstring(command) + L"\" in custAttributes");
}

// ---- property hooks

// A parameter of anim's blocks or of its attributes'.
bool FindParamDeep(Animatable* anim, std::wstring_view name, IParamBlock2*& pb, ParamID& id) {
  // The object's own blocks come first, so an attribute's parameter of the same name is reached
  // only through the attribute itself.
  if (FindParam(anim, name, pb, id)) return true;
  ICustAttribContainer* cc = anim ? anim->GetCustAttribContainer() : nullptr;
  for (int i = 0; cc && i < cc->GetNumCustAttribs(); ++i)
    if (FindParam(cc->GetCustAttrib(i), name, pb, id)) return true;
  return false;
}

Modifier* ModifierNamed(INode* node, std::wstring_view name) {
  // The list runs from the top down, so of two modifiers with the same name the upper one is
  // found.
  for (Modifier* mod : NodeModifiers(node))
    if (SameName(mod->GetName().str(), name)) return mod;
  return nullptr;
}

class ObjectHooks : public HostObjectHooks {
public:
  std::optional<ScriptValue> GetProperty(const HostObject& obj, std::wstring_view name) override {
    // The token is tested first because its property names are commands and not parameters.
    if (dynamic_cast<CustAttributesToken*>(obj.anim)) return CustAttributesCommand(name);
    if (INode* node = obj.node) {
      // The two fixed names come before modifier names, and modifier names before parameters. A
      // modifier named "height" therefore hides the base object's height on the node, which can
      // still be read through `baseObject`.
      if (SameName(name, L"modifiers")) {
        ScriptValue::ArrayData items;
        for (Modifier* mod : NodeModifiers(node)) items.push_back(ScriptValue::FromRefTarget(mod));
        // Marks the array as one whose items can be picked by name as well as by position, for
        // `modifiers[#bend]`.
        items.namedItems = true;
        return ScriptValue::Array(std::move(items));
      }
      if (SameName(name, L"baseObject")) return ScriptValue::FromRefTarget(BaseObjectOf(node));
      if (Modifier* mod = ModifierNamed(node, name)) return ScriptValue::FromRefTarget(mod);
      // A node's lookup ends here. Parameters of its modifiers are not searched; scripts reach
      // them through the modifier.
      return ParamOf(BaseObjectOf(node), name);
    }
    if (auto* mod = dynamic_cast<Modifier*>(obj.anim)) {
      // These fixed names win over a modifier's parameters of the same name; other names fall
      // through to the parameter lookup.
      if (SameName(name, L"name")) return ScriptValue(mod->GetName().str());
      if (SameName(name, L"enabled")) return ScriptValue(mod->IsEnabled() != 0);
      if (SameName(name, L"enabledInViews")) return ScriptValue(mod->IsEnabledInViews() != 0);
      if (SameName(name, L"enabledInRenders")) return ScriptValue(mod->IsEnabledInRender() != 0);
    }
    return ParamOf(obj.anim, name);
  }

  bool SetProperty(const HostObject& obj, std::wstring_view name, const ScriptValue& value) override {
    if (INode* node = obj.node) {
      if (SameName(name, L"baseObject")) {
        auto* base = value.Is(K::HostObject) ? dynamic_cast<Object*>(value.AsHostObject().ref) : nullptr;
        // A derived object is refused because the new base goes under the levels the node already
        // has; modifiers are refused as well. The null test stands first, so a value that is not a
        // host object never reaches the later tests.
        if (!base || base->SuperClassID() == GEN_DERIVOB_CLASS_ID || dynamic_cast<Modifier*>(value.AsHostObject().ref))
          ThrowScriptError(L"baseObject needs an object, got: " + value.Repr());
        SetBaseObjectOf(node, base);
        return true;
      }
      // Unlike reading, writing does not look for modifiers by name: apart from `baseObject`, a
      // name set on a node can only be a parameter of its base object or of that object's
      // attributes.
      return SetParam(BaseObjectOf(node), name, value);
    }
    if (auto* mod = dynamic_cast<Modifier*>(obj.anim)) {
      if (SameName(name, L"name")) {
        mod->SetName(value.AsText().c_str());
        return true;
      }
      const bool on = SameName(name, L"enabled") || SameName(name, L"enabledInViews") || SameName(name, L"enabledInRenders");
      if (on) {
        // Converted before any switch is touched, so a value that cannot be a boolean leaves the
        // modifier as it was.
        const bool v = value.AsBool();
        if (SameName(name, L"enabled")) v ? mod->EnableMod() : mod->DisableMod();
        else if (SameName(name, L"enabledInViews")) v ? mod->EnableModInViews() : mod->DisableModInViews();
        else v ? mod->EnableModInRender() : mod->DisableModInRender();
        return true;
      }
    }
    return SetParam(obj.anim, name, value);
  }

  std::optional<std::wstring> Describe(const HostObject& obj) override {
    if (dynamic_cast<CustAttributesToken*>(obj.anim)) return std::wstring(L"custAttributes");
    if (auto* def = dynamic_cast<AttribDefinition*>(obj.anim)) return std::wstring(L"<AttributeDef:") + def->name + L">";
    // Nodes get no text here, and nor do host objects without an anim.
    if (!obj.anim || obj.node) return std::nullopt;
    MSTR className;
    obj.anim->GetClassName(className, false);
    // A modifier shows its class and its own name: class Bend with the name Lean reads
    // "Bend:Lean". Objects and attributes show the class alone.
    if (auto* mod = dynamic_cast<Modifier*>(obj.anim)) return className.str() + L":" + mod->GetName().str();
    if (dynamic_cast<Object*>(obj.anim) || dynamic_cast<CustAttrib*>(obj.anim)) return className.str();
    return std::nullopt;
  }

private:
  static std::optional<ScriptValue> ParamOf(Animatable* anim, std::wstring_view name) {
    IParamBlock2* pb = nullptr;
    ParamID id = -1;
    // The newer blocks, with those of the attributes, are tried before the older ones. SetParam
    // keeps the same order, so a name reads and writes the same parameter. An empty result means
    // that no block knows the name.
    if (FindParamDeep(anim, name, pb, id)) return ReadParam(pb, id);
    IParamBlock* pb1 = nullptr;
    int param = -1;
    if (FindParam1(anim, name, pb1, param)) return ReadParam1(pb1, param);
    return std::nullopt;
  }
  static bool SetParam(Animatable* anim, std::wstring_view name, const ScriptValue& value) {
    IParamBlock2* pb = nullptr;
    ParamID id = -1;
    if (FindParamDeep(anim, name, pb, id)) {
      WriteParam(pb, id, value, name);
      return true;
    }
    IParamBlock* pb1 = nullptr;
    int param = -1;
    // False means only that the name is unknown here. A known name whose value does not fit throws
    // from the write instead.
    if (!FindParam1(anim, name, pb1, param)) return false;
    WriteParam1(pb1, param, value, name);
    return true;
  }
};

// Registered by address, so it must last as long as the script language may call it. It holds no
// state, and it stands above kInstalled, whose initializer uses it.
ObjectHooks theObjectHooks;

void InstallModifierCommands() {
  // before:n puts the modifier below the n topmost ones of the node's
  // object-space stack (world-space modifiers go to the world-space stack).
  RegisterScriptFunction(L"addModifier", [](ScriptArgs& args) {
    args.CheckCount(L"addModifier", 2);
    INode* node = NodeArg(args.positional[0], L"addModifier");
    const ScriptValue& m = args.positional[1];
    auto* mod = m.Is(K::HostObject) ? dynamic_cast<Modifier*>(m.AsHostObject().ref) : nullptr;
    if (!mod) ThrowScriptError(L"addModifier needs a modifier, got: " + m.Repr());
    const ScriptValue* before = args.Keyword(L"before");
    // Without the keyword the count is 0, which puts the modifier on top; before:2 leaves two
    // object-space modifiers above it.
    if (!GetCOREInterface()->AddModifier(*node, *mod, before ? before->AsInt() : 0))
      ThrowScriptError(L"Cannot add " + m.Repr() + L" to " + args.positional[0].Repr());
    return ScriptValue::Ok();
  });
  // By modifier or by its 1-based place in the node's `modifiers`.
  RegisterScriptFunction(L"deleteModifier", [](ScriptArgs& args) {
    args.CheckCount(L"deleteModifier", 2);
    INode* node = NodeArg(args.positional[0], L"deleteModifier");
    const ScriptValue& m = args.positional[1];
    Modifier* mod = nullptr;
    if (m.Is(K::HostObject)) {
      mod = dynamic_cast<Modifier*>(m.AsHostObject().ref);
    } else {
      // A number counts through the same list that `modifiers` shows, world-space ones included,
      // so 3 means mods[2]. A number outside the list leaves mod null.
      const std::vector<Modifier*> mods = NodeModifiers(node);
      const int i = m.AsInt();
      if (i >= 1 && i <= static_cast<int>(mods.size())) mod = mods[static_cast<std::size_t>(i - 1)];
    }
    // A null mod gives false and not an error, and the order of the tests keeps it from being
    // dereferenced.
    return ScriptValue(mod != nullptr && GetCOREInterface()->DeleteModifier(*node, *mod) != FALSE);
  });
}

// The initializer does the installing as a side effect when the library loads; the value itself is
// not needed. Each constructor's lambda refers to its row in kObjectClasses, which is static and
// so stays valid after the loop.
[[maybe_unused]] const bool kInstalled = [] {
  for (const ClassEntry& entry : kObjectClasses)
    RegisterScriptObjectClass(entry.scriptName, entry.sclass, entry.cid,
                              [&entry](ScriptArgs& args) { return Construct(entry, args); });
  InstallModifierCommands();
  // Tokens of the script language, alive for the whole process.
  SetScriptGlobal(L"custAttributes", ScriptValue::FromAnimatable(new CustAttributesToken()));
  SetScriptGlobal(L"ExtraData", ScriptValue::FromAnimatable(new AttribDefinition(L"ExtraData", EXTRA_DATA_ATTRIB_CLASS_ID)));
  // The class id given here is what makes this the one definition that `redefine` accepts.
  SetScriptGlobal(L"DefinedData", ScriptValue::FromAnimatable(new AttribDefinition(L"DefinedData", DEFINED_DATA_ATTRIB_CLASS_ID)));
  SetScriptGlobal(L"TableData", ScriptValue::FromAnimatable(new AttribDefinition(L"TableData", TABLE_DATA_ATTRIB_CLASS_ID)));
  RegisterHostObjectHooks(&theObjectHooks);
  return true;
}();

} // namespace
