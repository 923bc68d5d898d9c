// The developer test commands of the core interface "Kelvarons" (its Action
// function, RunDeveloperAction in CoreInterfaceOperations.h): probes of host
// behaviour, printouts to the listener, timings and repairs of stored
// records. Nothing else in the plug-in calls them. Most actions work on nodes
// with fixed names ("Sphere001", ...) and do nothing when those are missing.
// Exceptions of the host calls are not caught: they reach the script.
#pragma once

#include "core/HostTypes.h"

class FPInterface;

// Prints the interface's id, its properties (position, internal name, getter
// and setter ids) and functions (position, internal name, id); flushes.
void DescribeInterface(FPInterface* iface);

// Timings and file commands (DeveloperTimings.cpp); each prints its figure
// line and flushes.
// 100,000 runs of a script that resets Particle View twice, then 100,000
// closings of Particle View: "\nTimeA: %f - TimeB: %f\n".
void TimeParticleViewResets();
// Opens, merges or saves a scene file chosen in the file dialog (the save:
// the current scene's own file) and prints the time it took.
void OpenMaxFileTimed();
void MergeMaxFileTimed();
void SaveMaxFileTimed();
// 1,000,000 base-object look-ups on "Sphere001": "\nthe Time: %f\n".
void TimeBaseObjectLookups();
// Looks "Sphere001" and "Sphere002" up and prints an empty interval.
void TimeEmptyInterval();

// Record repairs (DeveloperRecordRepairs.cpp).
// Drops the records of custom attributes no scene needs any more from the
// node and material records of every helper, pruning each record.
void RemoveObsoleteAttributeRecords();
// Deletes every helper's references to its node records (nodeRecords) or
// material records, then prunes the tables.
void ReleaseAllRecords(bool nodeRecords);
// Deletes the reference of the helper node at position helperIndex (scene
// order) to its node (or material) record at recordIndex; nothing out of
// range.
void ReleaseRecordAt(int helperIndex, int recordIndex, bool nodeRecord);
// The larger repair: the attribute records named by their paths, then the
// attributes themselves from every material, controller and object.
void RemoveObsoleteAttributes();
// RefNode::Reset with flags on every selected node that has a node record.
void ResetSelectedNodeRecords(int flags);
