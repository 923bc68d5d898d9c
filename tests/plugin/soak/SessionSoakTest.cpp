// The session soak: whole user sessions drawn from seeds (UserSession) run
// step by step through the script engine, as kvhost runs a script, on real
// files in the process's work folder. After every step the scene must show
// what the session's model says: every kept local edit, every source change
// where nothing local overrides it, no node missing or extra, each node with
// the one record of its reference. A failing seed prints its session as a
// script.
//
// CI runs a fixed set of seeds. KV_SOAK_SESSIONS=N runs N seeds from
// KV_SOAK_FIRST_SEED (scripts/soak N).
#include "plugin/faults/FaultFixture.h"
#include "plugin/soak/UserSession.h"

#include "objects/LightObject.h"
#include "scene/NamedSelSetManager.h"
#include "script/ScriptEngine.h"
#include "script/ScriptError.h"

#include <cstdlib>
#include <iostream>

using namespace kvfaults;

namespace {

constexpr int kCiSessions = 24;
constexpr int kStepsPerSession = 40;

int EnvInt(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atoi(text) : fallback;
}

std::string ColourText(DWORD c) {
  return "color " + std::to_string(c & 0xFF) + " " + std::to_string((c >> 8) & 0xFF) + " " +
         std::to_string((c >> 16) & 0xFF);
}

class SessionSoakTest : public FaultFixture {
protected:
  void SetUp() override {
    FaultFixture::SetUp();
    UIService::Get().SetQuietMode(true);
  }

  // The scene as the session's model describes it.
  static std::vector<std::string> Actual() {
    std::vector<std::string> lines;
    INode* root = GetCOREInterface()->GetRootNode();
    INode* lamp = nullptr;
    GetCOREInterface()->EnumerateNodes([&](INode* node) {
      Object* object = node->GetObjectRef();
      if (dynamic_cast<KelvaronsHelper*>(object)) return true;
      if (WStr(node->GetName()).ToUTF8() == "Lamp") lamp = node;
      std::ostringstream line;
      INode* parent = node->GetParentNode();
      Mtl* mtl = node->GetMtl();
      auto* layer = dynamic_cast<ILayer*>(node->GetReference(INode::LAYER_REF));
      const Point3 pos = node->GetNodeTM(0).GetTrans();
      MSTR user;
      node->GetUserPropBuffer(user);
      line << WStr(node->GetName()).ToUTF8()
           << " parent=" << (parent && parent != root ? WStr(parent->GetName()).ToUTF8() : "")
           << " layer=" << (layer ? layer->GetName().ToUTF8() : "") << " mtl=" << (mtl ? mtl->GetName().ToUTF8() : "")
           << " wire=" << (node->IsGroupHead() ? std::string("any") : ColourText(node->GetWireColor()))
           << " hidden=" << (node->IsHidden() != 0) << " frozen=" << (node->IsFrozen() != 0)
           << " user=" << user.ToUTF8() << " group=" << (node->IsGroupHead() != 0)
           << (node->IsGroupMember() != 0) << " pos=[" << std::lround(pos.x) << "," << std::lround(pos.y) << ","
           << std::lround(pos.z) << "] owner=";
      if (RefNode* record = FindRefNode(node)) {
        const std::string helper = WStr(KelvaronsHelper::GetHelperNodeName(record->GetOwner()).data()).ToUTF8();
        line << (helper.size() > 0 ? helper.substr(helper.size() - 1) : "?");
      }
      // The stack from its top.
      line << " mods=";
      if (auto* derived = dynamic_cast<IDerivedObject*>(object))
        for (int m = 0; m < derived->NumModifiers(); ++m)
          line << derived->GetModifier(m)->GetName().ToUTF8() << (derived->GetModifier(m)->IsEnabled() ? "+" : "-") << ",";
      lines.push_back(line.str());
      return true;
    });
    INamedSelectionSetManager* sets = INamedSelectionSetManager::GetInstance();
    for (int i = 0; i < sets->GetNumNamedSelSets(); ++i) {
      std::vector<std::string> names;
      for (int j = 0; j < sets->GetNamedSelSetItemCount(i); ++j)
        if (INode* node = sets->GetNamedSelSetItem(i, j)) names.push_back(WStr(node->GetName()).ToUTF8());
      std::sort(names.begin(), names.end());
      std::string line = "set " + WStr(sets->GetNamedSelSetName(i)).ToUTF8() + ":";
      for (const std::string& n : names) line += " " + n;
      lines.push_back(line);
    }
    std::vector<std::string> excluded;
    if (auto* light = lamp ? dynamic_cast<GenLight*>(lamp->GetObjectRef()) : nullptr) {
      const ExclList* list = light->GetExclList();
      for (int i = 0; i < list->Count(); ++i)
        if (INode* node = (*list)[i]) excluded.push_back(WStr(node->GetName()).ToUTF8());
    }
    std::sort(excluded.begin(), excluded.end());
    std::string line = "Lamp excludes:";
    for (const std::string& n : excluded) line += " " + n;
    lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  // Runs one session; answers what went wrong first, with the session as a
  // script, or "" when it ran through.
  static std::string RunSession(unsigned seed, std::map<std::string, int>& counts) {
    UserSession session(seed);
    auto failure = [&](const std::string& what) {
      return "seed " + std::to_string(seed) + ": " + what + "\n---- the session as a script ----\n" + session.Script();
    };
    auto run = [&](const std::string& text) -> std::string {
      try {
        ScriptEngine::Run(WStr::FromUTF8(text).str(), true);
      } catch (const ScriptError& e) {
        return WStr(e.FullText()).ToUTF8();
      }
      return "";
    };
    if (std::string error = run(session.Prelude()); !error.empty()) return failure("the prelude failed: " + error);
    for (int step = 0; step < kStepsPerSession; ++step) {
      const std::string text = session.NextStep();
      if (std::string error = run(text); !error.empty()) return failure("a step failed: " + error);
      const std::vector<std::string> actual = Actual();
      const std::vector<std::string> expected = session.Expected();
      if (actual != expected) {
        std::string what = "after the last step the scene differs from the model\n  in the scene, not expected:\n";
        for (const std::string& line : Difference(actual, expected)) what += "    " + line + "\n";
        what += "  expected, not in the scene:\n";
        for (const std::string& line : Difference(expected, actual)) what += "    " + line + "\n";
        return failure(what);
      }
    }
    for (const auto& [kind, n] : session.Counts()) counts[kind] += n;
    return "";
  }
};

TEST_F(SessionSoakTest, SeededUserSessionsKeepWhatTheUserHas) {
  const int sessions = EnvInt("KV_SOAK_SESSIONS", kCiSessions);
  const int first = EnvInt("KV_SOAK_FIRST_SEED", 1);
  std::map<std::string, int> counts;
  int failed = 0;
  for (int seed = first; seed < first + sessions; ++seed) {
    const std::string failure = RunSession(static_cast<unsigned>(seed), counts);
    ResetAll();
    if (failure.empty()) continue;
    ADD_FAILURE() << failure;
    if (++failed >= 3) break;
  }
  std::cout << "sessions: " << sessions << ", failed: " << failed << "\n";
  for (const auto& [kind, n] : counts) std::cout << "  " << kind << ": " << n << "\n";
  // The fixed seeds draw the whole vocabulary; a shorter run may not.
  if (sessions < kCiSessions) return;
  for (const char* kind : {"rename", "move", "parent", "layer", "material", "material rename", "wire colour", "hide",
                           "freeze", "user properties", "group", "light exclusion", "modifier added",
                           "modifier deleted", "modifier renamed", "modifier switched", "undo", "redo", "reload",
                           "unload and reload", "reload in an undo block, undone", "selection set",
                           "save and reopen", "source changed"})
    EXPECT_GT(counts[kind], 0) << kind << " never ran";
}

} // namespace
