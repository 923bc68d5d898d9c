// The phase-time lines operations write to the listener when the PrintTimes
// setting is on (GetPrintTimes, asked before each measurement). Phases are
// measured with MaxSDK::PerformanceTools::Timer; each call writes one text
// with the seconds and flushes the listener.
#pragma once

// Load: the file merge, then the rest of the load.
void PrintLoadTimes(double mergeTime, double initializationTime);
void PrintUnloadTimes(double collectTime, double deleteTime, double totalTime);
void PrintPreSaveTimes(double collectTime, double preSaveTime);
// From the end of the pre-save handler to the start of the post-save handler.
void PrintSaveTime(double saveTime);
void PrintPostSaveTime(double postSaveTime);
void PrintBipCollectTime(double collectTime);
