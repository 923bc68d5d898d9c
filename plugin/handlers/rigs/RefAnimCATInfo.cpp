// The info text of RefAnimCAT: the base text, then the rig's section.
#include "handlers/rigs/RefAnimCAT.h"

#include "script/Listener.h"

MSTR& RefAnimCAT::GetInfo(MSTR& text) {
  RefAnim::GetInfo(text);
  text.Append(L"\n\nCAT Layers: ");
  text.Append(L"\n\nCAT Limbs: ");
  text.Append(L"\n\nCreated IKTargets: ");
  text.Append(L"\n\nCreated UpNodes: ");
  text.Append(L"\n\nOverridden Params: ");
  if (overriddenParams_ == 0) text.Append(L"none, ");
  // The rig node's bit has no word of its own: it reads as the length axis.
  const wchar_t* words[] = {L"layers, ",   L"rigColoringMode, ", L"CATMode, ",   L"CATUnits, ",
                            L"TrackDisplay, ", L"LengthAxis, ",   L"LengthAxis, "};
  for (int bit = 0; bit < 7; ++bit)
    if (overriddenParams_ & (1 << bit)) text.Append(words[bit]);
  return text;
}

void RefAnimCAT::PrintInfo() {
  RefAnim::PrintInfo();
  the_listener->wputs(L"\n");
  the_listener->flush();
}
