// The info text of RefAnimCAT: the base text, then the rig's section.
#include "handlers/rigs/RefAnimCAT.h"

#include "script/Listener.h"
#include "util/RecordIdentity.h"

namespace {

// Appends one layer's values under its zero-based index. The floats are passed as double and the
// byte values as int, which is how variable arguments are read by %f and %d.
void AppendLayer(MSTR& text, int index, const CATLayer& layer) {
  text.AppendFormat(L"\n\nLayer #%d\n name:%s\n enabled:%d\n type:%d\n color:(%f,%f,%f)\n removeDisp%d\n transformNodeOn:%d",
                    index, layer.name.data(), layer.enabled, int(layer.type), double(layer.color[0]),
                    double(layer.color[1]), double(layer.color[2]), layer.removeDisp, layer.transformNodeOn);
  // The motion fields are filled for motion layers alone, so the other types end here.
  if (layer.type != kLayerMotion) return;
  text.AppendFormat(L"\n numSubLayers:%d\n walkMode:%d\n PathNode:%d\n stepMasks:%d\n notWeldedBranches:\n",
                    layer.numSubLayers, int(layer.walkMode), RecordIdentity(layer.pathNode), layer.stepMasks);
  if (layer.notWeldedBranches.empty()) text.Append(L"  none\n");
  for (const BranchPath& path : layer.notWeldedBranches) {
    text.Append(L"  ");
    for (const WStr& name : path) {
      text.Append(name.data());
      text.Append(L", ");
    }
    text.Append(L"\n");
  }
}

} // namespace

MSTR& RefAnimCAT::GetInfo(MSTR& text) {
  RefAnim::GetInfo(text);
  text.Append(L"\n\nCAT Layers: ");
  for (std::size_t i = 0; i < layers_.size(); ++i) AppendLayer(text, static_cast<int>(i), *layers_[i]);
  text.Append(L"\n\nCAT Limbs: ");
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    const CATLimb& limb = *limbs_[i];
    // A limb entry can be without a control, and its name is derived from the control, so this
    // case has a text of its own.
    if (limb.limb)
      text.AppendFormat(L"\nLimb #%d, control: %d, name: %s, hasIKTarget: %d, hasUpNode: %d", int(i),
                        RecordIdentity(limb.limb), GetLimbKeyName(limb.limb).data(), limb.hasIKTarget ? 1 : 0,
                        limb.hasUpNode ? 1 : 0);
    else
      text.AppendFormat(L"\nLimb #%d, control: Undefined, name: None, hasIKTarget: %d, hasUpNode: %d", int(i),
                        limb.hasIKTarget ? 1 : 0, limb.hasUpNode ? 1 : 0);
  }
  text.Append(L"\n\nCreated IKTargets: ");
  for (int i = 0; i < ikTargetNames_.Count(); ++i) {
    text.Append(L"\n");
    text.Append(ikTargetNames_[i]->data());
  }
  text.Append(L"\n\nCreated UpNodes: ");
  for (int i = 0; i < upNodeNames_.Count(); ++i) {
    text.Append(L"\n");
    text.Append(upNodeNames_[i]->data());
  }
  text.Append(L"\n\nOverridden Params: ");
  // No bit is set in this case, so the loop below adds nothing after it.
  if (overriddenParams_ == 0) text.Append(L"none, ");
  // The rig node's bit has no word of its own: it reads as the length axis.
  const wchar_t* words[] = {L"layers, ",   L"rigColoringMode, ", L"CATMode, ",   L"CATUnits, ",
                            L"TrackDisplay, ", L"LengthAxis, ",   L"LengthAxis, "};
  // Bit n picks word n: a value of 5 has bits 0 and 2 set and gives "layers, CATMode, ". The word
  // table needs an entry for each bit the loop visits.
  for (int bit = 0; bit < 7; ++bit)
    if (overriddenParams_ & (1 << bit)) text.Append(words[bit]);
  return text;
}

// The base class prints first; the line end and the flush then push the text out to the listener
// at once.
void RefAnimCAT::PrintInfo() {
  RefAnim::PrintInfo();
  the_listener->wputs(L"\n");
  the_listener->flush();
}
