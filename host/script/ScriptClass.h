// ScriptClass: the class values of the script language (Box, GeometryClass,
// Integer, String). They print as their name, compare by identity, are what
// classOf and superClassOf answer, and make an object when called where the
// class has a constructor (`box name:"Crate"`). Internal to the script
// engine; scene modules register their classes through
// RegisterScriptObjectClass (ScriptGlobals.h).
#pragma once

#include "ScriptValue.h"

class ScriptClass : public ScriptCallable {
public:
  ScriptClass(std::wstring name, std::shared_ptr<ScriptClass> superClass, NativeFunction constructor);

  std::wstring Name() const override { return name_; }
  std::wstring Text() const override { return name_; }
  // Raises "No constructor for <name>" when the class has none.
  ScriptValue Call(ScriptArgs& args) override;
  // Null for a class with no superclass (GeometryClass, Number).
  const std::shared_ptr<ScriptClass>& SuperClass() const { return super_; }

private:
  std::wstring name_;
  std::shared_ptr<ScriptClass> super_;
  NativeFunction constructor_;
};

// classOf: the value's class. A node answers its base object's class; a
// scene object class answers its superclass (classOf Box is GeometryClass);
// other class values answer undefined.
ScriptValue ScriptClassOf(const ScriptValue& v);
// superClassOf: the superclass of the value's class, undefined when none.
ScriptValue ScriptSuperClassOf(const ScriptValue& v);
