// kvhost --gui: the host's main window, "kvhost": the listener's text and a
// one-line script input that runs what is typed as -e runs it. Plug-in
// windows find it through the core interface's main-window query.
#pragma once

#include <QMainWindow>

class QLineEdit;
class QPlainTextEdit;

class HostMainWindow : public QMainWindow {
public:
  HostMainWindow();
  ~HostMainWindow() override;

  // Shows the listener's whole text; called after every script run.
  void ShowListener();

private:
  QPlainTextEdit* listener;
  QLineEdit* scriptInput;
};
