// The compact material editor's slots, reached through the core interface
// (Interface::GetMtlSlot, Interface::PutMtlToMtlEditor). The editor is a
// reference maker with one reference per slot: what a slot shows stays
// alive, follows a replacement of its target (TransferReferences) and
// leaves the slot empty when it is deleted.
#pragma once

constexpr int NUM_MTL_EDITOR_SLOTS = 24;
