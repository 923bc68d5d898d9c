// kvhost on examples/manager_commands.ms: every command, panel edit and
// context-menu item of the manager window driven through the window with the
// UI built-ins on real files. The listener's lines, the context menu's dump
// and the Advanced Reset dialog's equal the expected files; the new host
// process the context menu starts opens the reference's file.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Runs its arguments, then waits for the second host they start: that one
// writes to the same standard output, which must stay read, and under
// xvfb-run the virtual display goes with the program xvfb-run runs.
const char* const kWaitForSecond =
    "\"$@\"; status=$?; n=0; while [ $n -lt 1200 ] && { [ ! -s \"$TMPDIR/second/kvhost.txt\" ] || "
    "ls -d \"$TMPDIR\"/kvhost-* >/dev/null 2>&1; }; do sleep 0.1; n=$((n + 1)); done; exit $status";

QString ReadText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class ManagerCommandsExample : public ::testing::Test {
protected:
  // Runs kvhost (through runner when given) on the example, the new host
  // process writing its window to <tmp>/second; answers the standard output
  // with the example's folder as <tmp>.
  QString RunExample(const QStringList& runner, const QStringList& extra) {
    EXPECT_TRUE(tmp_.isValid());
    QStringList args = runner;
    // The work folder is kept, as the second host may open its file after
    // this one ended.
    args << QStringLiteral(KV_KVHOST) << extra << "--work-dir" << tmp_.filePath("work") << "--ini"
         << tmp_.filePath("kv.ini") << "--grab"
         << tmp_.filePath("shots") << QStringLiteral(KV_EXAMPLES_DIR "/manager_commands.ms");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp_.path());
    env.insert("LSAN_OPTIONS", "suppressions=" KV_LSAN_SUPPRESSIONS);
    env.insert("KVHOST_EXTRA_ARGS", "--grab " + tmp_.filePath("second"));
    if (!runner.contains("-a")) env.insert("QT_QPA_PLATFORM", "offscreen");
    else env.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(env);
    process.start(args.takeFirst(), args);
    // Generous: the example and the second host both run under the sanitizers.
    EXPECT_TRUE(process.waitForFinished(420000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QString output = QString::fromUtf8(process.readAllStandardOutput());
    const QRegularExpressionMatch folder = QRegularExpression("sources in (.*)\n").match(output);
    EXPECT_TRUE(folder.hasMatch()) << output.toStdString();
    folder_ = folder.captured(1);
    WaitForSecondHost();
    // The second host shares this one's standard output.
    return Tmp(output).remove(QRegularExpression("^opened <tmp>/[^\n]*: \\d+ nodes\n",
                                                  QRegularExpression::MultilineOption));
  }

  QString Tmp(QString text) const { return folder_.isEmpty() ? text : text.replace(folder_, "<tmp>"); }

  // The second host is started detached: the test waits for its window's
  // dump, then for its end, as every host removes its own work folder
  // (kvhost-*) as it ends.
  void WaitForSecondHost() {
    QElapsedTimer clock;
    clock.start();
    const auto running = [this] { return !QDir(tmp_.path()).entryList({"kvhost-*"}, QDir::Dirs).isEmpty(); };
    while ((!QFile::exists(tmp_.filePath("second/kvhost.txt")) || running()) && clock.elapsed() < 120000)
      QThread::msleep(100);
    EXPECT_FALSE(running()) << "the second host did not end";
  }

  void ExpectDump(const QString& shot, const char* expectedFile) {
    EXPECT_EQ(Tmp(ReadText(tmp_.filePath("shots/" + shot))).toStdString(),
              ReadText(QString(KV_E2E_DIR "/") + expectedFile).toStdString());
  }

  QTemporaryDir tmp_;
  QString folder_;
};

TEST_F(ManagerCommandsExample, OffScreenEveryCommandEditAndContextItemChangesTheSceneAsItShould) {
  EXPECT_EQ(RunExample({"sh", "-c", kWaitForSecond, "sh"}, {}).toStdString(), ReadText(KV_E2E_DIR "/manager_commands.txt").toStdString());
  ExpectDump("contextMenu.txt", "manager_commands_menu.txt");
  ExpectDump("Kelvarons Advanced Reset.txt", "manager_commands_reset_nodes.txt");
}

// The example leaves the Advanced Reset dialog in nodes mode; opened on an
// INI file without its keys it is in references mode, every box checked.
TEST_F(ManagerCommandsExample, TheAdvancedResetDialogOpensFromTheWindowInReferencesMode) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TMPDIR", tmp_.path());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("LSAN_OPTIONS", "suppressions=" KV_LSAN_SUPPRESSIONS);
  process.setProcessEnvironment(env);
  process.start(KV_KVHOST, {"--ini", tmp_.filePath("kv.ini"), "--grab", tmp_.filePath("shots"), "-e",
                            "OpenKelvaronsManager()\nuiPress \"Kelvarons\" \"&Advanced Reset\""});
  ASSERT_TRUE(process.waitForFinished(120000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  ExpectDump("Kelvarons Advanced Reset.txt", "manager_commands_reset_references.txt");
}

TEST_F(ManagerCommandsExample, TheNewProcessCommandStartsASecondHostOnTheReferencesFile) {
  const QString xvfbRun = QStandardPaths::findExecutable("xvfb-run");
  if (xvfbRun.isEmpty()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps installs xvfb), and the second host shows its window";
  const QString output = RunExample({xvfbRun, "-a", "sh", "-c", kWaitForSecond, "sh"}, {"--gui"});
  EXPECT_TRUE(output.contains("opened the saved copy: references 0")) << output.toStdString();
  EXPECT_TRUE(Tmp(ReadText(tmp_.filePath("second/kvhost.txt"))).contains("opened <tmp>/kv_commands_pier.max: 2 nodes"));
}

// Answers that cannot be given, or are never asked for, and controls not
// there fail the run, so an example cannot pass having skipped a step.
TEST(UiBuiltinFaults, FailTheRunSayingWhat) {
  const struct {
    const char* script;
    const char* problem;
  } cases[] = {
      {"uiAnswer #box \"Yes\"", "1 UI answers were never asked for"},
      {"OpenKelvaronsManager()\nuiAnswer #menu \"&Select Nodes\"\nuiContextMenu \"Kelvarons\"",
       "the menu has no enabled item \"&Select Nodes\""},
      {"OpenKelvaronsManager()\nuiPress \"Kelvarons\" \"Remove Reference\"",
       "\"Remove Reference\" of \"Kelvarons\" is disabled"},
      {"uiSetText \"Kelvarons\" \"nameEdit\" \"x\"", "no window \"Kelvarons\" is shown"},
      {"uiAnswer #box \"Retry\"\nbox()\ncheckForSave()", "the box \"kvhost\" has no button \"Retry\""},
      {"uiAnswer #box \"Yes\"\nKelvarons.About()", "the dialog \"About\" has no button \"Yes\""},
  };
  for (const auto& c : cases) {
    QTemporaryDir tmp;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LSAN_OPTIONS", "suppressions=" KV_LSAN_SUPPRESSIONS);
    process.setProcessEnvironment(env);
    process.start(KV_KVHOST, {"--ini", tmp.filePath("kv.ini"), "-e", c.script});
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 1) << c.script;
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains(c.problem)) << c.script;
  }
}

} // namespace
