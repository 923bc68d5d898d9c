// Calls of a character rig's published interfaces, as the rig records make
// them: by Interface_ID and function number through Invoke. A result counts
// only when it carries the type code its reader expects; anything else reads
// as empty, zero or null. A missing interface is answered by false (the
// caller skips its step).
#pragma once

#include "core/ClassId.h"
#include "core/Matrix3.h"
#include "core/WStr.h"
#include "handlers/rigs/IsCATControl.h"
#include "script/FPInterface.h"
#include "script/FPParams.h"

class Animatable;
class INode;
class ReferenceTarget;

// The rig's interfaces.
constexpr Interface_ID CAT_PARENT_INTERFACE_ID(0x686D5371, 0x0AA835EC);
constexpr Interface_ID CAT_LAYER_ROOT_INTERFACE_ID(0x53B56707, 0x26D31718);
constexpr Interface_ID CAT_MATRIX_INTERFACE_ID(0x1D956991, 0x7A721746);
constexpr Interface_ID CAT_MOTION_INTERFACE_ID(0x28741055, 0x00E820F7);
constexpr Interface_ID CAT_LIMB_INTERFACE_ID(0x230756C7, 0x64D04246);

// The rig's parent controller, bone and hub objects, and the rig node's
// controller.
constexpr Class_ID kCATParentClassID(0x022D5030, 0x4344191C);
constexpr Class_ID kCATBoneObjectClassID(0x73DC4833, 0x65C93CAA);
constexpr Class_ID kCATHubObjectClassID(0x2E6A0C09, 0x43D5C9C0);
constexpr Class_ID kCATRigNodeControlClassID(0x1CBB1D2F, 0x30EA5264);
// The layered controller under an IK target's transform, and the class of
// its entries that get no record.
constexpr Class_ID kCATLayerTransClassID(0x18D026A1, 0x347D1CF3);
constexpr Class_ID kCATLayerTransSkipClassID(0x6E341CBA, 0x6F9C52CA);

// The functions more than one rig record calls: the parent interface's rig
// nodes (a node table) and the control interface's parent node.
constexpr FunctionID kGetCATRigNodes = 21;
constexpr FunctionID kGetCATParentNode = 9;
// The parent interface's root hub; the control interface's name of a limb
// or hub.
constexpr FunctionID kGetCATRootHub = 17;
constexpr FunctionID kGetCATLimbOrHubName = 10;

// True for a bone or hub object of a rig; false for null.
bool IsCATBoneObject(Animatable* object);

// anim's published interface id, or null (also for a null anim).
FPInterface* GetCATInterface(Animatable* anim, Interface_ID id);

// Runs function fid of anim's interface id with the arguments; false when
// anim lacks the interface. result is left TYPE_VOID by a failed call.
bool CallCAT(Animatable* anim, Interface_ID id, FunctionID fid, FPValue& result,
             std::initializer_list<FPValue> args = {});
// The same without reading a result.
bool CallCAT(Animatable* anim, Interface_ID id, FunctionID fid, std::initializer_list<FPValue> args = {});

// Readers of a result by its type code.
int ResultInt(const FPValue& v);   // TYPE_INT, else 0
float ResultFloat(const FPValue& v, float fallback = 0.0f); // TYPE_FLOAT, else fallback
INode* ResultNode(const FPValue& v); // TYPE_INODE, else null
WStr ResultString(const FPValue& v); // TYPE_TSTR_BV, else empty
bool ResultIsString(const FPValue& v);
ReferenceTarget* ResultRefTarg(const FPValue& v); // TYPE_REFTARG, else null
// TYPE_COLOR_BV into rgb; false (rgb zero) for another type.
bool ResultColor(const FPValue& v, float rgb[3]);
// TYPE_INODE_TAB_BV, else an empty table; null entries are kept.
Tab<INode*> ResultNodeTab(const FPValue& v);
// TYPE_MATRIX3_BV into m; false (m untouched) for another type.
bool ResultMatrix(const FPValue& v, Matrix3& m);
