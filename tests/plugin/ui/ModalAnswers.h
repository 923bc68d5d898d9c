// Answers the modal boxes, Qt file dialogs and popup menus that the manager's
// commands open, in the order queued: each answer waits on zero-delay timers
// until a widget of its kind is on top, records what it saw and acts on it.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

class ModalAnswers {
public:
  // What a message box showed.
  struct SeenBox {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
  };

  // While no answer is queued, a modal or popup that appears is a fault: it
  // is reported and closed, so that a test never hangs on it.
  ModalAnswers() {
    guard_.setInterval(20);
    QObject::connect(&guard_, &QTimer::timeout, [this] {
      if (!queue_.empty()) return;
      QWidget* top = QApplication::activePopupWidget();
      if (!top) top = QApplication::activeModalWidget();
      if (!top) return;
      ADD_FAILURE() << "unexpected " << top->metaObject()->className() << " \"" << top->windowTitle().toStdString()
                    << "\"";
      top->close();
    });
    guard_.start();
  }
  ~ModalAnswers() { EXPECT_TRUE(queue_.empty()) << queue_.size() << " answers were never asked for"; }

  void Box(QMessageBox::StandardButton button) {
    Queue(IsA<QMessageBox>, [this, button](QWidget* top) {
      auto* box = static_cast<QMessageBox*>(top);
      boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButton(box->defaultButton())});
      box->button(button)->click();
    });
  }
  // An empty path cancels the dialog.
  void File(const QString& path) {
    Queue(IsA<QFileDialog>, [this, path](QWidget* top) {
      auto* dialog = static_cast<QFileDialog*>(top);
      fileCaptions.push_back(dialog->windowTitle());
      if (path.isEmpty()) {
        dialog->reject();
      } else {
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
      }
    });
  }
  // Reads the menu (see menus), then closes it and triggers the item of that
  // text, "&" included; an empty text only closes it.
  void Menu(const QString& item) {
    Queue(IsA<QMenu>, [this, item](QWidget* top) {
      auto* menu = static_cast<QMenu*>(top);
      QStringList items;
      QAction* chosen = nullptr;
      std::function<void(QMenu*, const QString&)> walk = [&](QMenu* m, const QString& prefix) {
        for (QAction* action : m->actions()) {
          if (action->isSeparator()) continue;
          items << prefix + action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
          if (action->text() == item) chosen = action;
          if (action->menu()) walk(action->menu(), prefix + action->text() + QStringLiteral("/"));
        }
      };
      walk(menu, QString());
      menus.push_back(items);
      menu->close();
      if (chosen) chosen->trigger();
    });
  }

  std::vector<SeenBox> boxes;
  std::vector<QString> fileCaptions;
  std::vector<QStringList> menus;

private:
  struct Answer {
    std::function<bool(QWidget*)> matches;
    std::function<void(QWidget*)> act;
  };
  template <class T> static bool IsA(QWidget* top) { return qobject_cast<T*>(top) != nullptr; }

  void Queue(std::function<bool(QWidget*)> matches, std::function<void(QWidget*)> act) {
    queue_.push_back({std::move(matches), std::move(act)});
    if (queue_.size() == 1) Arm(0);
  }

  // The next answer is armed before this one acts, as acting may open the
  // next modal inside its own event loop.
  void Arm(int tries) {
    QTimer::singleShot(0, [this, tries] {
      if (queue_.empty()) return;
      QWidget* top = QApplication::activePopupWidget();
      if (!top) top = QApplication::activeModalWidget();
      if (!queue_.front().matches(top)) {
        if (tries < 1000) Arm(tries + 1);
        return;
      }
      const Answer answer = queue_.front();
      queue_.pop_front();
      if (!queue_.empty()) Arm(0);
      answer.act(top);
    });
  }

  std::deque<Answer> queue_;
  QTimer guard_;
};
