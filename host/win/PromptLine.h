// What the prompt line shows and has shown: the host's status line is fed
// through the core interface (Interface::PushPrompt, PopPrompt,
// DisplayTempPrompt, RemoveTempPrompt); headless, tests and kvhost read it
// here.
#pragma once

#include "core/WStr.h"

#include <vector>

// One text the prompt line came to show.
struct PromptRecord {
  enum class Kind { Pushed, Temporary };
  Kind kind = Kind::Pushed;
  MSTR text;
  int msec = 0; // temporary prompts: how long the caller asked for
};

// The text shown now: the temporary prompt when one is up, else the top of
// the prompt stack, else empty.
MSTR GetPromptLineText();
// Every pushed or temporary prompt since the last clear, oldest first.
const std::vector<PromptRecord>& GetPromptRecords();
void ClearPromptRecords();
