/*
 * Calls a rig's functions by number and reads the answers by strict type. CallCAT reports only
 * whether the interface was there; a failed function shows as an emptied result, which the readers
 * then turn into their defaults. No reader converts between types.
 */
#include "handlers/rigs/CATCalls.h"

#include "refs/Animatable.h"
#include "core/Point3.h"

FPInterface* GetCATInterface(Animatable* anim, Interface_ID id) {
  return anim ? dynamic_cast<FPInterface*>(anim->GetInterface(id)) : nullptr;
}

bool IsCATBoneObject(Animatable* object) {
  if (!object) return false;
  const Class_ID id = object->ClassID();
  return id == kCATBoneObjectClassID || id == kCATHubObjectClassID;
}

bool CallCAT(Animatable* anim, Interface_ID id, FunctionID fid, FPValue& result, std::initializer_list<FPValue> args) {
  // Emptied before the interface is looked up, so a reused result never shows an earlier call's
  // answer.
  result.Free();
  FPInterface* fpi = GetCATInterface(anim, id);
  if (!fpi) return false;
  FPParams params(args);
  if (fpi->Invoke(fid, result, &params) != FPS_OK) result.Free();
  return true;
}

bool CallCAT(Animatable* anim, Interface_ID id, FunctionID fid, std::initializer_list<FPValue> args) {
  FPValue ignored;
  return CallCAT(anim, id, fid, ignored, args);
}

int ResultInt(const FPValue& v) { return v.type == TYPE_INT ? v.i : 0; }

// An integer answer of 2 is not converted: it yields the fallback.
float ResultFloat(const FPValue& v, float fallback) { return v.type == TYPE_FLOAT ? v.f : fallback; }

INode* ResultNode(const FPValue& v) { return v.type == TYPE_INODE ? v.n : nullptr; }

// An empty string still counts as one, which ResultString alone cannot tell from no string.
bool ResultIsString(const FPValue& v) { return v.type == TYPE_TSTR_BV && v.s != nullptr; }

WStr ResultString(const FPValue& v) { return ResultIsString(v) ? WStr(v.s) : WStr(); }

Tab<INode*> ResultNodeTab(const FPValue& v) {
  if (v.type == TYPE_INODE_TAB_BV && v.n_tab) return *v.n_tab;
  return Tab<INode*>();
}

bool ResultMatrix(const FPValue& v, Matrix3& m) {
  if (v.type != TYPE_MATRIX3_BV || !v.m) return false;
  m = *v.m;
  return true;
}

ReferenceTarget* ResultRefTarg(const FPValue& v) { return v.type == TYPE_REFTARG ? v.r : nullptr; }

bool ResultColor(const FPValue& v, float rgb[3]) {
  const bool ok = v.type == TYPE_COLOR_BV && v.clr;
  rgb[0] = ok ? v.clr->r : 0.0f;
  rgb[1] = ok ? v.clr->g : 0.0f;
  rgb[2] = ok ? v.clr->b : 0.0f;
  return ok;
}
