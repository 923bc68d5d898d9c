// Tables of owned strings (StringTab): copying, clearing, finding and
// removing entries. Every string in such a table belongs to the table's
// owner and is deleted with it.
#pragma once

#include "records/StringTabRestore.h"

// A new table whose entries are new copies of source's (null stays null).
StringTab CopyStringTab(const StringTab& source);
// Deletes every string and empties the table.
void ClearStringTab(StringTab& table);
// The index of the last entry equal to s, or -1.
int FindStringInTab(const StringTab& table, const WStr& s);
// Deletes every entry equal to s, string and table entry.
void RemoveStringFromTab(StringTab& table, const WStr& s);
