// The developer test commands of the helper mixin (KelvaronsHelper::Action,
// HelperActions.cpp): probes of rigs, Particle Flow, bones, instancing and
// materials on nodes with fixed names, and timings of host operations
// (HelperTimings.cpp). Nothing else in the plug-in calls them. An action
// whose fixed-name nodes are missing does nothing.
#pragma once

// Each makes 10,000 nodes named "Chango" on new placeholder objects, deletes
// them, and prints "\nTimeA: %f\n" and flushes:
// with the undo hold suspended throughout, creating and deleting in one call;
void TimeChangoCreateDelete();
// deleting one by one (suspendHold: with the hold suspended for the deletions);
void TimeChangoDeleteEach(bool suspendHold);
// deleting all in one call.
void TimeChangoDeleteAll();
// Renames layer 1 a thousand times to a long name and back, through the
// published layer manager (published) or the layer object itself.
void TimeLayerRenames(bool published);
// Makes 100,000 RefBase records of 10 new RefAnim records each, prints the
// time that took and deletes them again.
void TimeRecordCreation();
