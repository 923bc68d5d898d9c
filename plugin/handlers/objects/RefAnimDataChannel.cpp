#include "handlers/objects/RefAnimDataChannel.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"

#include <new>

namespace {

class RefAnimDataChannelClassDesc : public KelvaronsClassDesc {
public:
  RefAnimDataChannelClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_DATA_CHANNEL, L"RefAnimDataChannel", REFANIM_SUPER_CLASS_ID,
                           RefAnimDataChannel::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimDataChannel()); }
};

} // namespace

MSTR& RefAnimDataChannel::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_DATA_CHANNEL); }

ClassDesc2* GetRefAnimDataChannelDesc() {
  static RefAnimDataChannelClassDesc desc;
  return &desc;
}
