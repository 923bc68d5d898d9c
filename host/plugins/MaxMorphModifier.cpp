/*
 * Forwards each call to the wrapped morph modifier, or answers an empty value when there is none.
 */
#include "MaxMorphModifier.h"

#include "MorpherModifier.h"

// The cast gives null for a null pointer or another kind of modifier, and the null tests in the
// channel methods rest on that.
MaxMorphModifier::MaxMorphModifier(Modifier* mod) : mod_(dynamic_cast<MorpherModifier*>(mod)) {}

MaxMorphModifier::~MaxMorphModifier() = default;

// The index is not checked here; the modifier tests it on each call, so channel 100 reads as
// empty.
MaxMorphChannel MaxMorphModifier::GetMorphChannel(int index) { return MaxMorphChannel(mod_, index); }

INode* MaxMorphChannel::GetMorphTarget() { return mod_ ? mod_->GetTarget(index_) : nullptr; }

int MaxMorphChannel::NumProgressiveMorphTargets() { return mod_ ? mod_->NumProgressiveTargets(index_) : 0; }

bool MaxMorphChannel::IsActive() { return mod_ && mod_->IsActive(index_); }

void MaxMorphChannel::SetActive(bool on) {
  if (mod_) mod_->SetActive(index_, on);
}

MSTR MaxMorphChannel::GetName(bool /*localized*/) { return mod_ ? mod_->GetChannelName(index_) : MSTR(); }

void MaxMorphChannel::SetName(const MSTR& name, bool /*localized*/) {
  if (mod_) mod_->SetChannelName(index_, name);
}

float MaxMorphChannel::GetProgressiveMorphTension() { return mod_ ? mod_->GetTension(index_) : 0.0f; }

void MaxMorphChannel::SetProgressiveMorphTension(float tension) {
  if (mod_) mod_->SetTension(index_, tension);
}

float MaxMorphChannel::GetProgressiveMorphWeight(int index) {
  // index_ picks the channel, index the progressive target within it.
  return mod_ ? mod_->GetProgressiveWeight(index_, index) : 0.0f;
}

void MaxMorphChannel::SetProgressiveMorphWeight(int index, float weight) {
  if (mod_) mod_->SetProgressiveWeight(index_, index, weight);
}
