// The programs' other resources, loaded back: menus, icons, strings, version
// blocks and manifests. Zentaric's are linked into this test program itself;
// the watcher's and drvsetup's sit in two small programs beside it, opened
// for their resources only.

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "resource_reading.h"
#include "ui/win/dib_section.h"
#include "ui/win/dpi.h"

namespace zentaric {
namespace {

using test::ResourceBytes;
using test::ResourceModule;
using test::StringResource;
using test::ToU16;

// Loads menus, strings, icons, version blocks and manifests back through Win32 and compares them
// with values written out in the tests. The data comes either from the running executable, reached
// through Self(), or from a probe executable, held open by a ResourceModule while its handle is in
// use. Icons are checked twice: the raw group directory tells which sizes are stored, and the
// loaded icon is drawn into pixels. Version blocks are read by file path instead of module handle,
// and manifests are searched as plain text. The last test asks the loader which comctl32 it bound.
constexpr const wchar_t* kWatcherProbe = L"velmarch_resource_probe.exe";
constexpr const wchar_t* kDrvsetupProbe = L"drvsetup_resource_probe.exe";

// The handle is borrowed: GetModuleHandleW adds no reference, so no caller frees it.
HMODULE Self() { return ::GetModuleHandleW(nullptr); }

// --- Menus ------------------------------------------------------------------

struct MenuItem {
  UINT command;
  const char16_t* text;  // nullptr for a separator
};

struct MenuCase {
  const char* name;
  int resourceId;
  const char16_t* popup;
  // The index in this list is also the position in the popup, so the order here is part of what is
  // tested.
  std::vector<MenuItem> items;
};

TEST(MenuResources, HoldOnePopupWithExactlyTheseItemsInOrder) {
  // The ampersand is compared as part of the text. Command 32773 stands in both menus, as "&About"
  // in one and as "About" in the other.
  const MenuCase cases[] = {
      {"tray menu", 140, u"PopUp",
       {{32771, u"&Open"}, {32775, u"&Stop Playing Macro"}, {32773, u"&About"}, {32774, u"E&xit"}}},
      {"button menu", 144, u"Menu",
       {{32776, u"Import"}, {32777, u"Export"}, {32773, u"About"}, {32779, u"Close"}}},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.name);
    const HMENU menu = ::LoadMenuW(Self(), MAKEINTRESOURCEW(c.resourceId));
    ASSERT_NE(menu, nullptr);
    // The loaded resource is a menu bar with a single entry; the items themselves sit one level
    // down, in that entry's popup.
    EXPECT_EQ(::GetMenuItemCount(menu), 1);
    wchar_t popupText[64] = {};
    ::GetMenuStringW(menu, 0, popupText, 64, MF_BYPOSITION);
    EXPECT_EQ(ToU16(popupText), c.popup);

    // The programs take the first popup, whatever its name.
    const HMENU popup = ::GetSubMenu(menu, 0);
    ASSERT_NE(popup, nullptr);
    // The count is asserted before the loop, which walks only the expected items: an extra item at
    // the end would otherwise go unseen.
    ASSERT_EQ(::GetMenuItemCount(popup), static_cast<int>(c.items.size()));
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "position " << i);
      wchar_t text[128] = {};
      // Built anew for each item, because the call overwrites cch with the length of the text it
      // found. A reused structure would offer the next item too small a buffer.
      MENUITEMINFOW info{};
      info.cbSize = sizeof info;
      info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING | MIIM_SUBMENU;
      info.dwTypeData = text;
      info.cch = 128;
      // TRUE makes the second argument a position. With FALSE, 0 would be looked up as a command
      // id.
      ASSERT_TRUE(::GetMenuItemInfoW(popup, static_cast<UINT>(i), TRUE, &info));
      EXPECT_EQ(info.hSubMenu, nullptr);
      // For a separator only the type is compared; its id and text are not looked at.
      if (!c.items[i].text) {
        EXPECT_TRUE(info.fType & MFT_SEPARATOR);
        continue;
      }
      EXPECT_FALSE(info.fType & MFT_SEPARATOR);
      EXPECT_EQ(info.wID, c.items[i].command);
      EXPECT_EQ(ToU16(text), c.items[i].text);
    }
    ::DestroyMenu(menu);
  }
}

// --- Strings ----------------------------------------------------------------

TEST(StringResources, SystemMenuAboutItemText) { EXPECT_EQ(StringResource(Self(), 101), u"&About..."); }

TEST(StringResources, WatcherWindowTitleAndClass) {
  const ResourceModule watcher(kWatcherProbe);
  ASSERT_NE(watcher.get(), nullptr) << "cannot open " << testing::PrintToString(ToU16(watcher.path()));
  // A missing string comes back empty from StringResource, so it fails here as a plain mismatch.
  EXPECT_EQ(StringResource(watcher.get(), 103), u"Velmarch");
  EXPECT_EQ(StringResource(watcher.get(), 109), u"VELMARCH");
}

// --- Icons ------------------------------------------------------------------

struct IconSize {
  int width;
  int height;
  // Lets std::find and EXPECT_EQ compare width and height together.
  bool operator==(const IconSize&) const = default;
};

// The image sizes an icon resource holds: an exact image at the size asked
// for, not one the system scales down.
std::vector<IconSize> IconImageSizes(HMODULE module, int id) {
  const std::vector<std::uint8_t> group = ResourceBytes(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
  std::vector<IconSize> sizes;
  // The group starts with a 6-byte header of three 16-bit words, the last being the image count. A
  // missing resource gives no bytes and so ends here with no sizes.
  if (group.size() < 6) return sizes;
  // The count is little-endian: bytes 02 00 give 2 | 0 << 8 = 2.
  const int count = group[4] | group[5] << 8;
  for (int i = 0; i < count; ++i) {
    // Directory entries are 14 bytes each and follow the header, so the second one starts at 6 +
    // 14 = 20 and needs a group of at least 34 bytes.
    const std::size_t entry = 6 + static_cast<std::size_t>(i) * 14;
    // The count is not taken on trust: a directory shorter than it promises yields just the
    // entries that are complete.
    if (entry + 14 > group.size()) break;
    // 0 stands for 256.
    sizes.push_back({group[entry] ? group[entry] : 256, group[entry + 1] ? group[entry + 1] : 256});
  }
  return sizes;
}

// Owns one icon loaded at a square size. The icon stays null when loading fails, which the tests
// assert on before they use it.
struct LoadedIcon {
  HICON icon = nullptr;
  // Without LR_SHARED the icon belongs to the caller, hence the DestroyIcon in the destructor.
  // LoadImageW scales another image when the exact size is absent, so a successful load alone does
  // not prove that the size is stored.
  explicit LoadedIcon(HMODULE module, int id, int size)
      : icon(static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR))) {}
  // A copy would destroy the same icon a second time.
  LoadedIcon(const LoadedIcon&) = delete;
  LoadedIcon& operator=(const LoadedIcon&) = delete;
  ~LoadedIcon() {
    if (icon) ::DestroyIcon(icon);
  }
};

// Measures the icon by its colour bitmap. A failed query, or an icon without a colour bitmap,
// gives 0 x 0, which matches none of the sizes asked for.
IconSize SizeOf(HICON icon) {
  ICONINFO info{};
  if (!::GetIconInfo(icon, &info)) return {0, 0};
  BITMAP bitmap{};
  IconSize size{0, 0};
  if (info.hbmColor && ::GetObjectW(info.hbmColor, sizeof bitmap, &bitmap)) size = {bitmap.bmWidth, bitmap.bmHeight};
  // GetIconInfo makes new bitmaps for the caller, so both have to be deleted here or each call
  // would leak them.
  if (info.hbmColor) ::DeleteObject(info.hbmColor);
  if (info.hbmMask) ::DeleteObject(info.hbmMask);
  return size;
}

// A 32-bit DIB pixel reads as 0x00RRGGBB, so this is full red and blue with no green. The top byte
// is zero to match the pixels Render returns.
constexpr std::uint32_t kBackground = 0x00FF00FF;

// The icon drawn over a magenta square, as 32-bit pixels.
std::vector<std::uint32_t> Render(HICON icon, int size) {
  void* bits = nullptr;
  const ui::UniqueBitmap dib = ui::CreateTopDownDib(size, size, &bits);
  if (!dib) return {};
  auto* pixels = static_cast<std::uint32_t*>(bits);
  std::fill(pixels, pixels + size * size, kBackground);
  {
    ui::MemoryDc dc(nullptr);
    ui::SelectedObject selected(dc.get(), dib.get());
    ::DrawIconEx(dc.get(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    ::GdiFlush();
  }
  std::vector<std::uint32_t> result(pixels, pixels + size * size);
  for (std::uint32_t& pixel : result) pixel &= 0x00FFFFFF;
  return result;
}

struct IconCase {
  const char* name;
  const wchar_t* module;  // nullptr: this program
  int id;
  std::vector<int> sizes;  // sizes it must hold an exact image for
};

TEST(IconResources, HoldExactImagesAndLoadAtTheSizesUsed) {
  const IconCase cases[] = {
      // The tray's small icon at 100 to 200 % (16 to 32) and the window's
      // large one (32 to 64): each an image of its own, not stretched.
      {"window and idle tray icon", nullptr, 128, {16, 20, 24, 28, 32, 40, 48, 56, 64}},
      {"served tray icon", nullptr, 141, {16, 20, 24, 28, 32}},
      {"playing tray icon", nullptr, 142, {16, 20, 24, 28, 32}},
      {"watcher large icon", kWatcherProbe, 107, {32}},
      {"watcher small icon", kWatcherProbe, 108, {16}},
      {"drvsetup icon", kDrvsetupProbe, 128, {16, 32}},
  };
  for (const IconCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<ResourceModule> other;
    HMODULE module = Self();
    if (c.module) {
      other.emplace(c.module);
      ASSERT_NE(other->get(), nullptr) << "cannot open " << testing::PrintToString(ToU16(other->path()));
      module = other->get();
    }
    const std::vector<IconSize> held = IconImageSizes(module, c.id);
    for (int size : c.sizes) {
      SCOPED_TRACE(testing::Message() << size << " px");
      EXPECT_NE(std::find(held.begin(), held.end(), IconSize{size, size}), held.end()) << "no exact image";
      const LoadedIcon loaded(module, c.id, size);
      ASSERT_NE(loaded.icon, nullptr);
      EXPECT_EQ(SizeOf(loaded.icon), (IconSize{size, size}));
      const std::vector<std::uint32_t> pixels = Render(loaded.icon, size);
      EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p != kBackground; }))
          << "draws nothing";
    }
  }
}

// The size the tray icon is loaded at follows the DPI the shell draws at.
TEST(IconResources, TheSmallIconSizeFollowsTheDpi) {
  const struct {
    int dpi;
    LONG pixels;
  } cases[] = {{96, 16}, {120, 20}, {144, 24}, {168, 28}, {192, 32}};
  for (const auto& c : cases) {
    const SIZE size = ui::SmallIconSizeForDpi(c.dpi);
    EXPECT_EQ(size.cx, c.pixels) << c.dpi << " DPI";
    EXPECT_EQ(size.cy, c.pixels) << c.dpi << " DPI";
  }
}

// The tray shows the program's state only if the three icons tell apart.
TEST(IconResources, TrayIconsDifferFromEachOther) {
  const int ids[] = {128, 141, 142};
  // Both sizes are compared, as icons that differ at 32 pixels may still come out alike at 16.
  for (int size : {16, 32}) {
    SCOPED_TRACE(testing::Message() << size << " px");
    std::vector<std::vector<std::uint32_t>> rendered;
    for (int id : ids) {
      const LoadedIcon loaded(Self(), id, size);
      ASSERT_NE(loaded.icon, nullptr) << "icon " << id;
      rendered.push_back(Render(loaded.icon, size));
    }
    // Compares each pair once: 128 with 141, 128 with 142, then 141 with 142.
    for (std::size_t i = 0; i < rendered.size(); ++i) {
      for (std::size_t j = i + 1; j < rendered.size(); ++j) {
        EXPECT_NE(rendered[i], rendered[j]) << "icons " << ids[i] << " and " << ids[j] << " look the same";
      }
    }
  }
}

// --- Version blocks ---------------------------------------------------------

class VersionBlock {
 public:
  // Any failure leaves data_ empty, which found() reports and which makes Fixed and String return
  // nullopt.
  explicit VersionBlock(const std::wstring& path) {
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return;
    data_.resize(size);
    // The buffer already has its full size here, so it must be emptied on failure or found() would
    // take the zero bytes for a block.
    if (!::GetFileVersionInfoW(path.c_str(), 0, size, data_.data())) data_.clear();
  }
  bool found() const { return !data_.empty(); }

  // The root query "\\" yields the fixed part. It is returned as a copy, so the result stays valid
  // after the block is gone.
  std::optional<VS_FIXEDFILEINFO> Fixed() const {
    void* value = nullptr;
    UINT length = 0;
    if (!found() || !::VerQueryValueW(data_.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
      return std::nullopt;
    }
    return *static_cast<const VS_FIXEDFILEINFO*>(value);
  }

  // A value of the string table the block's translation entry names.
  std::optional<std::u16string> String(std::wstring_view name) const {
    void* value = nullptr;
    UINT length = 0;
    // A translation entry is two 16-bit words, language and code page, so fewer than 4 bytes
    // cannot hold one.
    if (!found() || !::VerQueryValueW(data_.data(), L"\\VarFileInfo\\Translation", &value, &length) || length < 4) {
      return std::nullopt;
    }
    const auto* translation = static_cast<const WORD*>(value);
    // The first translation entry chooses the table: words 0x0409 and 0x04b0 with the name
    // "Comments" would give \StringFileInfo\040904b0\Comments.
    wchar_t key[128];
    ::swprintf(key, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation[0], translation[1], std::wstring(name).c_str());
    if (!::VerQueryValueW(data_.data(), key, &value, &length) || length == 0) return std::nullopt;
    // The view ends at the terminating null, not at length, which counts that null too and would
    // make every comparison fail.
    const std::wstring_view text(static_cast<const wchar_t*>(value));
    return ToU16(text);
  }

 private:
  // Query results point into this buffer, so it must not change while one is in use. Being
  // mutable, it can be handed out as a writable pointer from the const methods.
  mutable std::vector<std::uint8_t> data_;
};

// The version functions take a file name where the other resource calls take a module handle. On
// failure the length is 0 and the path comes out empty.
std::wstring OwnPath() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::wstring(path, length);
}

TEST(VersionResources, EveryProgramIsKeyboardCustomize1000) {
  struct Case {
    const char* name;
    std::wstring path;
    const char16_t* description;
  };
  const Case cases[] = {
      {"Zentaric", OwnPath(), u"Keyboard Customize"},
      {"Velmarch", test::OwnFolder() + kWatcherProbe, u"Keyboard watcher"},
      {"drvsetup", test::OwnFolder() + kDrvsetupProbe, u"Driver install aid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VersionBlock block(c.path);
    ASSERT_TRUE(block.found()) << "no version resource in " << testing::PrintToString(ToU16(c.path));
    const std::optional<VS_FIXEDFILEINFO> fixed = block.Fixed();
    ASSERT_TRUE(fixed.has_value());
    // The signature Windows defines for every VS_FIXEDFILEINFO; it shows the bytes really are that
    // structure.
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // The high word is the major number and the low word the minor: 0x00010000 splits into 1 and
    // 0.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);  // 1.0
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000000u);  // .0.0
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000000u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    // A missing value is nullopt, which never equals a literal, so absent and wrong entries both
    // fail.
    EXPECT_EQ(block.String(L"ProductName"), u"Keyboard Customize");
    EXPECT_EQ(block.String(L"Comments"), u"Keyboard Customize");
    EXPECT_EQ(block.String(L"FileDescription"), c.description);
    EXPECT_EQ(block.String(L"FileVersion"), u"1.0.0.0");
    EXPECT_EQ(block.String(L"ProductVersion"), u"1.0.0.0");
  }
}

// --- Manifests --------------------------------------------------------------

std::string ManifestOf(HMODULE module) {
  // In an executable, manifest 1 is the one Windows reads when it creates the process.
  const std::vector<std::uint8_t> bytes = ResourceBytes(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24) /* RT_MANIFEST */);
  return std::string(bytes.begin(), bytes.end());
}

// The start tag of the first element that mentions `marker`, or "".
std::string ElementWith(const std::string& xml, std::string_view marker) {
  const std::size_t at = xml.find(marker);
  if (at == std::string::npos) return {};
  // The search back includes the marker's own first character, so a marker that begins with '<'
  // finds itself, while an attribute leads back to the tag it stands in.
  const std::size_t start = xml.rfind('<', at);
  const std::size_t end = xml.find('>', at);
  if (start == std::string::npos || end == std::string::npos) return {};
  return xml.substr(start, end - start + 1);
}

// The text inside the first <name ...>...</name>, or nullopt.
std::optional<std::string> ElementText(const std::string& xml, std::string_view name) {
  // The name is left without its '>' so that a tag carrying attributes is found too.
  const std::size_t open = xml.find("<" + std::string(name));
  if (open == std::string::npos) return std::nullopt;
  const std::size_t textStart = xml.find('>', open);
  const std::size_t close = xml.find("</" + std::string(name) + ">", open);
  if (textStart == std::string::npos || close == std::string::npos || close < textStart) return std::nullopt;
  // For <a b="c">true</a> the text starts after the first '>' and stops before "</a>", which
  // leaves "true".
  return xml.substr(textStart + 1, close - textStart - 1);
}

TEST(ManifestResources, AskForTheRightsEachProgramNeeds) {
  struct Case {
    const char* name;
    const wchar_t* module;  // nullptr: this program
    const char* level;
  };
  const Case cases[] = {
      {"Zentaric", nullptr, "level=\"asInvoker\""},
      {"Velmarch", kWatcherProbe, "level=\"asInvoker\""},
      {"drvsetup", kDrvsetupProbe, "level=\"requireAdministrator\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<ResourceModule> other;
    if (c.module) {
      other.emplace(c.module);
      ASSERT_NE(other->get(), nullptr);
    }
    // ManifestOf copies the bytes into a string, so the text no longer depends on the module.
    const std::string manifest = ManifestOf(other ? other->get() : Self());
    ASSERT_FALSE(manifest.empty()) << "no manifest resource 1";
    const std::string request = ElementWith(manifest, "<requestedExecutionLevel");
    // If the element is missing, request is empty and both searches fail.
    EXPECT_NE(request.find(c.level), std::string::npos) << request;
    EXPECT_NE(request.find("uiAccess=\"false\""), std::string::npos) << request;
  }
}

TEST(ManifestResources, MainProgramNamesCommonControls6AndPerMonitorDpiAwareness) {
  const std::string manifest = ManifestOf(Self());
  ASSERT_FALSE(manifest.empty());
  const std::string controls = ElementWith(manifest, "name=\"Microsoft.Windows.Common-Controls\"");
  EXPECT_NE(controls.find("version=\"6.0.0.0\""), std::string::npos) << controls;
  EXPECT_NE(controls.find("publicKeyToken=\"6595b64144ccf1df\""), std::string::npos) << controls;
  // Per-monitor v2 where Windows knows it, per-monitor before that, and
  // "true/pm" for the systems that read only dpiAware.
  EXPECT_EQ(ElementText(manifest, "dpiAwareness"), "PerMonitorV2, PerMonitor");
  EXPECT_EQ(ElementText(manifest, "dpiAware"), "true/pm");
}

// The manifest does not only say it: the loader honoured it for this program,
// which carries the main program's resources, and bound comctl32 from the
// side-by-side common controls 6 assembly. (The assembly's folder tells it:
// Wine's comctl32 reports 5.81 from DllGetVersion in both places. DPI
// awareness cannot be watched here either: Wine reports every process aware.)
TEST(ManifestResources, MainProgramLoadsCommonControls6) {
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES};
  ASSERT_TRUE(::InitCommonControlsEx(&classes));
  HMODULE comctl = nullptr;
  // Looked up by the function's address, since one process can hold two modules named comctl32 and
  // only the one bound to this program matters. The reference count stays unchanged, so there is
  // nothing to free.
  ASSERT_TRUE(::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   reinterpret_cast<LPCWSTR>(&::InitCommonControlsEx), &comctl));
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(comctl, path, MAX_PATH);
  std::u16string folder = ToU16(std::wstring_view(path, length));
  // Windows paths ignore case, so the folder is lowered before it is compared with lower-case
  // text.
  for (char16_t& c : folder) c = static_cast<char16_t>(std::towlower(c));
  EXPECT_NE(folder.find(u"\\winsxs\\"), std::u16string::npos) << testing::PrintToString(folder);
  // The pattern stops after "6.0." because the rest of the folder name varies with the installed
  // build.
  EXPECT_NE(folder.find(u"microsoft.windows.common-controls_6595b64144ccf1df_6.0."), std::u16string::npos)
      << testing::PrintToString(folder);
}

}  // namespace
}  // namespace zentaric
