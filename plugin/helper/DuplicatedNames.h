// Names that merged nodes share: node records find their nodes again by name
// on a reload, so two nodes of one referenced file with the same name cannot
// both keep their overrides. The load warns of them (WarnDuplicatedNames,
// declared with the load's other calls in LoadCalls.h) and a helper reports
// them on request (KelvaronsHelper::ShowDupNames).
#pragma once

#include "core/Tab.h"
#include "core/WStr.h"

class INode;

// The names that occur more than once among nodes (exact comparison), each
// once, in the order in which its second occurrence comes, each followed by
// "\r\n"; empty when every name is unique.
MSTR CollectDuplicatedNames(const Tab<INode*>& nodes);

// What the list shows when the names could not be collected.
inline constexpr const wchar_t* kDuplicatedNamesError = L"<error collecting duplicated names>";
