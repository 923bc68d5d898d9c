/*
 * Keeps one process-wide prompt state: a stack of pushed texts, one temporary text that covers the
 * top of the stack while shown, and a log of both. Pushing or popping also takes the temporary
 * text down.
 */
#include "PromptLine.h"

#include "scene/Interface.h"

namespace {

struct PromptLine {
  std::vector<MSTR> stack;
  bool tempShown = false;
  MSTR temp;
  std::vector<PromptRecord> records;
};

PromptLine& Line() {
  static PromptLine* line = new PromptLine;
  return *line;
}

} // namespace

void Interface::PushPrompt(const MCHAR* msg) {
  PromptLine& line = Line();
  line.tempShown = false;
  // A null message still pushes an empty entry, so a later pop removes this one and not the prompt
  // below it.
  line.stack.emplace_back(msg ? msg : L"");
  line.records.push_back({PromptRecord::Kind::Pushed, line.stack.back(), 0});
}

void Interface::PopPrompt() {
  PromptLine& line = Line();
  line.tempShown = false;
  if (!line.stack.empty()) line.stack.pop_back();
}

void Interface::DisplayTempPrompt(const MCHAR* msg, int msec) {
  PromptLine& line = Line();
  line.tempShown = true;
  line.temp = msg ? msg : L"";
  line.records.push_back({PromptRecord::Kind::Temporary, line.temp, msec});
}

void Interface::RemoveTempPrompt() { Line().tempShown = false; }

MSTR GetPromptLineText() {
  const PromptLine& line = Line();
  if (line.tempShown) return line.temp;
  return line.stack.empty() ? MSTR() : line.stack.back();
}

const std::vector<PromptRecord>& GetPromptRecords() { return Line().records; }

void ClearPromptRecords() { Line().records.clear(); }
