// kvhost: the command-line host. It loads every plug-in module of its plug-in
// folder (next to the program unless --plugins names another), tells them the
// host has started, does what the command line asks, and shuts them down.
//
//   kvhost [--plugins DIR] --classes    prints the class directory, one row per
//                                       class: index, class name, Class_ID and
//                                       SuperClassID in hex
//
// Exit status: 0; 1 when a plug-in module could not be loaded or a class not
// registered (each problem is written to standard error); 2 for a bad command
// line.
#include "core/WStr.h"
#include "plugins/ClassDirectory.h"
#include "plugins/PluginLoader.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace {

struct Options {
  std::filesystem::path pluginFolder;
  bool listClasses = false;
};

std::filesystem::path ProgramFolder(const char* argv0) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) self = std::filesystem::absolute(argv0, ec);
  return self.parent_path();
}

int Usage(const std::string& problem) {
  std::fprintf(stderr, "kvhost: %s\nusage: kvhost [--plugins DIR] --classes\n", problem.c_str());
  return 2;
}

// Answers an empty text when the command line is understood, else the problem.
std::string ParseOptions(int argc, char** argv, Options& options) {
  options.pluginFolder = ProgramFolder(argv[0]);
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--plugins") {
      if (++i == argc) return "--plugins needs a folder";
      options.pluginFolder = argv[i];
    } else if (arg == "--classes") {
      options.listClasses = true;
    } else {
      return "unknown argument " + std::string(arg);
    }
  }
  if (!options.listClasses) return "nothing to do";
  return {};
}

// Loads the plug-ins and broadcasts start-up. Answers 1 when anything could
// not be loaded, else 0.
int StartHost(const std::filesystem::path& pluginFolder) {
  std::vector<std::wstring> problems;
  GetPluginLoader().LoadFolder(pluginFolder, problems);
  for (const auto& problem : problems) std::fprintf(stderr, "kvhost: %s\n", WStr(problem).ToUTF8().c_str());
  GetPluginLoader().Startup();
  return problems.empty() ? 0 : 1;
}

void StopHost() { GetPluginLoader().Shutdown(); }

int PrintClassTable() {
  const ClassDirectory& classes = GetClassDirectory();
  for (int i = 0; i < classes.Count(); ++i) {
    ClassDesc* cd = classes[i];
    const MCHAR* name = cd->ClassName();
    const Class_ID id = cd->ClassID();
    std::printf("%3d  %-22s  (0x%08X, 0x%08X)  0x%08X\n", i, WStr(name ? name : L"").ToUTF8().c_str(), id.PartA(),
                id.PartB(), cd->SuperClassID());
  }
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  Options options;
  if (const std::string problem = ParseOptions(argc, argv, options); !problem.empty()) return Usage(problem);

  const int loadStatus = StartHost(options.pluginFolder);
  int status = 0;
  if (options.listClasses) status = PrintClassTable();
  StopHost();
  return status != 0 ? status : loadStatus;
}
