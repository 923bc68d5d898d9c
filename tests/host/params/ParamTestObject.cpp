/*
 * Defines a scene object whose values live in an automatically built parameter block, together
 * with the class descriptor and parameter description behind it. The descriptor, the description
 * and the registration are globals constructed in that order, so the class is in the directory
 * before tests run. A fresh object has its block built in the constructor, while a loaded or
 * cloned one starts empty and receives it through reference 0. Messages from the block are
 * recorded in the object, and accessor calls in one shared accessor, for tests to inspect.
 */
#include "ParamTestObject.h"

#include "plugins/ClassDirectory.h"

namespace {

class ParamTestObjectClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  // The caller receives a bare void pointer, so the object is first converted to Animatable, the
  // base through which it can be cast back correctly.
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new ParamTestObject(loading != FALSE)); }
  const MCHAR* ClassName() override { return L"ParamTestObject"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
  Class_ID ClassID() override { return PARAM_TEST_OBJECT_CLASS_ID; }
  const MCHAR* Category() override { return L"Tests"; }
};

ParamTestObjectClassDesc theDesc;

ParamBlockDesc2 theParams(
    0, L"TestParameters", 0, &theDesc, P_AUTO_CONSTRUCT, 0,
    {
        ParamDef(kHeight, L"height", TYPE_FLOAT, P_ANIMATABLE).Default(25.0f).Range(0.0f, 100.0f),
        ParamDef(kSegs, L"segs", TYPE_INT).Default(4),
        ParamDef(kOn, L"on", TYPE_BOOL).Default(TRUE),
        ParamDef(kOffset, L"offset", TYPE_POINT3, P_ANIMATABLE).Default(Point3(1.0f, 2.0f, 3.0f)),
        ParamDef(kTint, L"tint", TYPE_RGBA).Default(Color(0.5f, 0.5f, 0.5f)),
        ParamDef(kLabel, L"label", TYPE_STRING).Default(L"hello"),
        ParamDef(kFile, L"file", TYPE_FILENAME),
        ParamDef(kTarget, L"target", TYPE_INODE),
        ParamDef(kOther, L"other", TYPE_REFTARG, P_SUBANIM),
        ParamDef(kWeights, L"weights", TYPE_FLOAT_TAB, P_ANIMATABLE).Default(1.0f).TabSize(2),
        ParamDef(kNodes, L"nodes", TYPE_INODE_TAB),
        ParamDef(kActive, L"active", TYPE_BOOL, P_TRANSIENT | P_RESET_DEFAULT).Default(TRUE),
        ParamDef(kWatched, L"watched", TYPE_INT).Accessor(&TheTestAccessor()),
        ParamDef(kNames, L"names", TYPE_STRING_TAB),
        ParamDef(kOwned, L"owned", TYPE_REFTARG).OwnersRef(1),
    });

// Runs during static initialisation for its side effect; the constant itself is not read, hence
// the attribute.
[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&theDesc, whyNot);
}();

} // namespace

// Works on the integer member only: a value of 5 is handed on as 10.
void TestAccessor::Get(PB2Value& v, ReferenceMaker*, ParamID, int, TimeValue, Interval&) { v.i *= 2; }

// Records the value as given, before any doubling by Get. Calls from all blocks gather in the same
// list and nothing here empties it, so a test that counts them must allow for earlier ones.
void TestAccessor::Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int, TimeValue) {
  calls.push_back({owner, id, v.i});
}

TestAccessor& TheTestAccessor() {
  // A function-local static is constructed on first use, so the accessor is ready when the global
  // parameter description asks for its address.
  static TestAccessor accessor;
  return accessor;
}

ClassDesc2* GetParamTestObjectDesc() { return &theDesc; }

ParamTestObject::ParamTestObject(bool loading) {
  if (!loading) theDesc.MakeAutoParamBlocks(this);
}

RefTargetHandle ParamTestObject::GetReference(int i) {
  if (i == 0) return pblock_;
  return i == 1 ? spare_ : nullptr;
}

void ParamTestObject::SetReference(int i, RefTargetHandle t) {
  // The cast is unchecked: reference 0 must only be given a parameter block 2 or null.
  if (i == 0) pblock_ = static_cast<IParamBlock2*>(t);
  else if (i == 1) spare_ = t;
}

// Only the block is shown as a sub-animatable; reference 1 is not.
Animatable* ParamTestObject::SubAnim(int i) { return i == 0 ? pblock_ : nullptr; }

MSTR ParamTestObject::SubAnimName(int i, bool) { return i == 0 ? MSTR(L"Parameters") : MSTR(); }

RefResult ParamTestObject::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                            BOOL) {
  // The second test matters when there is no block, because a null target would then match and be
  // dereferenced. The parameter id is read at once, as it describes only the latest change.
  // Messages from reference 1 are not recorded.
  if (hTarget == pblock_ && pblock_) heard.emplace_back(message, pblock_->LastNotifyParamID());
  return REF_SUCCEED;
}

ReferenceTarget* ParamTestObject::Clone(RemapDir& remap) {
  // Passing true skips building a default block, since the cloned one takes reference 0 in the
  // next line. ReplaceReference is used instead of a plain assignment so that the copy is
  // registered as a dependent of its block and hears its changes.
  auto* copy = new ParamTestObject(true);
  copy->ReplaceReference(0, remap.CloneRef(pblock_));
  BaseClone(this, copy, remap);
  return copy;
}
