// Script built-ins of the skin modifier: the constructor `skin` (`name:` the
// stack name) and the `skinOps` interface. Bones are numbered from 1 in the
// skin's list; `addBone skin node` appends one, `removeBone skin i` removes
// one, `getNumberBones` and `getBoneName skin i` read them. The point
// functions work on the node whose skin the modify panel shows (anything
// else is a script error): `getNumberVertices skin`,
// `getVertexWeightCount skin v`, `getVertexWeight skin v n` and
// `getVertexWeightBoneID skin v n` (the n-th assignment of point v), and
// `setVertexWeights skin v bone weight`, which gives point v that weight of
// that bone (adding the assignment, and the point, when missing). Every
// change is undoable. Installed when the host library loads.
#include "SkinModifier.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "script/FPInterface.h"
#include "script/ScriptError.h"
#include "script/ScriptGlobals.h"

namespace {

using K = ScriptValue::Kind;

ScriptValue Construct(ScriptArgs& args) {
  args.CheckCount(L"skin", 0);
  auto* mod = new SkinModifier();
  if (const ScriptValue* name = args.Keyword(L"name")) {
    try {
      mod->SetName(name->AsText().c_str());
    } catch (...) {
      mod->MaybeAutoDelete();
      throw;
    }
  }
  return ScriptValue::FromRefTarget(mod);
}

class SkinOpsInterface : public FPStaticInterface {
public:
  enum : FunctionID {
    kAddBone,
    kRemoveBone,
    kGetNumberBones,
    kGetBoneName,
    kGetNumberVertices,
    kGetVertexWeightCount,
    kGetVertexWeight,
    kGetVertexWeightBoneID,
    kSetVertexWeights,
  };

  SkinOpsInterface() : FPStaticInterface(Interface_ID(0x4B560A21, 0x1), L"skinOps", 0, nullptr, FP_CORE) {
    Add(kAddBone, L"addBone", TYPE_BOOL, {FPParamDef::Positional(L"bone", TYPE_INODE)});
    Add(kRemoveBone, L"removeBone", TYPE_BOOL, {FPParamDef::Positional(L"bone", TYPE_INDEX)});
    Add(kGetNumberBones, L"getNumberBones", TYPE_INT, {});
    Add(kGetBoneName, L"getBoneName", TYPE_STRING, {FPParamDef::Positional(L"bone", TYPE_INDEX)});
    Add(kGetNumberVertices, L"getNumberVertices", TYPE_INT, {});
    Add(kGetVertexWeightCount, L"getVertexWeightCount", TYPE_INT, {FPParamDef::Positional(L"vertex", TYPE_INDEX)});
    Add(kGetVertexWeight, L"getVertexWeight", TYPE_FLOAT,
        {FPParamDef::Positional(L"vertex", TYPE_INDEX), FPParamDef::Positional(L"nth", TYPE_INDEX)});
    Add(kGetVertexWeightBoneID, L"getVertexWeightBoneID", TYPE_INDEX,
        {FPParamDef::Positional(L"vertex", TYPE_INDEX), FPParamDef::Positional(L"nth", TYPE_INDEX)});
    Add(kSetVertexWeights, L"setVertexWeights", TYPE_BOOL,
        {FPParamDef::Positional(L"vertex", TYPE_INDEX), FPParamDef::Positional(L"bone", TYPE_INDEX),
         FPParamDef::Positional(L"weight", TYPE_FLOAT)});
  }

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
    auto* skin = dynamic_cast<SkinModifier*>(p->params.at(0).r);
    if (!skin) ThrowScriptError(L"skinOps." + std::wstring(FindFunction(fid)->internal_name.data()) + L" needs a skin modifier");
    auto arg = [p](std::size_t i) -> const FPValue& { return p->params.at(i); };
    switch (fid) {
    case kAddBone: {
      INode* bone = arg(1).n;
      std::vector<INode*> bones = skin->GetBones();
      bones.push_back(bone);
      if (bone) skin->SetBones(bones);
      result.LoadBool(bone != nullptr);
      return FPS_OK;
    }
    case kRemoveBone: {
      std::vector<INode*> bones = skin->GetBones();
      const int i = arg(1).i;
      const bool there = i >= 0 && i < static_cast<int>(bones.size());
      if (there) {
        bones.erase(bones.begin() + i);
        skin->SetBones(bones);
      }
      result.LoadBool(there);
      return FPS_OK;
    }
    case kGetNumberBones: result.LoadInt(skin->GetNumBones()); return FPS_OK;
    case kGetBoneName: {
      INode* bone = skin->GetBone(arg(1).i);
      result.LoadString(bone ? bone->GetName() : L"");
      return FPS_OK;
    }
    default: break;
    }
    INode* node = ShownNode(skin);
    ISkinContextData* data = skin->GetContextInterface(node);
    switch (fid) {
    case kGetNumberVertices: result.LoadInt(data ? data->GetNumPoints() : 0); return FPS_OK;
    case kGetVertexWeightCount: result.LoadInt(data ? data->GetNumAssignedBones(arg(1).i) : 0); return FPS_OK;
    case kGetVertexWeight: result.LoadFloat(data ? data->GetBoneWeight(arg(1).i, arg(2).i) : 0.0f); return FPS_OK;
    case kGetVertexWeightBoneID: result.LoadIndex(data ? data->GetAssignedBone(arg(1).i, arg(2).i) : -1); return FPS_OK;
    case kSetVertexWeights: {
      const int vertex = arg(1).i;
      const int bone = arg(2).i;
      if (vertex < 0 || bone < 0 || bone >= skin->GetNumBones()) {
        result.LoadBool(FALSE);
        return FPS_OK;
      }
      SkinPoints points = data ? static_cast<SkinPointsData*>(data)->points : SkinPoints{};
      if (static_cast<std::size_t>(vertex) >= points.size()) points.resize(static_cast<std::size_t>(vertex) + 1);
      std::vector<SkinWeight>& point = points[static_cast<std::size_t>(vertex)];
      bool found = false;
      for (SkinWeight& w : point)
        if (w.bone == bone) {
          w.weight = arg(3).f;
          found = true;
        }
      if (!found) point.push_back({bone, arg(3).f});
      result.LoadBool(skin->SetPoints(node, std::move(points)));
      return FPS_OK;
    }
    default: return FPS_NO_SUCH_FUNCTION;
    }
  }

private:
  void Add(FunctionID id, const MCHAR* name, ParamType2 result, std::vector<FPParamDef> params) {
    FPFunctionDef def;
    def.ID = id;
    def.internal_name = name;
    def.result_type = result;
    def.params = {FPParamDef::Positional(L"skin", TYPE_REFTARG)};
    for (FPParamDef& param : params) def.params.push_back(std::move(param));
    AppendFunction(std::move(def));
  }

  // The node whose skin the modify panel shows.
  static INode* ShownNode(SkinModifier* skin) {
    Interface* ip = GetCOREInterface();
    if (ip->GetCurEditObject() != skin) ThrowScriptError(L"skinOps: the skin is not shown in the modify panel");
    return ip->GetSelNode(0);
  }
};

SkinOpsInterface theSkinOps;

[[maybe_unused]] const bool kInstalled = [] {
  RegisterScriptFunction(L"skin", Construct);
  return true;
}();

} // namespace
