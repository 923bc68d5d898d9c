// Text shape built-ins of the script language: the constructor `text`
// (`text name:"Sign" text:"Open" font:"Courier" italic:true`) and the shape's
// `.text`, `.font`, `.italic`, `.underline` and `.alignment` (0 left, 1
// centre, 2 right, 3 justified) on it and on its node. Setting text the font
// cannot show, or an alignment out of range, is a script error that changes
// nothing. Installed when the host library loads.
#include "TextShape.h"
#include "scene/INode.h"
#include "scene/ScriptNodes.h"
#include "script/HostObjectAccess.h"
#include "script/ScriptError.h"
#include "script/ScriptGlobals.h"

namespace {

TextShape* TextOf(const HostObject& obj) {
  Animatable* anim = obj.anim;
  if (obj.node) {
    Object* ref = obj.node->GetObjectRef();
    anim = ref ? ref->FindBaseObject() : nullptr;
  }
  return dynamic_cast<TextShape*>(anim);
}

DWORD StyleOf(TextShape& shape) {
  return (shape.GetItalic() ? TEXTOBJ_ITALIC : 0u) | (shape.GetUnderline() ? TEXTOBJ_UNDERLINE : 0u);
}

class TextHooks : public HostObjectHooks {
public:
  std::optional<ScriptValue> GetProperty(const HostObject& obj, std::wstring_view name) override {
    TextShape* shape = TextOf(obj);
    if (!shape) return std::nullopt;
    if (SameName(name, L"text")) return ScriptValue(std::wstring(shape->GetString().data()));
    if (SameName(name, L"font")) return ScriptValue(std::wstring(shape->GetFont().data()));
    if (SameName(name, L"italic")) return ScriptValue(shape->GetItalic() != FALSE);
    if (SameName(name, L"underline")) return ScriptValue(shape->GetUnderline() != FALSE);
    if (SameName(name, L"alignment")) return ScriptValue(shape->GetAlignment());
    return std::nullopt;
  }

  bool SetProperty(const HostObject& obj, std::wstring_view name, const ScriptValue& value) override {
    TextShape* shape = TextOf(obj);
    if (!shape) return false;
    if (SameName(name, L"text")) {
      if (!shape->ChangeText(MSTR(value.AsText().c_str())))
        ThrowScriptError(L"The font " + std::wstring(shape->GetFont().data()) + L" cannot show: " + value.Repr());
    } else if (SameName(name, L"font")) {
      shape->ChangeFont(MSTR(value.AsText().c_str()), StyleOf(*shape));
    } else if (SameName(name, L"italic")) {
      shape->SetItalic(value.AsBool() ? TRUE : FALSE);
    } else if (SameName(name, L"underline")) {
      shape->SetUnderline(value.AsBool() ? TRUE : FALSE);
    } else if (SameName(name, L"alignment")) {
      if (!shape->SetAlignment(value.AsInt())) ThrowScriptError(L"alignment must be 0 to 3, got: " + value.Repr());
    } else {
      return false;
    }
    return true;
  }
};

TextHooks theTextHooks;

[[maybe_unused]] const bool kInstalled = [] {
  RegisterScriptFunction(L"text", [](ScriptArgs& args) {
    args.CheckCount(L"text", 0);
    return FinishScriptNode(CreateNamedNode(new TextShape, args), args);
  });
  RegisterHostObjectHooks(&theTextHooks);
  return true;
}();

} // namespace
