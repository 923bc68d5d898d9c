// RefAnimBip's re-apply after a reload: the kept animation, settings, layer
// and mixer go into the freshly merged rig, and the root's kept pose follows
// in the PostOverride pass.
#include "handlers/rigs/RefAnimBip.h"

#include "anim/Control.h"
#include "anim/KeyCount.h"
#include "entry/Resources.h"
#include "handlers/rigs/BipCallbacks.h"
#include "handlers/rigs/BipedNodes.h"
#include "handlers/rigs/ExchangeFile.h"
#include "plugins/BipMaster.h"
#include "scene/INode.h"
#include "script/Listener.h"

namespace {

constexpr const MCHAR* kOverrideError = L"\nError Overriding Refed Biped.";

void Report(const MCHAR* text) {
  the_listener->printf(L"%s", text);
  the_listener->flush();
}

} // namespace

void RefAnimBip::Override(Animatable* root) {
  Animatable* found = nullptr;
  Animatable* parent = nullptr;
  int subIndex = -1;
  int tabIndex = -1;
  PathNumbers used;
  if (!GetAnimByPath(root, found, parent, subIndex, tabIndex, used) || !found ||
      found->ClassID() != Class_ID(0x9156, 0))
    return;
  ReferenceTarget* control = AsRefTarget(found);
  if (!control) return;
  IBipMaster* master = GetBipMaster(control);
  if (TestFlag(Modified) && bipData_ && master) ApplyKept(master, control);
  else if (master) mixerMode_ = master->GetActiveModes() & BMODE_MIXER;
  if (TestFlag(Toggled)) RegisterWithHelper();
  SetAnim(control);
  SetPathByNumber(used, FALSE);
}

void RefAnimBip::ApplyKept(IBipMaster* master, Animatable* control) {
  for (int i = 0; i < kNumKeptParts; ++i) {
    INode* node = master->GetNode(kKeptParts[i], 0);
    Control* part = node ? node->GetTMController() : nullptr;
    // A part the rig had no keys for at the collect keeps the fresh ones.
    if (part && part->NumRefs() > 1 && kept_[i]) part->ReplaceReference(1, kept_[i]);
  }
  const WStr path = ExchangeFilePath(IDS_BIP_DATA_FILE);
  if (WriteExchangeFile(path, bipData_.get(), bipDataSize_)) {
    const int ended = master->GetActiveModes() & (BMODE_MIXER | BMODE_MOTIONFLOW);
    if (ended) master->EndModes(ended, FALSE);
    // Bytes the rig refuses (a damaged scene file) leave the fresh rig as
    // merged: that is a failure to say, not a re-applied edit.
    if (!master->LoadBipStpfile(path.data(), FALSE, FALSE, nullptr, FALSE, 0)) Report(kOverrideError);
  } else {
    Report(kOverrideError);
  }
  master->SetInPlaceMode(bipOptionA_ != 0);
  master->SetShowTrajectories(bipOptionB_ != 0);
  // The load puts the rig back on its base layer after this pass: the kept
  // layer is set once the views were drawn.
  if (layerValue_ != 0) RegisterBipLayerCallback(control, layerValue_);
  const bool mixerOn = (master->GetActiveModes() & BMODE_MIXER) != 0;
  if (mixerMode_ && !mixerOn) master->BeginModes(BMODE_MIXER, FALSE);
  if (!mixerMode_ && mixerOn) master->EndModes(BMODE_MIXER, FALSE);
  if (!mixerChanged_) return;
  const WStr mixerPath = ExchangeFilePath(IDS_BIP_MIXER_DATA_FILE);
  IMixer* mixer = master->GetMixer();
  if (!mixer || !WriteExchangeFile(mixerPath, mixerData_.get(), mixerDataSize_) ||
      !mixer->LoadMixFile(mixerPath.data(), FALSE))
    Report(kOverrideError);
}

void RefAnimBip::PostOverride() {
  Animatable* control = GetAnim();
  if (!TestFlag(Toggled) || !control) return;
  Animatable* tracks[3] = {control->SubAnim(0), control->SubAnim(1), control->SubAnim(2)};
  if (!tracks[0] || !tracks[1] || !tracks[2]) return;
  if (GetKeyCount(tracks[0]) > 0 && GetKeyCount(tracks[1]) > 0 && GetKeyCount(tracks[2]) > 0) {
    SetFlag(Toggled, FALSE, TRUE);
    return;
  }
  INode* node = GetNode();
  if (!node) return;
  if (GetKeyCount(tracks[2]) == 0) SetBipedLocalRotation(node, rootRotation_);
  if (GetKeyCount(tracks[0]) == 0 || GetKeyCount(tracks[1]) == 0) SetBipedLocalPosition(node, rootPosition_);
}
