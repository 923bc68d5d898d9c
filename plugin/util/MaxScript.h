// The one way the plug-in runs script text in the host's script engine. The
// texts belong to the callers (the load pipeline, the scene save, the core
// interface, the CAT kind, the manager window); this only hands them over.
#pragma once

#include "core/HostTypes.h"
#include "core/WStr.h"

class FPValue;

// Runs script with the host's ExecuteMAXScriptScript, script source 2, the
// other arguments passed on unchanged. result, when given, receives the value
// of the last expression. Answers the host's answer: FALSE on a script error.
BOOL RunMAXScript(const MCHAR* script, BOOL quietErrors = FALSE, FPValue* result = nullptr,
                  BOOL logQuietErrors = TRUE);

// value as a script string literal that reads back as exactly value: a
// verbatim string (@"...") when value holds no double quote, which keeps
// folder paths as they are; otherwise an ordinary literal with escapes, as a
// verbatim string would end at the first double quote and run the rest.
MSTR StringLiteral(const MCHAR* value);
