/*
 * Describes windows as indented text and saves that text beside a PNG picture. DumpWindow writes a
 * heading and passes the visible children to DumpWidget, which calls itself for containers and
 * hands tables and menus to their own functions. Depth is passed down the calls and becomes two
 * spaces a level. GrabWindow writes the two files for one window, and GrabTopLevelWindows repeats
 * that for the visible windows with a title. Both grab functions return an empty text on success
 * and a message on failure.
 */
#include "WindowDump.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextStream>
#include <QToolButton>

namespace {

QString Quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

QString CheckText(Qt::CheckState state) {
  switch (state) {
  case Qt::Checked: return QStringLiteral("checked");
  case Qt::PartiallyChecked: return QStringLiteral("partial");
  default: return QStringLiteral("unchecked");
  }
}

QString Indent(int depth) { return QString(depth * 2, QLatin1Char(' ')); }

void DumpMenu(QTextStream& out, const QMenu* menu, int depth) {
  for (const QAction* action : menu->actions()) {
    if (action->isSeparator()) {
      out << Indent(depth) << "separator\n";
      continue;
    }
    out << Indent(depth) << "item " << Quoted(action->text());
    if (!action->objectName().isEmpty()) out << " name=" << action->objectName();
    // The check state is written just for checkable items, so a missing word means the item cannot
    // be checked.
    if (action->isCheckable()) out << (action->isChecked() ? " checked" : " unchecked");
    out << (action->isEnabled() ? " enabled" : " disabled") << "\n";
    // A submenu is written one level below its item, whether or not it is open.
    if (action->menu()) DumpMenu(out, action->menu(), depth + 1);
  }
}

void DumpTable(QTextStream& out, const QTableWidget* table, int depth) {
  QStringList headers;
  for (int column = 0; column < table->columnCount(); ++column) {
    const QTableWidgetItem* item = table->horizontalHeaderItem(column);
    // A column without a header item is written as "", which keeps the later headers in their
    // places; empty cells below are treated alike.
    headers << Quoted(item ? item->text() : QString());
  }
  out << Indent(depth) << "headers " << headers.join(QLatin1Char(' ')) << "\n";
  for (int row = 0; row < table->rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column) {
      const QTableWidgetItem* item = table->item(row, column);
      cells << Quoted(item ? item->text() : QString());
    }
    // Rows are numbered from 0 here, while uiSelectRows counts from 1: "row 0" in a dump is row 1
    // in a script.
    out << Indent(depth) << "row " << row << " " << cells.join(QLatin1Char(' ')) << "\n";
  }
  QStringList selected;
  if (const QItemSelectionModel* selection = table->selectionModel())
    for (const QModelIndex& index : selection->selectedRows(0)) selected << QString::number(index.row());
  selected.sort();
  out << Indent(depth) << "selected rows " << (selected.isEmpty() ? QStringLiteral("none") : selected.join(QLatin1Char(' ')))
      << "\n";
}

// The text a user reads on the widget; a tool button shows its tool tip.
QString WidgetText(const QWidget* widget) {
  // Must come before the QAbstractButton test, as a QToolButton is one too and would answer with
  // its label.
  if (auto* tool = qobject_cast<const QToolButton*>(widget)) return tool->toolTip();
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
  if (auto* text = qobject_cast<const QPlainTextEdit*>(widget)) return text->toPlainText();
  if (auto* group = qobject_cast<const QGroupBox*>(widget)) return group->title();
  if (auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->currentText();
  // Other widgets have no text of their own, and DumpWidget then leaves the text part out.
  return {};
}

// Widgets whose own children are Qt's inner parts, not the window's layout.
bool IsLeaf(const QWidget* widget) {
  // Stops the descent in DumpWidget. The scroll area test also takes in plain text edits and
  // QScrollArea, so widgets placed inside a QScrollArea are not listed.
  return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
         qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractItemView*>(widget) ||
         qobject_cast<const QMenuBar*>(widget) || qobject_cast<const QLabel*>(widget) ||
         qobject_cast<const QAbstractScrollArea*>(widget);
}

void DumpWidget(QTextStream& out, const QWidget* widget, int depth) {
  // The run-time class name, so a subclass that uses Q_OBJECT appears under its own name.
  out << Indent(depth) << widget->metaObject()->className();
  if (!widget->objectName().isEmpty()) out << " name=" << widget->objectName();
  const QString text = WidgetText(widget);
  // A line edit gets its text part even when empty, so an empty field shows as text="".
  if (!text.isEmpty() || qobject_cast<const QLineEdit*>(widget)) out << " text=" << Quoted(text);
  if (auto* check = qobject_cast<const QCheckBox*>(widget)) out << " " << CheckText(check->checkState());
  out << (widget->isEnabled() ? " enabled" : " disabled") << "\n";
  if (auto* table = qobject_cast<const QTableWidget*>(widget)) DumpTable(out, table, depth + 1);
  if (auto* bar = qobject_cast<const QMenuBar*>(widget))
    for (const QAction* action : bar->actions()) {
      out << Indent(depth + 1) << "menu " << Quoted(action->text());
      if (action->menu() && !action->menu()->objectName().isEmpty()) out << " name=" << action->menu()->objectName();
      out << "\n";
      if (action->menu()) DumpMenu(out, action->menu(), depth + 2);
    }
  // Comes after the table and menu bar output, because those widgets are leaves themselves and
  // would otherwise lose it.
  if (IsLeaf(widget)) return;
  for (const QObject* child : widget->children()) {
    auto* childWidget = qobject_cast<const QWidget*>(child);
    // Child dialogs and other windows with this parent are left out, as are hidden widgets.
    if (!childWidget || childWidget->isWindow() || !childWidget->isVisible()) continue;
    // Names starting with "qt_" are those Qt gives its internal helper widgets.
    if (childWidget->objectName().startsWith(QLatin1String("qt_"))) continue;
    DumpWidget(out, childWidget, depth + 1);
  }
}

} // namespace

QString DumpWindow(QWidget* window) {
  QString text;
  QTextStream out(&text);
  out << "window " << window->metaObject()->className() << "\n";
  out << "title " << Quoted(window->windowTitle()) << "\n";
  out << "client size " << window->width() << " x " << window->height() << "\n";
  // The parent may be a widget deep inside another window, so its top-level window is taken for
  // the title.
  const QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
  out << "parent " << (parent ? Quoted(parent->windowTitle()) : QStringLiteral("none")) << "\n";
  for (const QObject* child : window->children()) {
    auto* widget = qobject_cast<const QWidget*>(child);
    if (!widget || widget->isWindow() || !widget->isVisible()) continue;
    if (widget->objectName().startsWith(QLatin1String("qt_"))) continue;
    DumpWidget(out, widget, 1);
  }
  // A menu's items are actions rather than child widgets, so the loop above does not list them.
  if (auto* menu = qobject_cast<const QMenu*>(window)) DumpMenu(out, menu, 1);
  return text;
}

QString GrabWindow(QWidget* window, const QString& dir, const QString& name) {
  // mkpath also succeeds when the folder is already there.
  if (!QDir().mkpath(dir)) return QStringLiteral("cannot create the folder ") + dir;
  const QString base = QDir(dir).filePath(name);
  // For the folder out and the name menu this writes out/menu.png, then out/menu.txt. grab()
  // renders the widget itself, so other windows in front of it do not appear. If the text cannot
  // be written, the picture stays behind.
  if (!window->grab().save(base + QStringLiteral(".png"), "PNG")) return QStringLiteral("cannot write ") + base + ".png";
  QFile file(base + QStringLiteral(".txt"));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QStringLiteral("cannot write ") + file.fileName();
  file.write(DumpWindow(window).toUtf8());
  return {};
}

QString GrabTopLevelWindows(const QString& dir) {
  if (!QDir().mkpath(dir)) return QStringLiteral("cannot create the folder ") + dir;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // The title serves as the file name, so a window without one is skipped.
    if (!window->isVisible() || window->windowTitle().isEmpty()) continue;
    // The first failure ends the run; files written before it remain.
    if (const QString problem = GrabWindow(window, dir, window->windowTitle()); !problem.isEmpty()) return problem;
  }
  return {};
}
