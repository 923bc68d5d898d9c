// The tool icons: the host's icon handles first, each converted and
// destroyed; else the files below the install root, where the first theme
// with any file wins, with exactly the sizes it has.
#include "plugin/support/PluginSession.h"
#include "ui/IconHandleImage.h"
#include "ui/ToolIcons.h"
#include "win/HostDirectories.h"
#include "win/QtHelpers.h"

#include <QImage>

namespace {

// A size x size picture of one colour, opaque everywhere.
IconPicture Square(int size, DWORD colour) {
  // One colour and one mask flag for each pixel; a false flag leaves the pixel opaque. The cast
  // comes before the multiplication, so the count is computed in size_t.
  return {size, size, std::vector<DWORD>(static_cast<size_t>(size) * size, colour),
          std::vector<bool>(static_cast<size_t>(size) * size, false)};
}

// Builds the folder layout the loader searches below the install root, for example
// UI_ln/Icons/Dark/Kelvarons/Add_24.png.
void WritePng(const std::filesystem::path& root, const char* theme, int size, const QColor& colour) {
  const std::filesystem::path folder = root / "UI_ln" / "Icons" / theme / "Kelvarons";
  std::filesystem::create_directories(folder);
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(colour);
  // In a helper, ASSERT_TRUE leaves only the helper: a failed save marks the test as failed, but
  // the caller goes on.
  ASSERT_TRUE(image.save(QString::fromStdString((folder / ("Add_" + std::to_string(size) + ".png")).string())));
}

// Every icon, bitmap and device context alive before is all that is alive after.
struct LiveHandles {
  // The counts are taken when the object is constructed, so declare it directly before the code to
  // be measured; handles made earlier belong to the baseline.
  int icons = GetLiveIconCount(), bitmaps = GetLiveBitmapCount(), dcs = GetLiveDcCount();
  void ExpectUnchanged() const {
    EXPECT_EQ(GetLiveIconCount(), icons);
    EXPECT_EQ(GetLiveBitmapCount(), bitmaps);
    EXPECT_EQ(GetLiveDcCount(), dcs);
  }
};

// Files to write for one run and the icon expected from them; no sizes means that the icon must be
// null.
struct IconCase {
  const char* what;
  std::vector<std::pair<const char*, int>> files; // theme, size
  std::vector<int> sizes;                          // of the icon, none: null
  QColor colour;                                   // of the files found
};

TEST(ToolIcons, TheFirstThemeWithAFileGivesTheIconWithTheSizesItHas) {
  const QColor dark(Qt::black), light(Qt::yellow);
  // Themes are not mixed: with Light 16 and Dark 30 present, the icon has size 30 alone. Light is
  // used when Dark has no file at all.
  const IconCase cases[] = {
      {"Dark 24 and 48", {{"Dark", 24}, {"Dark", 48}}, {24, 48}, dark},
      {"Light only", {{"Light", 16}, {"Light", 20}}, {16, 20}, light},
      {"both themes", {{"Light", 16}, {"Dark", 30}}, {30}, dark},
      {"no file", {}, {}, QColor()},
  };
  for (const IconCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path root = MakeTestFolder("kv_icons_");
    // The string_view compares the text; comparing the two const char pointers would compare
    // addresses.
    for (const auto& [theme, size] : c.files) WritePng(root, theme, size, std::string_view(theme) == "Dark" ? dark : light);
    SetInstallDirectory((root.wstring() + L"/").c_str());
    const QIcon icon = LoadToolIcon(QStringLiteral("Add"));
    // Reset before the folder is removed, so that no later test looks for icons below a root that
    // is gone.
    SetInstallDirectory(nullptr);
    std::filesystem::remove_all(root);
    EXPECT_EQ(icon.isNull(), c.sizes.empty());
    std::vector<int> sizes;
    for (const QSize& size : icon.availableSizes()) sizes.push_back(size.width());
    EXPECT_EQ(sizes, c.sizes);
    // With no sizes expected, front() on the empty vector would be undefined behaviour.
    if (!c.sizes.empty()) {
      // Asks for a size the icon has, so no scaling blends the colour; pixel 2, 2 lies inside even
      // the smallest picture, 16 x 16.
      EXPECT_EQ(icon.pixmap(c.sizes.front()).toImage().pixelColor(2, 2), c.colour);
    }
  }
}

// Relies on the other tests setting the install directory back to null when they finish.
TEST(ToolIcons, NoInstallRootGivesNoIcon) { EXPECT_TRUE(LoadToolIcon(QStringLiteral("Add")).isNull()); }

// Pictures registered with the host and the room left for GDI objects, then the sizes and the
// colour that show which source supplied the icon.
struct HostIconCase {
  const char* what;
  std::vector<IconPicture> pictures; // of "Kelvarons/Add"
  int gdiQuota;                      // below 0: none
  std::vector<int> sizes;
  QColor colour;
};

TEST(ToolIcons, TheHostsIconHandlesComeFirstAndAreAllDestroyed) {
  const QColor host(0x11, 0x22, 0x33), file(Qt::black);
  IconPicture unmatched = Square(20, 0x00112233);
  // Now 400 colours stand against 399 mask flags, a mismatch for which the host gives a null
  // handle instead of an icon.
  unmatched.mask.pop_back();
  const HostIconCase cases[] = {
      {"every size converts", {Square(16, 0x00112233), Square(24, 0x00112233)}, -1, {16, 24}, host},
      {"a broken size is skipped", {unmatched, Square(24, 0x00112233)}, -1, {24}, host},
      {"none converts: the files", {Square(16, 0x00112233), Square(24, 0x00112233)}, 0, {48}, file},
      {"only null handles: the files", {unmatched}, -1, {48}, file},
  };
  const std::filesystem::path root = MakeTestFolder("kv_icons_");
  // The file is there in every case. Size 48 in black therefore means the fallback was taken, and
  // 16 or 24 in the host colour means the handles were.
  WritePng(root, "Dark", 48, file);
  SetInstallDirectory((root.wstring() + L"/").c_str());
  for (const HostIconCase& c : cases) {
    SCOPED_TRACE(c.what);
    RegisterMultiResIcon(L"Kelvarons/Add", c.pictures);
    const LiveHandles before;
    // The quota is a total, so the objects already alive are added to the case's allowance: with
    // 0, not one more bitmap or device context can be made. -1 sets no limit.
    SetGdiObjectQuota(c.gdiQuota < 0 ? -1 : before.bitmaps + before.dcs + c.gdiQuota);
    const QIcon icon = LoadToolIcon(QStringLiteral("Add"));
    SetGdiObjectQuota(-1);
    // Holds for failed conversions as well: handles received from the host must be destroyed even
    // when no image comes out of them.
    before.ExpectUnchanged();
    std::vector<int> sizes;
    for (const QSize& size : icon.availableSizes()) sizes.push_back(size.width());
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(icon.pixmap(c.sizes.front()).toImage().pixelColor(2, 2), c.colour);
  }
  // Replaces the pictures with an empty list, as the registration would otherwise outlast this
  // test and come before the files in others.
  RegisterMultiResIcon(L"Kelvarons/Add", {});
  SetInstallDirectory(nullptr);
  std::filesystem::remove_all(root);
}

// A 9 x 1 icon: the mask is set at pixels 0 and 8 (two bytes of a mask row).
struct HandleCase {
  const char* what;
  std::vector<DWORD> colour; // none: monochrome
  int gdiQuota;              // objects beyond those alive; below 0: none
  const char* pixels;        // T transparent, o the colour opaque, a the colour as read; empty: a null image
};

TEST(ImageFromIconHandle, ColourAlphaAndMaskMakeThePixels) {
  // The same colour twice: the top byte is 0 in plain and 0x80, about half opaque, in alpha.
  const DWORD plain = 0x00336699, alpha = 0x80336699;
  const std::vector<DWORD> withoutAlpha(9, plain);
  std::vector<DWORD> withAlpha(9, alpha);
  withAlpha[4] = plain; // alpha 0 where the bitmap carries alpha stays transparent
  // Alpha counts only if some pixel of the bitmap has it. Without any, each unmasked pixel becomes
  // opaque; with it, pixel 4 keeps its alpha of 0 and turns transparent. A quota of 2 lets two
  // bitmaps through and fails at the device context, so the bitmaps must be released on that path
  // too.
  const HandleCase cases[] = {
      {"colour without alpha, mask", withoutAlpha, -1, "ToooooooT"},
      {"colour with alpha, mask", withAlpha, -1, "TaaaaaaaT"},
      {"monochrome: the mask's upper half", {}, -1, "ToooooooT"},
      {"no room for the bitmaps", withoutAlpha, 0, ""},
      {"no room for the screen's device context", withoutAlpha, 2, ""},
  };
  for (const HandleCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<bool> mask(9, false);
    mask[0] = mask[8] = true;
    const HICON icon = CreateIconFromPicture({9, 1, c.colour, mask});
    ASSERT_NE(icon, nullptr);
    // Taken after the icon is created, so that the bitmaps the icon itself holds are in the
    // baseline.
    const LiveHandles before;
    SetGdiObjectQuota(c.gdiQuota < 0 ? -1 : before.bitmaps + before.dcs + c.gdiQuota);
    const QImage image = ImageFromIconHandle(icon);
    SetGdiObjectQuota(-1);
    before.ExpectUnchanged();
    EXPECT_TRUE(DestroyIcon(icon)) << "the handle stays the caller's";
    const std::string pixels = c.pixels;
    ASSERT_EQ(image.isNull(), pixels.empty());
    if (pixels.empty()) continue;
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(image.size(), QSize(9, 1));
    // Pixel 1 is neither masked nor the altered pixel 4, so it holds the plain colour; a
    // monochrome icon is expected in black.
    const DWORD colour = c.colour.empty() ? 0 : c.colour[1];
    for (int x = 0; x < 9; ++x) {
      SCOPED_TRACE(x);
      const QRgb read = c.colour.empty() ? 0 : c.colour[x];
      const QRgb expected = pixels[x] == 'T' ? 0 : pixels[x] == 'o' ? (colour | 0xFF000000u) : read;
      // For this premultiplied format, pixel() returns the stored value, so the expected one is
      // premultiplied as well: 0x80336699 becomes 0x801A334D.
      EXPECT_EQ(image.pixel(x, 0), qPremultiply(expected));
    }
  }
  // A handle that is no longer valid must give a null image and leave no object behind.
  const HICON destroyed = CreateIconFromPicture(Square(4, 0x00336699));
  DestroyIcon(destroyed);
  const LiveHandles before;
  EXPECT_TRUE(ImageFromIconHandle(destroyed).isNull());
  before.ExpectUnchanged();
}

} // namespace
