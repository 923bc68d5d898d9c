/*
 * Enters a block description into its class descriptor and translates between parameter ids,
 * indices and names. The lookups walk the definitions in order, so the first match wins if an id
 * or name occurs twice. A plain lookup answers -1 on a miss, while those that must return a
 * definition throw with the block's name and id in the message.
 */
#include "ParamBlockDesc2.h"

#include "core/MaxException.h"
#include "plugins/ClassDesc.h"

#include <cwctype>

ParamBlockDesc2::ParamBlockDesc2(BlockID id, const MCHAR* intName, StringResID localName, ClassDesc2* classDesc,
                                 int blockFlags, int refNo, std::initializer_list<ParamDef> params)
    : ID(id), int_name(intName), local_name(localName), cd(classDesc), flags(blockFlags), ref_no(refNo),
      params_(params) {
  // Done in the body, once the members are set, because the class descriptor receives a pointer to
  // this very object.
  if (cd) cd->AddParamBlockDesc(this);
}

// Needs a non-null cd. askedCd_ is set last, so if either call throws, the next DescribesClass
// asks again.
void ParamBlockDesc2::AskCd() {
  cdClassId_ = cd->ClassID();
  cdSuperClassId_ = cd->SuperClassID();
  askedCd_ = cd;
}

int ParamBlockDesc2::IDtoIndex(ParamID id) const {
  // Walked by pointer: the index is worked out only for the one found.
  for (const ParamDef& def : params_)
    if (def.ID == id) return static_cast<int>(&def - params_.data());
  return -1;
}

ParamID ParamBlockDesc2::IndextoID(int index) const {
  if (index < 0 || index >= Count()) return -1;
  return params_[static_cast<std::size_t>(index)].ID;
}

int ParamBlockDesc2::NameToIndex(const MCHAR* name) const {
  if (!name) return -1;
  const std::wstring_view wanted(name);
  for (std::size_t i = 0; i < params_.size(); ++i) {
    const std::wstring_view have(params_[i].int_name.data(), static_cast<std::size_t>(params_[i].int_name.Length()));
    // Unnamed parameters are passed over, so searching for an empty name gives -1 and not the
    // first unnamed one. Comparing lengths first also keeps the loop below within both strings:
    // "Height" can match "height" but not "heights".
    if (have.empty() || have.size() != wanted.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < have.size() && same; ++k)
      same = std::towlower(static_cast<wint_t>(have[k])) == std::towlower(static_cast<wint_t>(wanted[k]));
    if (same) return static_cast<int>(i);
  }
  return -1;
}

ParamDef& ParamBlockDesc2::GetParamDef(ParamID id) {
  const int index = IDtoIndex(id);
  if (index < 0)
    throw MAXException(WStr(FormatWide(L"Parameter block \"%s\" (id %d) has no parameter %d", int_name.data(),
                                       static_cast<int>(ID), static_cast<int>(id))),
                       0);
  return params_[static_cast<std::size_t>(index)];
}

void ParamBlockDesc2::RefuseIndex(int index) const {
  throw MAXException(WStr(FormatWide(L"Parameter block \"%s\" (id %d) has no parameter at index %d", int_name.data(),
                                     static_cast<int>(ID), index)),
                     0);
}
