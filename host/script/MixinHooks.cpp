// Scripts reach the published mixins of an object through the object's
// value, and those of a node's object through the node's value
// (`h.Reload()` on a helper node): the mixins are the descriptors bound to
// the object's class descriptor that the object hands out through
// GetInterface(Interface_ID).
#include "ScriptGlobals.h"

#include "objects/Object.h"
#include "plugins/ClassDirectory.h"
#include "scene/INode.h"
#include "script/CoreInterfaces.h"

#include <algorithm>

namespace {

void AppendMixinsOf(Animatable* anim, std::vector<FPInterface*>& out) {
  if (!anim) return;
  const ClassDesc* cd = GetClassDirectory().FindClass(anim->SuperClassID(), anim->ClassID());
  for (FPInterfaceDesc* desc : GetInterfaceDescsOf(cd)) {
    if (!(desc->flags & FP_MIXIN)) continue;
    auto* fpi = dynamic_cast<FPInterface*>(anim->GetInterface(desc->id));
    if (fpi && std::find(out.begin(), out.end(), fpi) == out.end()) out.push_back(fpi);
  }
}

class MixinHooks : public HostObjectHooks {
public:
  std::vector<FPInterface*> GetInterfaces(const HostObject& obj) override {
    std::vector<FPInterface*> out;
    if (obj.node) {
      // The node's object first, then the base object under its modifiers.
      Object* object = obj.node->GetObjectRef();
      AppendMixinsOf(object, out);
      if (object && object->FindBaseObject() != object) AppendMixinsOf(object->FindBaseObject(), out);
    } else {
      AppendMixinsOf(obj.anim, out);
    }
    return out;
  }
};

MixinHooks theMixinHooks;

[[maybe_unused]] const bool kInstalled = [] {
  RegisterHostObjectHooks(&theMixinHooks);
  return true;
}();

} // namespace
