// The parameter-block side of ClassDesc2: its list of block descriptors and
// the automatic blocks of new objects.
#include "IParamBlock2.h"
#include "plugins/ClassDesc.h"

void ClassDesc2::AddParamBlockDesc(ParamBlockDesc2* pbd) {
  if (pbd && GetParamBlockDescByID(pbd->ID) == nullptr) pbDescs_.push_back(pbd);
}

ParamBlockDesc2* ClassDesc2::GetParamBlockDesc(int i) {
  if (i < 0 || i >= NumParamBlockDescs()) return nullptr;
  return pbDescs_[static_cast<std::size_t>(i)];
}

ParamBlockDesc2* ClassDesc2::GetParamBlockDescByID(short id) {
  for (ParamBlockDesc2* pbd : pbDescs_)
    if (pbd->ID == id) return pbd;
  return nullptr;
}

void ClassDesc2::MakeAutoParamBlocks(ReferenceMaker* owner) {
  if (!owner) return;
  for (ParamBlockDesc2* pbd : pbDescs_) {
    if (!(pbd->flags & P_AUTO_CONSTRUCT)) continue;
    owner->ReplaceReference(pbd->ref_no, CreateParameterBlock2(pbd, owner));
  }
}
