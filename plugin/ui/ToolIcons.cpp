#include "ui/ToolIcons.h"

#include "core/WStr.h"
#include "win/HostDirectories.h"

#include <QFile>
#include <algorithm>

namespace {

constexpr const char* kThemes[] = {"Dark", "Light"};
constexpr int kSizes[] = {16, 20, 24, 30, 36, 48};

int RoundHalfAway(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }

} // namespace

QIcon LoadToolIcon(const QString& name) {
  const MCHAR* root = GetHostDirectory(APP_INSTALL_DIR);
  if (!root || !*root) return QIcon();
  const QString installRoot = QString::fromWCharArray(root);
  for (const char* theme : kThemes) {
    QIcon icon;
    for (int size : kSizes) {
      const QString path = QStringLiteral("%1/UI_ln/Icons/%2/Kelvarons/%3_%4.png")
                               .arg(installRoot, QLatin1String(theme), name, QString::number(size));
      if (QFile::exists(path)) icon.addFile(path, QSize(size, size), QIcon::Normal, QIcon::Off);
    }
    if (!icon.isNull()) return icon;
  }
  return QIcon();
}

ToolButtonSizes ToolButtonSizesFor(double logicalDpi) {
  const double scale = logicalDpi > 0 ? std::max(logicalDpi / 96.0, 1.0) : 1.0;
  return {RoundHalfAway(20 * scale), RoundHalfAway(28 * scale)};
}
