// The identity number that info texts and error reports print ("%d") to tell
// objects apart: the low 32 bits of the object's address. It carries no other
// meaning and is only stable while the object lives; every record and every
// report uses this one helper so that the numbers of one object agree.
#pragma once

// The identity number of the object at p (0 for null).
int RecordIdentity(const void* p);
