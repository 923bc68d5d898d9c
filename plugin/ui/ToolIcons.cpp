/*
 * Finds the image for a tool button and works out button sizes for a screen. LoadToolIcon asks the
 * host's resources first and turns to PNG files only when that yields a null icon, so a null
 * result is what passes control from one source to the next.
 */
#include "ui/ToolIcons.h"

#include "core/WStr.h"
#include "ui/IconHandleImage.h"
#include "win/HostDirectories.h"
#include "win/QtHelpers.h"

#include <QFile>
#include <QPixmap>
#include <algorithm>

namespace {

constexpr const char* kThemes[] = {"Dark", "Light"};
constexpr int kSizes[] = {16, 20, 24, 30, 36, 48};

int RoundHalfAway(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }

// The host's own multi-resolution icon, one pixmap per size that converts.
// Every handle and the array are the caller's, usable or not.
QIcon IconFromHostResource(const QString& name) {
  int count = 0;
  const std::wstring resource = (QStringLiteral("Kelvarons/") + name).toStdWString();
  HICON* handles = QtHelpers::CreateHIconsFromMultiResIcon(resource.c_str(), count);
  QIcon icon;
  // A null array gives a null icon, which sends LoadToolIcon on to the PNG files.
  if (!handles) return icon;
  for (int i = 0; i < count; ++i) {
    if (!handles[i]) continue;
    const QImage image = ImageFromIconHandle(handles[i]);
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal, QIcon::Off);
    DestroyIcon(handles[i]);
  }
  delete[] handles;
  return icon;
}

} // namespace

QIcon LoadToolIcon(const QString& name) {
  const QIcon fromHost = IconFromHostResource(name);
  if (!fromHost.isNull()) return fromHost;
  const MCHAR* root = GetHostDirectory(APP_INSTALL_DIR);
  if (!root || !*root) return QIcon();
  const QString installRoot = QString::fromWCharArray(root);
  for (const char* theme : kThemes) {
    QIcon icon;
    for (int size : kSizes) {
      const QString path = QStringLiteral("%1/UI_ln/Icons/%2/Kelvarons/%3_%4.png")
                               .arg(installRoot, QLatin1String(theme), name, QString::number(size));
      // Only existing files are added, so icon stays null for a theme without files and the loop
      // tries the next theme.
      if (QFile::exists(path)) icon.addFile(path, QSize(size, size), QIcon::Normal, QIcon::Off);
    }
    if (!icon.isNull()) return icon;
  }
  return QIcon();
}

ToolButtonSizes ToolButtonSizesFor(double logicalDpi) {
  // 120 dpi gives 1.25, so 25 and 35 pixels; 72 dpi would give 0.75 and is raised to 1, so 20 and
  // 28.
  const double scale = logicalDpi > 0 ? std::max(logicalDpi / 96.0, 1.0) : 1.0;
  return {RoundHalfAway(20 * scale), RoundHalfAway(28 * scale)};
}
