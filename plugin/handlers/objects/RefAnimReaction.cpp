#include "handlers/objects/RefAnimReaction.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimReactionClassDesc : public KelvaronsClassDesc {
public:
  RefAnimReactionClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_REACTION, L"RefAnimReaction", REFANIM_SUPER_CLASS_ID,
                           RefAnimReaction::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimReaction()); }
};

} // namespace

MSTR& RefAnimReaction::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_REACTION); }

ClassDesc2* GetRefAnimReactionDesc() {
  static RefAnimReactionClassDesc desc;
  return &desc;
}
