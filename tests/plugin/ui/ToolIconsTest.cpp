// The tool icons found below the install root: the first theme with any
// file wins, with exactly the sizes it has.
#include "plugin/support/PluginSession.h"
#include "ui/ToolIcons.h"
#include "win/HostDirectories.h"

#include <QImage>

namespace {

struct IconCase {
  const char* what;
  std::vector<std::pair<const char*, int>> files; // theme, size
  std::vector<int> sizes;                          // of the icon, none: null
  QColor colour;                                   // of the files found
};

TEST(ToolIcons, TheFirstThemeWithAFileGivesTheIconWithTheSizesItHas) {
  const QColor dark(Qt::black), light(Qt::yellow);
  const IconCase cases[] = {
      {"Dark 24 and 48", {{"Dark", 24}, {"Dark", 48}}, {24, 48}, dark},
      {"Light only", {{"Light", 16}, {"Light", 20}}, {16, 20}, light},
      {"both themes", {{"Light", 16}, {"Dark", 30}}, {30}, dark},
      {"no file", {}, {}, QColor()},
  };
  for (const IconCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path root = MakeTestFolder("kv_icons_");
    for (const auto& [theme, size] : c.files) {
      const std::filesystem::path folder = root / "UI_ln" / "Icons" / theme / "Kelvarons";
      std::filesystem::create_directories(folder);
      QImage image(size, size, QImage::Format_ARGB32);
      image.fill(std::string_view(theme) == "Dark" ? dark : light);
      ASSERT_TRUE(image.save(QString::fromStdString((folder / ("Add_" + std::to_string(size) + ".png")).string())));
    }
    SetInstallDirectory((root.wstring() + L"/").c_str());
    const QIcon icon = LoadToolIcon(QStringLiteral("Add"));
    SetInstallDirectory(nullptr);
    std::filesystem::remove_all(root);
    EXPECT_EQ(icon.isNull(), c.sizes.empty());
    std::vector<int> sizes;
    for (const QSize& size : icon.availableSizes()) sizes.push_back(size.width());
    EXPECT_EQ(sizes, c.sizes);
    if (!c.sizes.empty()) {
      EXPECT_EQ(icon.pixmap(c.sizes.front()).toImage().pixelColor(2, 2), c.colour);
    }
  }
}

TEST(ToolIcons, NoInstallRootGivesNoIcon) { EXPECT_TRUE(LoadToolIcon(QStringLiteral("Add")).isNull()); }

} // namespace
