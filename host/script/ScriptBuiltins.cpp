#include "ScriptBuiltins.h"

void InstallScriptBuiltins() {
  InstallCoreBuiltins();
  InstallFileBuiltins();
  InstallStringBuiltins();
  InstallIniBuiltins();
}
