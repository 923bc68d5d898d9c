/*
 * Formats seconds measured by the callers with "%f", so with six decimals, and writes them to the
 * listener. The texts start with a line break because some of them end without one and the next
 * would otherwise continue their last line.
 */
#include "util/PhaseTimes.h"

#include "script/Listener.h"

void PrintLoadTimes(double mergeTime, double initializationTime) {
  the_listener->printf(L"\nKV Merge Time: %f\nKV Initialization Time: %f\n", mergeTime, initializationTime);
  the_listener->flush();
}

void PrintUnloadTimes(double collectTime, double deleteTime, double totalTime) {
  // Ends without a line break; a total of 1.5 seconds shows as 1.500000.
  the_listener->printf(L"\nKV Collect Time: %f\nKV Delete Time: %f\nKV Total Unloading Time: %f", collectTime,
                       deleteTime, totalTime);
  the_listener->flush();
}

void PrintPreSaveTimes(double collectTime, double preSaveTime) {
  the_listener->printf(L"\nKV Collect Time: %f\nKV PreSave Time: %f", collectTime, preSaveTime);
  the_listener->flush();
}

void PrintSaveTime(double saveTime) {
  the_listener->printf(L"\nKV Save Time: %f", saveTime);
  the_listener->flush();
}

void PrintPostSaveTime(double postSaveTime) {
  the_listener->printf(L"\nKV PostSave Time: %f\n", postSaveTime);
  the_listener->flush();
}

void PrintBipCollectTime(double collectTime) {
  the_listener->printf(L"\nBipCollect Time: %f\n", collectTime);
  the_listener->flush();
}
