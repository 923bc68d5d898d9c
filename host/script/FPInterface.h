// Function publishing: interfaces whose functions and properties scripts and
// other plug-ins call by id. FPInterfaceDesc describes one interface (its
// functions with result and parameter types and keyword defaults, its
// properties with getter and setter ids); FPMixinInterface is the base of an
// interface an object hands out through GetInterface(Interface_ID);
// FPStaticInterface is a descriptor that is itself the interface, as core
// interfaces are. Calls run through the virtual _dispatch_fn; a function id
// the interface does not know answers FPS_NO_SUCH_FUNCTION (-1).
#pragma once

#include "FPParams.h"
#include "core/BaseInterface.h"
#include "core/WStr.h"

#include <vector>

class ClassDesc;
class FPInterfaceDesc;

class FPInterface : public BaseInterface {
public:
  virtual FPInterfaceDesc* GetDesc() = 0;
  Interface_ID GetID() override;

  // Runs function (or property accessor) fid. A null argument list is passed
  // as an empty one, so a function that reads a missing argument raises the
  // host's out-of-range error rather than touching a null pointer. Exceptions
  // of the dispatch reach the caller.
  FPStatus Invoke(FunctionID fid, TimeValue t, FPValue& result, FPParams* p = nullptr);
  FPStatus Invoke(FunctionID fid, FPValue& result, FPParams* p = nullptr);
  // For functions without a result.
  FPStatus Invoke(FunctionID fid, FPParams* p = nullptr);

protected:
  // Runs fid: reads its arguments from p, stores the result (with its type)
  // in result and answers FPS_OK, or FPS_NO_SUCH_FUNCTION for an unknown fid.
  virtual FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) = 0;
};

// One parameter of a published function. Keyword parameters come after the
// positional ones and carry their default.
struct FPParamDef {
  MSTR internal_name;
  StringResID local_name = 0;
  ParamType2 type = TYPE_VOID;
  bool keyword = false;
  FPValue defaultValue;

  static FPParamDef Positional(const MCHAR* name, ParamType2 type);
  // A keyword parameter; the default's type should be the parameter's.
  static FPParamDef Keyword(const MCHAR* name, ParamType2 type, FPValue defaultValue);
};

struct FPFunctionDef {
  FunctionID ID = 0;
  MSTR internal_name;
  StringResID description = 0;
  ParamType2 result_type = TYPE_VOID;
  std::vector<FPParamDef> params;

  // A function entry without a description string.
  static FPFunctionDef Make(FunctionID id, const MCHAR* name, ParamType2 result, std::vector<FPParamDef> params = {});

  int PositionalCount() const;
};

struct FPPropDef {
  FunctionID getter_ID = FP_NO_FUNCTION;
  FunctionID setter_ID = FP_NO_FUNCTION; // FP_NO_FUNCTION: read-only
  MSTR internal_name;
  ParamType2 prop_type = TYPE_VOID;
};

class FPInterfaceDesc : public FPInterface {
public:
  // A descriptor with FP_CORE in flags registers itself as a core interface
  // (found by GetCOREInterface); one bound to a class descriptor is listed
  // for that class (GetInterfaceDescsOf). Either stays registered until the
  // descriptor is destroyed, so a static descriptor of a plug-in leaves the
  // registry when its library unloads.
  FPInterfaceDesc(Interface_ID id, const MCHAR* internalName, StringResID description, ClassDesc* cd,
                  ULONG flags);
  FPInterfaceDesc(const FPInterfaceDesc&) = delete;
  FPInterfaceDesc& operator=(const FPInterfaceDesc&) = delete;
  ~FPInterfaceDesc() override;

  FPInterfaceDesc& AppendFunction(FPFunctionDef def);
  FPInterfaceDesc& AppendProperty(FPPropDef def);

  FPInterfaceDesc* GetDesc() override { return this; }
  Interface_ID GetID() override { return id; }

  const std::vector<FPFunctionDef>& Functions() const { return functions; }
  const std::vector<FPPropDef>& Properties() const { return props; }
  // Lookups; names compare without regard to case, as scripts name them.
  const FPFunctionDef* FindFunction(FunctionID fid) const;
  const FPFunctionDef* FindFunction(const MCHAR* name) const;
  const FPPropDef* FindProperty(const MCHAR* name) const;

  Interface_ID id;
  MSTR internal_name;
  StringResID description;
  ClassDesc* cd;
  ULONG flags;

protected:
  // A bare descriptor publishes nothing it can run.
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

private:
  std::vector<FPFunctionDef> functions;
  std::vector<FPPropDef> props;
};

// A core interface: a descriptor with FP_CORE that runs its own functions.
class FPStaticInterface : public FPInterfaceDesc {
public:
  using FPInterfaceDesc::FPInterfaceDesc;
};

// The base of an interface that an object implements and hands out through
// GetInterface(Interface_ID); GetDesc answers its (static) descriptor.
class FPMixinInterface : public FPInterface {};
