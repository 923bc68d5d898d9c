/*
 * Builds a read-only text view above a one-line input and runs the typed line when Return is
 * pressed, then refreshes the view. The window's handle is published through SetMAXHWnd from
 * construction to destruction.
 */
#include "HostMainWindow.h"

#include "script/Listener.h"
#include "script/ScriptRunner.h"
#include "win/MainWindowHandle.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

HostMainWindow::HostMainWindow() {
  setWindowTitle(QStringLiteral("kvhost"));
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  listener = new QPlainTextEdit(central);
  listener->setObjectName(QStringLiteral("listener"));
  listener->setReadOnly(true);
  scriptInput = new QLineEdit(central);
  scriptInput->setObjectName(QStringLiteral("scriptInput"));
  layout->addWidget(listener, 1);
  layout->addWidget(scriptInput);
  setCentralWidget(central);
  resize(640, 360);
  connect(scriptInput, &QLineEdit::returnPressed, this, [this] {
    const std::string text = scriptInput->text().toStdString();
    scriptInput->clear();
    ScriptRunner::RunExpression(text);
    ShowListener();
  });
  // winId() creates the native window if there is none yet, so the handle is valid before the
  // window is shown.
  SetMAXHWnd(reinterpret_cast<HWND>(winId()));
}

HostMainWindow::~HostMainWindow() { SetMAXHWnd(nullptr); }

void HostMainWindow::ShowListener() {
  listener->setPlainText(QString::fromStdWString(the_listener->Text()));
  // setPlainText puts the cursor back at the start; moving it to the end scrolls to the newest
  // output.
  listener->moveCursor(QTextCursor::End);
}
