/*
 * Implements a text object that keeps its settings in a parameter block and its element nodes in a
 * separate list, both held as references. Static objects describe the class and its parameters and
 * register it with the class directory. A new object builds both references at once, while loading
 * and cloning start empty and have them filled in afterwards.
 */
#include "TextPlusObject.h"

#include "plugins/ClassDirectory.h"
#include "refs/RefTargContainer.h"
#include "scene/INode.h"

namespace {

class TextPlusObjectClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new TextPlusObject(loading)); }
  const MCHAR* ClassName() override { return L"TextPlus"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
  Class_ID ClassID() override { return TEXT_PLUS_OBJECT_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

TextPlusObjectClassDesc textPlusDesc;
ParamBlockDesc2 textPlusParams(0, L"TextPlusParameters", 0, &textPlusDesc, P_AUTO_CONSTRUCT, 0,
                               {
                                   ParamDef(TextPlusObject::kSize, L"size", TYPE_FLOAT, P_ANIMATABLE).Default(10.0f),
                                   ParamDef(TextPlusObject::kElementMode, L"elementMode", TYPE_INT, 0).Default(0),
                               });

// Runs during static initialization, after the descriptor and parameter block description above,
// since statics of one file are made in order.
[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&textPlusDesc, whyNot);
}();

} // namespace

TextPlusObject::TextPlusObject(BOOL loading) {
  if (loading) return;
  textPlusDesc.MakeAutoParamBlocks(this);
  ReplaceReference(2, new RefTargContainer);
}

void TextPlusObject::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"TextPlus"); }

// Null when slot 2 is empty or holds another type, so callers must test it.
RefTargContainer* TextPlusObject::GetElementList() { return dynamic_cast<RefTargContainer*>(elements_); }

// Without a list the node is dropped and no message goes out. Dependents are told after the
// append, so they already find the new element.
void TextPlusObject::AddElement(INode* node) {
  RefTargContainer* list = GetElementList();
  if (!list) return;
  list->AppendItem(node);
  NotifyDependents(FOREVER, PART_ALL, kElementsChanged);
}

RefTargetHandle TextPlusObject::GetReference(int i) {
  if (i == 0) return pblock_;
  return i == 2 ? elements_ : nullptr;
}

void TextPlusObject::SetReference(int i, RefTargetHandle rtarg) {
  // A target that is no parameter block leaves null here; index 1 is ignored.
  if (i == 0) pblock_ = dynamic_cast<IParamBlock2*>(rtarg);
  else if (i == 2) elements_ = rtarg;
}

MSTR TextPlusObject::SubAnimName(int i, bool /*localized*/) { return i == 0 ? MSTR::Static(L"Parameters") : MSTR(); }

ReferenceTarget* TextPlusObject::Clone(RemapDir& remap) {
  // TRUE keeps the constructor from making a default block and list that the clones would replace
  // at once.
  auto* copy = new TextPlusObject(TRUE);
  if (pblock_) copy->ReplaceReference(0, remap.CloneRef(pblock_));
  if (elements_) copy->ReplaceReference(2, remap.CloneRef(elements_));
  BaseClone(this, copy, remap);
  return copy;
}
