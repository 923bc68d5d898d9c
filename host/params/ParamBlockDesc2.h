// ParamBlockDesc2: the description of one parameter block of a class: block
// id, internal name, flags, the owner's reference slot that holds the block
// and the parameter definitions. One static descriptor exists per block of a
// class; it enters its class descriptor's list when constructed, so the
// class descriptor must be defined before it:
//   static BoxClassDesc boxDesc;
//   static ParamBlockDesc2 boxParams(0, L"BoxParameters", 0, &boxDesc, P_AUTO_CONSTRUCT, 0, {
//     ParamDef(kLength, L"length", TYPE_FLOAT, P_ANIMATABLE).Default(25.0f),
//     ...});
// Objects then get their block with ClassDesc2::MakeAutoParamBlocks (for
// P_AUTO_CONSTRUCT descriptors) or CreateParameterBlock2.
#pragma once

#include "ParamDef.h"
#include "core/ClassId.h"

#include <initializer_list>
#include <span>
#include <vector>

class ClassDesc2;
class IParamMap2;
class ParamMap2UserDlgProc;

class ParamBlockDesc2 {
public:
  // cd may be null for a block no class describes (the block's owner then
  // cannot be found again when a scene file is read).
  ParamBlockDesc2(BlockID id, const MCHAR* intName, StringResID localName, ClassDesc2* cd, int flags, int refNo,
                  std::initializer_list<ParamDef> params);
  ParamBlockDesc2(const ParamBlockDesc2&) = delete;
  ParamBlockDesc2& operator=(const ParamBlockDesc2&) = delete;

  BlockID ID;
  MSTR int_name;
  StringResID local_name;
  ClassDesc2* cd;
  int flags;
  // The owner's reference slot that holds the block.
  int ref_no;

  // Number of parameters.
  int Count() const { return static_cast<int>(params_.size()); }
  // The parameters' definitions, by index.
  std::span<const ParamDef> Params() const { return params_; }
  // Index of the parameter with that id, or -1.
  int IDtoIndex(ParamID id) const;
  // Id of the parameter at index, or -1.
  ParamID IndextoID(int index) const;
  // Index of the parameter whose internal name is name (case ignored, as
  // scripts name parameters), or -1.
  int NameToIndex(const MCHAR* name) const;
  // The definition of id; throws MAXException naming the block and the id
  // when there is none.
  ParamDef& GetParamDef(ParamID id);
  ParamDef& GetParamDefByIndex(int index) {
    if (index < 0 || index >= Count()) RefuseIndex(index);
    return params_[static_cast<std::size_t>(index)];
  }

  // The automatic rollout (ParamMap2.h): sets P_AUTO_UI with the dialog
  // resource of the class's module and the string-table id of the title.
  ParamBlockDesc2& AutoUI(int dialogId, StringResID titleId);
  int dlg_template = 0;
  StringResID title = 0;
  // The owner's dialog procedure for the rollout: installed in the open map
  // (which then owns it), or kept for the next map when none is open. A
  // procedure kept before is deleted.
  void SetUserDlgProc(ParamMap2UserDlgProc* proc);
  ParamMap2UserDlgProc* GetUserDlgProc();
  // The open rollout of the descriptor's blocks, or null.
  IParamMap2* GetMap() { return map_; }

  // Whether the class and superclass ids are those of cd (not null). cd is
  // asked for its own once, and again only when cd is changed: every block
  // a scene file restores compares its owner's.
  bool DescribesClass(Class_ID classId, SClass_ID superClassId) {
    if (askedCd_ != cd) AskCd();
    return classId == cdClassId_ && superClassId == cdSuperClassId_;
  }

private:
  // Throws MAXException naming the block and the index it has no parameter at.
  [[noreturn]] void RefuseIndex(int index) const;
  void AskCd();

  friend class ClassDesc2;
  friend class ParamMap2;
  std::vector<ParamDef> params_;
  IParamMap2* map_ = nullptr;
  ParamMap2UserDlgProc* pendingProc_ = nullptr;
  // The class descriptor cdClassId_ and cdSuperClassId_ were asked of.
  ClassDesc2* askedCd_ = nullptr;
  Class_ID cdClassId_;
  SClass_ID cdSuperClassId_ = 0;
};
