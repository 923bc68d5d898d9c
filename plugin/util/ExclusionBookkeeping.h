// Exclusion bookkeeping: before a reference's merged nodes leave the scene
// (unload, the content stripped out of a scene being saved), find the light
// include/exclude lists and the render-element holder lists that name them
// and hand each finding to the node's RefNode record, which keeps it as an
// override and, once the node is merged again, puts the node back into those
// lists (ExclList::AddNode, AddNodeToHolderList).
//
// Holder lists are read and written through the function-publishing
// interfaces of three render-element classes of other plug-ins:
//
//   holder  Class_ID                  Interface_ID              lists  getters  setters
//   A       (0x963A9436, 0x30D57A4A)  (0x21482D22, 0x2F863572)  3      0, 4, 8  1, 5, 9
//   B       (0x6D5C764B, 0x084F18FD)  (0x540F10A8, 0x30521421)  1      0        1
//   C       (0x7E99293C, 0x0A9013C7)  (0x3E9F3354, 0x13DC2F00)  1      0        1
//
// For holder A any list index other than 1 and 2 selects list 0; B and C
// have list 0 only.
//
// Missing host services (no light tracker object, no render-element manager,
// a holder without its interface) make the operations do nothing.
#pragma once

#include "core/Tab.h"

#include <memory>

class INode;
class KelvaronsHelper;
class ReferenceMaker;
class ReferenceTarget;

// The host's object that references every light node (Class_ID (0x2A930130,
// 0x168B3DD9)): null until RecordLightExclusions found it, then remembered
// for the process (looked up again only when it no longer exists).
ReferenceMaker* GetLightTrackerObject();

// For every light node the tracker references, walks the light's
// include/exclude list from its last entry to its first: a null entry (a
// deleted node) is removed from the list; a node whose RefNode belongs to
// helper (any helper when null) gets RefNode::AddFoundExclLight(light), once
// per entry that names it. The first call finds the tracker through a
// temporary omni light node, deleted again at once.
void RecordLightExclusions(KelvaronsHelper* helper);

// For every element of the render-element manager that is one of the holder
// classes, every list of it, and every node in it whose RefNode belongs to
// helper (any helper when null): RefNode::AddFoundExclHolder(element, list).
void RecordHolderExclusions(KelvaronsHelper* helper);

// A copy of the holder's node list listIndex (null entries kept), or null
// for a holder of another class, one without its interface, or a getter that
// answers anything but a node table.
std::unique_ptr<Tab<INode*>> GetHolderNodeList(ReferenceTarget* holder, int listIndex);

// Appends node to the holder's list listIndex (no test for a node already
// there) and writes the list back through the holder's setter. Answers
// whether the holder took the list; false, changing nothing, when the list
// cannot be read.
bool AddNodeToHolderList(ReferenceTarget* holder, int listIndex, INode* node);
