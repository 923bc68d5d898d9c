// The timings among the helper mixin's developer test commands: node
// creation and deletion, layer renames and record creation.
#include "helper/HelperActions.h"

#include "records/EmptyBaseObject.h"
#include "records/RefAnim.h"
#include "records/RefBase.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "scene/LayerManager.h"
#include "script/CoreInterfaces.h"
#include "script/Listener.h"
#include "undo/Hold.h"
#include "win/Timer.h"

#include <vector>

namespace {

using MaxSDK::PerformanceTools::Timer;

constexpr int kChangoNodes = 10000;
constexpr int kLayerRenameRounds = 1000;
constexpr int kRecords = 100000;
constexpr int kRefAnimsPerRecord = 10;
constexpr const MCHAR* kLongLayerName = L"esta frase es corta123";
constexpr const MCHAR* kShortLayerName = L"esta frase es corta";

// The nodes are made under whatever undo hold the caller has set. Three of the timings call this:
// one inside its timed span, two before their timer starts.
INodeTab MakeChangoNodes() {
  INodeTab nodes;
  Interface* ip = GetCOREInterface();
  for (int i = 0; i < kChangoNodes; ++i) {
    INode* node = ip->CreateObjectNode(new EmptyBaseObject);
    node->SetName(L"Chango");
    nodes.Append(1, &node);
  }
  return nodes;
}

void PrintTimeA(double seconds) {
  the_listener->printf(L"\nTimeA: %f\n", seconds);
  the_listener->flush();
}

// The table keeps its count and its pointers while the nodes go, so the index loop stays valid,
// but the entries must not be used afterwards.
void DeleteEach(INodeTab& nodes) {
  for (int i = 0; i < nodes.Count(); ++i) GetCOREInterface()->DeleteNode(nodes[i]);
}

} // namespace

void TimeChangoCreateDelete() {
  Timer timer;
  // Declared outside the block so that the figure outlives the suspension, which ends before
  // anything is printed.
  double seconds = 0.0;
  {
    HoldSuspend suspension;
    timer.StartTimer();
    INodeTab nodes = MakeChangoNodes();
    GetCOREInterface()->DeleteNodes(nodes);
    seconds = timer.EndTimer();
  }
  PrintTimeA(seconds);
}

void TimeChangoDeleteEach(bool suspendHold) {
  // Made before the timer starts and outside any suspension, so suspendHold affects the deletions
  // alone.
  INodeTab nodes = MakeChangoNodes();
  Timer timer;
  timer.StartTimer();
  if (suspendHold) {
    HoldSuspend suspension;
    DeleteEach(nodes);
  } else {
    DeleteEach(nodes);
  }
  PrintTimeA(timer.EndTimer());
}

void TimeChangoDeleteAll() {
  INodeTab nodes = MakeChangoNodes();
  Timer timer;
  timer.StartTimer();
  GetCOREInterface()->DeleteNodes(nodes);
  PrintTimeA(timer.EndTimer());
}

// When the manager or layer 1 is not found, it returns without printing a time.
void TimeLayerRenames(bool published) {
  Timer timer;
  if (published) {
    FPInterface* manager = GetCOREInterface(LAYERMANAGER_INTERFACE);
    if (!manager) return;
    FPValue layer;
    FPParams which{FPValue(TYPE_INT, 1)};
    // The status and type are checked before fpi is read, since the value holds an interface only
    // when its type says so.
    if (manager->Invoke(LAYERMANAGER_GET_LAYER, layer, &which) != FPS_OK || layer.type != TYPE_INTERFACE || !layer.fpi)
      return;
    // Both parameter lists are built before the timer starts, so the 1,000 rounds time just their
    // 2,000 Invoke calls. The layer is left with the short name.
    FPParams longName{FPValue(TYPE_STRING, kLongLayerName)};
    FPParams shortName{FPValue(TYPE_STRING, kShortLayerName)};
    timer.StartTimer();
    for (int i = 0; i < kLayerRenameRounds; ++i) {
      layer.fpi->Invoke(ILayerProperties::kSetName, &longName);
      layer.fpi->Invoke(ILayerProperties::kSetName, &shortName);
    }
  } else {
    ILayer* layer = GetCOREInterface13()->GetLayerManager()->GetLayer(1);
    if (!layer) return;
    timer.StartTimer();
    for (int i = 0; i < kLayerRenameRounds; ++i) {
      layer->SetName(kLongLayerName);
      layer->SetName(kShortLayerName);
    }
  }
  PrintTimeA(timer.EndTimer());
}

void TimeRecordCreation() {
  std::vector<RefBase*> records;
  // Room for all the pointers is taken up front, so growth of the vector does not enter the time.
  records.reserve(kRecords);
  Timer timer;
  timer.StartTimer();
  for (int i = 0; i < kRecords; ++i) {
    auto* record = new RefBase(FALSE);
    // Over the whole run this makes 100,000 x 10 = 1,000,000 RefAnims.
    for (int k = 0; k < kRefAnimsPerRecord; ++k) record->AddRefAnim(new RefAnim);
    records.push_back(record);
  }
  // The time is taken here, before the deletions, so it covers creation only.
  PrintTimeA(timer.EndTimer());
  // Each record holds the only references to its RefAnims, which go with it.
  for (RefBase* record : records) record->DeleteThis();
}
