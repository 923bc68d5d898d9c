// kvhost: the command-line host. It loads every plug-in module of its plug-in
// folder (next to the program unless --plugins names another), tells them the
// host has started, does what the command line asks, and shuts them down.
//
//   kvhost [--plugins DIR] --classes    prints the class directory, one row per
//                                       class: index, class name, Class_ID and
//                                       SuperClassID in hex
//   kvhost [options] script.ms          runs a script file
//   kvhost [options] -e "expr"          runs one expression and prints its value
//   kvhost [options]                    runs the script read from standard input
//     --ini FILE                        the host's INI file (getMAXIniFile())
//     --quiet                           quiet mode: plug-ins show no dialogs
//     --work-dir DIR                    the host's work folder (getDir #temp),
//                                       kept at exit; by default a new folder
//                                       of its own under $TMPDIR, removed at exit
//     --gui                             shows the host's main window ("kvhost":
//                                       the listener and a script input) on the
//                                       default platform; the script runs once it
//                                       shows, then kvhost runs until it closes
//     --grab DIR                        once the script ran, writes DIR/<title>.png
//                                       and DIR/<title>.txt (a structure dump)
//                                       for every visible top-level window
//     --open FILE                       opens FILE as the scene before any script
//                                       (the next argument, whatever it begins
//                                       with) and prints "opened FILE: N nodes"
// Plug-in windows are Qt widgets of the host's one QApplication, made before
// the plug-ins load; they are drawn off screen unless QT_QPA_PLATFORM names
// another platform. Qt's messages go to the host log.
// The listener is printed to standard output. Each dialog a plug-in shows is
// printed to the listener (its title and the texts of its shown controls)
// and closed, as nobody is there to answer it; so is each document or address
// a plug-in asks the system to open (ShellExecuteW, or an http address),
// which starts nothing.
// Scripts drive the plug-ins' Qt windows with the UI built-ins (uiPress,
// uiSelectRows, uiSetText, uiContextMenu, uiAnswer; see UiBuiltins.h); an
// answer queued and never asked for, or one that could not be given, is a
// fault (exit status 1).
//
// Exit status: 0; 1 when a plug-in module could not be loaded or a class not
// registered, on an uncaught script error or a UI answer fault (each problem, the script error
// with its line, is written to standard error); 2 for a bad command line.
#include "HostMainWindow.h"
#include "UiBuiltins.h"
#include "UrlRequests.h"
#include "WindowDump.h"
#include "core/MaxException.h"
#include "core/WStr.h"
#include "io/HostLog.h"
#include "plugins/ClassDirectory.h"
#include "plugins/PluginLoader.h"
#include "scene/ISceneEventManager.h"
#include "script/Listener.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "script/ScriptRunner.h"
#include "win/HostDirectories.h"
#include "win/HostPaths.h"
#include "win/ShellExecute.h"
#include "win/UIService.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

namespace {

struct Options {
  std::filesystem::path pluginFolder;
  bool listClasses = false;
  std::string scriptFile;
  std::string expression;
  bool hasExpression = false;
  std::string grabFolder;
  std::string openFile;
  bool gui = false;
};

std::filesystem::path ProgramFolder(const char* argv0) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) self = std::filesystem::absolute(argv0, ec);
  return self.parent_path();
}

int Usage(const std::string& problem) {
  std::fprintf(stderr,
               "kvhost: %s\nusage: kvhost [--plugins DIR] [--ini FILE] [--quiet] [--work-dir DIR] [--gui] [--grab DIR] "
               "[--open FILE] [--classes | script.ms | -e EXPR]\n",
               problem.c_str());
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
    } else if (arg == "-e") {
      if (++i == argc) return "-e needs an expression";
      options.expression = argv[i];
      options.hasExpression = true;
    } else if (arg == "--ini") {
      if (++i == argc) return "--ini needs a file";
      SetMaxIniFilePath(WStr::FromUTF8(argv[i]).str());
    } else if (arg == "--work-dir") {
      if (++i == argc) return "--work-dir needs a folder";
      if (!SetHostWorkFolder(WStr::FromUTF8(argv[i]).str())) return "cannot make the work folder " + std::string(argv[i]);
    } else if (arg == "--gui") {
      options.gui = true;
    } else if (arg == "--grab") {
      if (++i == argc) return "--grab needs a folder";
      options.grabFolder = argv[i];
    } else if (arg == "--open") {
      // The next argument is the file whatever it begins with: a launcher
      // passes names as they are stored.
      if (++i == argc) return "--open needs a file";
      options.openFile = argv[i];
    } else if (arg == "--quiet") {
      UIService::Get().SetQuietMode(true);
    } else if (!arg.empty() && arg[0] != '-' && options.scriptFile.empty()) {
      options.scriptFile = arg;
    } else {
      return "unknown argument " + std::string(arg);
    }
  }
  if (options.hasExpression && !options.scriptFile.empty()) return "give a script file or -e, not both";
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

void LogQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  GetHostLog().Add(type == QtDebugMsg || type == QtInfoMsg ? LogLevel::Info : LogLevel::Warning,
                   WStr(L"Qt: " + message.toStdWString()));
}

// Plug-ins hear of the shut-down while their windows still exist; the
// windows go before the plug-ins are shut down, as the plug-ins' code draws
// and frees them.
void StopHost() {
  GetPluginLoader().BroadcastShutdown();
  QList<QPointer<QWidget>> windows;
  for (QWidget* window : QApplication::topLevelWidgets()) windows.append(window);
  for (const QPointer<QWidget>& window : windows) delete window.data();
  GetPluginLoader().Shutdown();
}

// The script of the command line: a file, an expression, or (without
// either, headless and unless the class table was asked for) standard input.
int RunScript(const Options& options) {
  if (options.hasExpression) return ScriptRunner::RunExpression(options.expression);
  if (!options.scriptFile.empty()) return ScriptRunner::RunFile(options.scriptFile);
  if (!options.gui && !options.listClasses) return ScriptRunner::RunStream(std::cin);
  return 0;
}

// Opens file as the scene, before any script; 1 when it cannot be read.
int OpenScene(const std::string& file) {
  const std::wstring path = WStr::FromUTF8(file.c_str()).str();
  Interface* core = GetCOREInterface();
  try {
    core->LoadFromFile(path.c_str());
  } catch (const MAXException& e) {
    std::fprintf(stderr, "kvhost: --open %s: %s\n", file.c_str(), WStr(e.ErrorMessage().data()).ToUTF8().c_str());
    return 1;
  }
  int nodes = 0;
  core->EnumerateNodes([&nodes](INode*) {
    ++nodes;
    return true;
  });
  // The listener reaches standard output only while a script runs, so the
  // line is printed there and kept in the listener's text for the window.
  std::printf("opened %s: %d nodes\n", file.c_str(), nodes);
  std::fflush(stdout);
  the_listener->printf(L"opened %s: %d nodes\n", path.c_str(), nodes);
  the_listener->flush();
  return 0;
}

// Headless nothing is started: each request reaches the user as a line.
void PrintShellExecute(const ShellExecuteRecord& call) {
  the_listener->printf(L"ShellExecuteW %s %s %s\n", call.verb.c_str(), call.file.c_str(), call.parameters.c_str());
  the_listener->flush();
}

// Posted events (layouts, show events) are delivered first, so the pictures
// show the windows as a user would see them.
int GrabWindows(const std::string& folder) {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  const QString problem = GrabTopLevelWindows(QString::fromStdString(folder));
  if (problem.isEmpty()) return 0;
  std::fprintf(stderr, "kvhost: --grab: %s\n", problem.toUtf8().constData());
  return 1;
}

// Qt keeps per-user runtime files in $XDG_RUNTIME_DIR and, where a machine
// sets none (containers, CI), makes a folder under $TMPDIR that outlives the
// run. Giving it a folder inside the work folder keeps a run's files together.
void GiveQtARuntimeFolder() {
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
  const MCHAR* work = GetHostDirectory(APP_TEMP_DIR);
  if (!work) return;
  const std::filesystem::path runtime = std::filesystem::path(WStr(work).ToUTF8()) / "qt-runtime";
  std::error_code error;
  std::filesystem::create_directory(runtime, error);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, error);
  if (!error) qputenv("XDG_RUNTIME_DIR", runtime.string().c_str());
}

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

  if (!options.gui && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (options.gui && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    return Usage("--gui needs a display and none is set; run it under xvfb-run -a");
  qInstallMessageHandler(LogQtMessage);
  GiveQtARuntimeFolder();
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  SetInstallDirectory((ProgramFolder(argv[0]).wstring() + L"/").c_str());

  SetShellExecuteObserver(PrintShellExecute);
  InstallUiBuiltins(QString::fromStdString(options.grabFolder), options.gui);
  const UrlRequests urlRequests;
  const int loadStatus = StartHost(options.pluginFolder);
  int status = options.openFile.empty() ? 0 : OpenScene(options.openFile);
  if (options.gui) {
    // Owned by StopHost, which deletes every top-level window.
    auto* mainWindow = new HostMainWindow();
    // The host's idle step: what clicks and typed lines leave pending reaches
    // its listeners whenever the loop runs out of work, as after a script line.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, mainWindow,
                     [] { DeliverSceneEvents(); });
    mainWindow->show();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (status == 0) status = RunScript(options);
    mainWindow->ShowListener();
    if (status == 0 && !options.grabFolder.empty()) status = GrabWindows(options.grabFolder);
    else if (status == 0) QApplication::exec();
  } else {
    if (options.listClasses) status = PrintClassTable();
    if (status == 0) status = RunScript(options);
    if (status == 0 && !options.grabFolder.empty()) status = GrabWindows(options.grabFolder);
  }
  if (const QString problem = UiAnswerProblems(); !problem.isEmpty()) {
    std::fprintf(stderr, "kvhost: %s\n", problem.toUtf8().constData());
    if (status == 0) status = 1;
  }
  StopHost();
  return status != 0 ? status : loadStatus;
}
