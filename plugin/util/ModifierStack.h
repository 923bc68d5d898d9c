// A node's modifier stack as a chain of nested derived objects: putting an
// object at the bottom of it, and turning a modifier position counted from
// the bottom of the chain into the derived object that holds the modifier.
// Used when records re-apply objects and modifiers after a reload.
#pragma once

class INode;
class IDerivedObject;
class Object;

// Puts object at the bottom of node's stack: as the innermost derived
// object's wrapped object, or as the node's object reference when the node
// has no derived object.
void SetBaseObject(INode* node, Object* object);

// On entry: the top derived object of a chain and a modifier position
// counted from the bottom of the whole chain (0 = the modifier nearest the
// base object). On return: the derived object that holds that modifier and
// its index there (counted from the top, as derived objects count), or a
// null derived object when the position lies beyond every modifier (index
// then holds what is left over).
void ResolveModifierIndex(IDerivedObject*& derivedObject, int& index);
