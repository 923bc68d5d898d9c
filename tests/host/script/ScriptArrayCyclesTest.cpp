// Arrays that hold one another are freed once nothing outside them does, and
// never while a variable or the host still reaches them; one that holds
// itself prints with a stand-in for the inner appearance.
#include "script/ScriptEngine.h"
#include "script/ScriptGlobals.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ArrayData = ScriptValue::ArrayData;

std::weak_ptr<ArrayData> Watch(const wchar_t* script) { return ScriptEngine::Run(script).AsArray(); }

TEST(ScriptArrayCycles, AreFreedWhenTheLastVariableLetsGo) {
  const auto self = Watch(L"cycleSelf = #(); append cycleSelf cycleSelf; cycleSelf");
  const auto pair = Watch(L"cycleA = #(1); cycleB = #(cycleA); append cycleA cycleB; cycleB");
  ASSERT_FALSE(self.expired());
  ASSERT_FALSE(pair.expired());

  ScriptEngine::Run(L"cycleSelf = undefined");
  EXPECT_TRUE(self.expired());
  EXPECT_FALSE(pair.expired()) << "cycleA still holds its partner";

  ScriptEngine::Run(L"cycleA = undefined; cycleB = 0");
  EXPECT_TRUE(pair.expired());
}

TEST(ScriptArrayCycles, WhatIsStillReachedKeepsItsItems) {
  // Held by a variable through a garbage cycle's neighbour, and held by the
  // host alone: both keep every item.
  ScriptEngine::Run(L"keptInner = #(7); dropped = #(keptInner); append dropped dropped; dropped = undefined");
  EXPECT_EQ(ScriptEngine::Run(L"keptInner[1]").AsInt(), 7);

  const ScriptValue hostHeld = ScriptEngine::Run(L"(local h = #(5); append h h; h)");
  ScriptEngine::Run(L"1 + 1");
  const auto items = hostHeld.AsArray();
  ASSERT_EQ(items->size(), 2u);
  EXPECT_EQ((*items)[0].AsInt(), 5);
  EXPECT_EQ((*items)[1].AsArray(), items);
  EXPECT_EQ(hostHeld.Repr(), L"#(5, #(...))");
  items->clear(); // the test's own cycle, broken so that it goes with the test
}

} // namespace
