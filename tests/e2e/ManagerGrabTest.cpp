// kvhost --grab on examples/manager.ms, as a reviewer runs it: the manager
// window's picture and its structure dump, off screen and, when xvfb-run is
// there, on a virtual display with the host's main window.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString ReadText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool OneColour(const QImage& image) {
  const QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != first) return false;
  return true;
}

class ManagerGrab : public ::testing::Test {
protected:
  // Runs kvhost (through runner when given) on the example; answers its
  // standard output.
  QString RunExample(const QStringList& runner, const QStringList& extra) {
    EXPECT_TRUE(tmp_.isValid());
    QStringList args = runner;
    args << QStringLiteral(KV_KVHOST) << extra << "--ini" << tmp_.filePath("kv.ini") << "--grab"
         << tmp_.filePath("shots") << QStringLiteral(KV_EXAMPLES_DIR "/manager.ms");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp_.path());
    // The display's libraries keep allocations for the process's life.
    env.insert("LSAN_OPTIONS", "suppressions=" KV_LSAN_SUPPRESSIONS);
    if (runner.isEmpty()) env.insert("QT_QPA_PLATFORM", "offscreen");
    else env.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(env);
    process.start(args.takeFirst(), args);
    EXPECT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
  }

  // The dump of the manager window with the example's folder as <tmp>; its
  // parent window is the host's main window under --gui.
  void ExpectManagerShots(const QString& output, const QString& parent = QStringLiteral("none")) {
    const QRegularExpressionMatch folder = QRegularExpression("sources in (.*)\n").match(output);
    ASSERT_TRUE(folder.hasMatch()) << output.toStdString();
    EXPECT_TRUE(output.contains("manager open: true")) << output.toStdString();
    const QImage shot(tmp_.filePath("shots/Kelvarons.png"));
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.width(), 720);
    EXPECT_EQ(shot.height(), 400);
    EXPECT_FALSE(OneColour(shot));
    QString dump = ReadText(tmp_.filePath("shots/Kelvarons.txt"));
    dump.replace(folder.captured(1), "<tmp>");
    QString expected = ReadText(QStringLiteral(KV_E2E_DIR "/manager_grab.txt"));
    expected.replace("\nparent none\n", "\nparent " + parent + "\n");
    EXPECT_EQ(dump.toStdString(), expected.toStdString());
  }

  QTemporaryDir tmp_;
};

TEST_F(ManagerGrab, OffScreenTheWindowShowsBothReferencesAndTheSelectedOnesSettings) {
  ExpectManagerShots(RunExample({}, {}));
}

TEST_F(ManagerGrab, OnAVirtualDisplayTheWindowIsAChildOfTheHostsMainWindow) {
  const QString xvfbRun = QStandardPaths::findExecutable("xvfb-run");
  if (xvfbRun.isEmpty()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps installs xvfb)";
  ExpectManagerShots(RunExample({xvfbRun, "-a"}, {"--gui"}), "\"kvhost\"");
  EXPECT_FALSE(QImage(tmp_.filePath("shots/kvhost.png")).isNull());
  EXPECT_TRUE(ReadText(tmp_.filePath("shots/kvhost.txt")).contains("QLineEdit name=scriptInput"));
}

} // namespace
