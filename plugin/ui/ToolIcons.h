// Icons and sizes of the manager window's tool buttons. The icons are the
// host's own multi-resolution icons, else PNG files below the host's install
// root, one per theme and size; nothing is cached, the window asks once while
// it is built.
#pragma once

#include <QIcon>
#include <QString>

// The icon named name ("Add", "Reload", ...): the host's icon "Kelvarons/<name>"
// with every size that converts to an image, else the one from the files
// <install root>/UI_ln/Icons/<theme>/Kelvarons/<name>_<size>.png, sizes 16,
// 20, 24, 30, 36 and 48. The first theme of "Dark", "Light" with any file
// wins, with the sizes it has. Null when there is no install root or no file.
QIcon LoadToolIcon(const QString& name);

struct ToolButtonSizes {
  int icon;
  int button;
};
// 20 and 28 pixels scaled by the screen's logical dpi over 96, never below
// 1; a dpi of 0 or less (no screen) counts as 96.
ToolButtonSizes ToolButtonSizesFor(double logicalDpi);
