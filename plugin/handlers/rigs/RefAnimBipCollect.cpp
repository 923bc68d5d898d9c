// RefAnimBip's capture before an unload or a save: the root's pose, and for an
// edited rig its animation and mixer through the exchange files.
#include "handlers/rigs/RefAnimBip.h"

#include "anim/Control.h"
#include "entry/Resources.h"
#include "handlers/rigs/BipCallbacks.h"
#include "handlers/rigs/BipedNodes.h"
#include "handlers/rigs/ExchangeFile.h"
#include "plugins/BipMaster.h"
#include "scene/INode.h"
#include "script/Listener.h"
#include "util/PathUtils.h"
#include "util/PhaseTimes.h"
#include "util/RefMsgsOff.h"
#include "util/SessionFlags.h"
#include "util/Settings.h"
#include "win/Timer.h"

namespace {

// A listener line, flushed at once.
void Report(const MCHAR* text) {
  the_listener->printf(L"%s", text);
  the_listener->flush();
}

// A save of a non-scene file into the system's temporary folder: the host's
// own short-lived copies, during which the rig must not be touched. The
// folder and extension compare exactly, case included; paths here have no
// drive, and the folder keeps its trailing separator as GetTempPathW answers
// it.
bool IsTemporarySave() {
  const std::wstring path = GetSavingFileName().str();
  const std::size_t sep = path.find_last_of(L"\\/");
  const std::wstring folder = sep == std::wstring::npos ? std::wstring() : path.substr(0, sep + 1);
  const std::wstring file = sep == std::wstring::npos ? path : path.substr(sep + 1);
  const std::size_t dot = file.find_last_of(L'.');
  const std::wstring extension = dot == std::wstring::npos ? std::wstring() : file.substr(dot);
  return extension != L".max" && folder == GetSystemTempFolder().str();
}

// The listener lines of a failed whole-file read, in the order: cannot open,
// no memory, short read.
struct ReadErrors {
  const MCHAR* stream;
  const MCHAR* memory;
  const MCHAR* copy;
};

constexpr ReadErrors kBipReadErrors{L"\nError Collecting Refed Biped - Stream error.",
                                    L"\nError Collecting Refed Biped - Allocating Buffer.",
                                    L"\nError Collecting Refed Biped - Copying buffer."};
constexpr ReadErrors kMixerReadErrors{L"\nError Collecting Refed Biped Mixer Data - Stream error.",
                                      L"\nError Collecting Refed Biped Mixer Data - Allocating Buffer.",
                                      L"\nError Collecting Refed Biped Mixer Data - Copying buffer."};

// Reads path whole into data and size; false, with the line written, when
// the read failed. A failed read keeps no bytes for the file, so that a later
// re-apply never loads what an earlier collect left.
bool ReadKept(const WStr& path, std::unique_ptr<BYTE[]>& data, int& size, const ReadErrors& errors) {
  ExchangeBytes bytes;
  switch (ReadExchangeFile(path, bytes)) {
  case ExchangeRead::Ok:
    data = std::move(bytes.data);
    size = bytes.size;
    return true;
  case ExchangeRead::CannotOpen: Report(errors.stream); break;
  case ExchangeRead::NoMemory: Report(errors.memory); break;
  case ExchangeRead::ShortRead: Report(errors.copy); break;
  }
  data.reset();
  size = 0;
  return false;
}

} // namespace

void RefAnimBip::Collect(Animatable*) {
  if (IsTemporarySave() || !GetAnim()) return;
  if (TestFlag(Toggled)) CaptureRoot();
  if (!TestFlag(Modified)) return;
  const bool timed = GetPrintTimes() != 0;
  MaxSDK::PerformanceTools::Timer timer;
  if (timed) timer.StartTimer();
  IBipMaster* master = GetBipMaster(GetAnim());
  if (!master) {
    Report(L"\nError Collecting Refed Biped - bipMaster error.");
    return;
  }
  const int modes = master->GetActiveModes();
  CaptureRig(master);
  if (!SaveBipData(master, modes)) return;
  if (master->GetMixer() && !SaveMixerData(master)) return;
  if (timed) PrintBipCollectTime(timer.EndTimer());
}

void RefAnimBip::CaptureRoot() {
  INode* node = GetNode();
  rootRotation_ = node ? GetBipedLocalRotation(node) : Quat();
  rootPosition_ = node ? GetBipedLocalPosition(node) : Point3();
}

void RefAnimBip::CaptureRig(IBipMaster* master) {
  for (int i = 0; i < kNumKeptParts; ++i) {
    INode* node = master->GetNode(kKeptParts[i], 0);
    Control* control = node ? node->GetTMController() : nullptr;
    ReplaceReference(kFirstKeptRef + i, control && control->NumRefs() > 1 ? control->GetReference(1) : nullptr);
  }
  // A layer still waiting for the redraw after a reload is the user's, not
  // the base layer the rig shows until then.
  const int pending = GetPendingBipLayer(GetAnim());
  layerValue_ = pending != 0 ? pending : master->GetCurrentLayer() + 1;
  bipOptionA_ = master->GetInPlaceMode() ? 1 : 0;
  bipOptionB_ = master->GetShowTrajectories() ? 1 : 0;
}

bool RefAnimBip::SaveBipData(IBipMaster* master, int modes) {
  const WStr path = ExchangeFilePath(IDS_BIP_DATA_FILE);
  // The rig's reference messages stay off while it switches modes and
  // writes its file for the record.
  {
    RefMsgsOff quiet;
    const int ended = modes & (BMODE_MIXER | BMODE_MOTIONFLOW);
    if (ended) master->EndModes(ended, FALSE);
    Tab<SaveSubAnimInfo> subAnims;
    Tab<INode*> extraNodes;
    master->SaveBipfile(path.data(), TRUE, TRUE, subAnims, extraNodes);
    if (ended & BMODE_MIXER) master->BeginModes(BMODE_MIXER, FALSE);
    if (ended & BMODE_MOTIONFLOW) master->BeginModes(BMODE_MOTIONFLOW, FALSE);
  }
  return ReadKept(path, bipData_, bipDataSize_, kBipReadErrors);
}

bool RefAnimBip::SaveMixerData(IBipMaster* master) {
  const WStr path = ExchangeFilePath(IDS_BIP_MIXER_DATA_FILE);
  {
    RefMsgsOff quiet;
    master->GetMixer()->SaveMixFile(path.data());
  }
  return ReadKept(path, mixerData_, mixerDataSize_, kMixerReadErrors);
}
