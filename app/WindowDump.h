// kvhost --grab: each visible top-level window as a picture and as a text
// dump of its structure, for reviews and for tests that compare the text.
#pragma once

#include <QString>

class QWidget;

// The window's structure: its class, title, client size and parent window,
// then every visible widget depth first in child order (class, object name,
// text, check state, enabled), a table's headers, cells and selected rows,
// and the menus with their items (a popup menu: its items). No positions, so the text stays the same
// on every screen.
QString DumpWindow(QWidget* window);

// Writes DIR/<name>.png and DIR/<name>.txt for window. Answers an empty
// text, or what could not be written.
QString GrabWindow(QWidget* window, const QString& dir, const QString& name);

// Writes DIR/<title>.png and DIR/<title>.txt for every visible top-level
// window. Answers an empty text, or what could not be written.
QString GrabTopLevelWindows(const QString& dir);
