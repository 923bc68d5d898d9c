#include "ScriptBuiltins.h"

void InstallScriptBuiltins() {
  InstallCoreBuiltins();
  InstallClassBuiltins(); // after the colour constructor, which becomes Color
  InstallFileBuiltins();
  InstallStreamBuiltins();
  InstallStringBuiltins();
  InstallIniBuiltins();
  InstallMaxCommandBuiltins();
}
