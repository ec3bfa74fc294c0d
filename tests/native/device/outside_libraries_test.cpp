#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "device/outside_libraries.h"

namespace zentaric {
namespace {

int ZENTARIC_OUTSIDE_CALL HidInitOk(int) { return 1; }
int ZENTARIC_OUTSIDE_CALL HidInitRefuses(int) { return 0; }
std::uint32_t g_virtualInputInit = 0;
int ZENTARIC_OUTSIDE_CALL VirtualInputInit(std::uint32_t value) {
  g_virtualInputInit = value;
  return 1;
}
int ZENTARIC_OUTSIDE_CALL Stub() { return 1; }

// Libraries with every export, minus what a case takes away.
class FakeLoader : public LibraryLoader {
 public:
  std::set<std::string> missingLibraries;
  std::set<std::string> missingExports;  // "Library!Export"
  bool hidInitRefuses = false;
  std::vector<std::string> loaded;

 private:
  std::set<std::string> handles_;

 public:

  void* Load(std::string_view name) override {
    loaded.emplace_back(name);
    if (missingLibraries.count(std::string(name))) return nullptr;
    // The handle is the library's name, kept where it never moves.
    return const_cast<char*>(handles_.insert(std::string(name)).first->c_str());
  }
  void* Resolve(void* library, const char* name) override {
    const std::string lib(static_cast<const char*>(library));
    if (missingExports.count(lib + "!" + name)) return nullptr;
    if (lib == "Parvex.dll" && std::string(name) == "Init") {
      return reinterpret_cast<void*>(hidInitRefuses ? &HidInitRefuses : &HidInitOk);
    }
    if (lib == "QbxHid.dll" && std::string(name) == "Init") return reinterpret_cast<void*>(&VirtualInputInit);
    return reinterpret_cast<void*>(&Stub);
  }
};

TEST(BindOutsideLibraries, ReportsWhatIsMissing) {
  struct Case {
    const char* what;
    std::set<std::string> libraries;
    std::set<std::string> exports;
    bool hidInitRefuses;
    BindResult::Failure failure;
    std::string library;
    std::string exportName;
  };
  const Case cases[] = {
      {"all there", {}, {}, false, BindResult::None, "", ""},
      {"no HID service", {"Parvex.dll"}, {}, false, BindResult::MissingLibrary, "Parvex.dll", ""},
      {"no virtual input", {"QbxHid.dll"}, {}, false, BindResult::MissingLibrary, "QbxHid.dll", ""},
      {"no utility", {"Tollic.dll"}, {}, false, BindResult::MissingLibrary, "Tollic.dll", ""},
      {"HID End", {}, {"Parvex.dll!End"}, false, BindResult::MissingExport, "Parvex.dll", "End"},
      {"HID feature", {}, {"Parvex.dll!RequestStatusSetFeature"}, false, BindResult::MissingExport, "Parvex.dll",
       "RequestStatusSetFeature"},
      {"clear status", {}, {"QbxHid.dll!BackInKbClearStatus"}, false, BindResult::MissingExport, "QbxHid.dll",
       "BackInKbClearStatus"},
      {"optional export", {}, {"QbxHid.dll!VKSendAkeysSync_KB"}, false, BindResult::None, "", ""},
      {"UniFunc2", {}, {"Tollic.dll!UniFunc2"}, false, BindResult::MissingExport, "Tollic.dll", "UniFunc2"},
      {"HID init refused", {}, {}, true, BindResult::HidServiceInitFailed, "Parvex.dll", ""},
  };
  for (const auto& c : cases) {
    FakeLoader loader;
    loader.missingLibraries = c.libraries;
    loader.missingExports = c.exports;
    loader.hidInitRefuses = c.hidInitRefuses;
    OutsideLibraries libs;
    const BindResult r = BindOutsideLibraries(loader, libs);
    EXPECT_EQ(r.failure, c.failure) << c.what;
    EXPECT_EQ(r.library, c.library) << c.what;
    EXPECT_EQ(r.exportName, c.exportName) << c.what;
  }
}

TEST(BindOutsideLibraries, EveryExportIsResolvedAndTheVirtualInputInitialised) {
  FakeLoader loader;
  OutsideLibraries libs;
  g_virtualInputInit = 0;
  ASSERT_TRUE(BindOutsideLibraries(loader, libs).Ok());
  EXPECT_EQ(loader.loaded, (std::vector<std::string>{"Parvex.dll", "QbxHid.dll", "Tollic.dll"}));
  EXPECT_EQ(g_virtualInputInit, 0x5A454E54u);
  // Every slot of every table is filled.
  const auto filled = [](const auto& api) {
    const auto* slots = reinterpret_cast<void* const*>(&api);
    for (std::size_t i = 0; i < sizeof(api) / sizeof(void*); ++i) {
      if (!slots[i]) return false;
    }
    return true;
  };
  EXPECT_TRUE(filled(libs.parvex));
  EXPECT_TRUE(filled(libs.qbxhid));
  EXPECT_TRUE(filled(libs.tollic));
  EXPECT_EQ(sizeof(libs.parvex) / sizeof(void*), parvex::kExports.size());
  EXPECT_EQ(sizeof(libs.qbxhid) / sizeof(void*), qbxhid::kExports.size());
}

TEST(BindOutsideLibraries, MissingExportsNamedInEveryTable) {
  // Each listed export is really asked for: taking any one away fails the bind
  // (except the optional one).
  for (auto lists : {std::pair{std::string("Parvex.dll"), std::vector<const char*>(parvex::kExports.begin(), parvex::kExports.end())},
                     std::pair{std::string("QbxHid.dll"), std::vector<const char*>(qbxhid::kExports.begin(), qbxhid::kExports.end())},
                     std::pair{std::string("Tollic.dll"), std::vector<const char*>(tollic::kExports.begin(), tollic::kExports.end())}}) {
    for (const char* name : lists.second) {
      FakeLoader loader;
      loader.missingExports = {lists.first + "!" + name};
      OutsideLibraries libs;
      const BindResult r = BindOutsideLibraries(loader, libs);
      if (std::string(name) == qbxhid::kOptionalExport) {
        EXPECT_TRUE(r.Ok());
      } else {
        EXPECT_EQ(r.failure, BindResult::MissingExport) << name;
        EXPECT_EQ(r.exportName, name);
        EXPECT_EQ(r.Describe(), lists.first + " has no export " + name);
      }
    }
  }
}

TEST(BindHidService, BindsTheHidServiceAloneAndHandsOutItsLibrary) {
  FakeLoader loader;
  ParvexApi api;
  void* library = nullptr;
  ASSERT_TRUE(BindHidService(loader, api, &library).Ok());
  EXPECT_EQ(loader.loaded, (std::vector<std::string>{"Parvex.dll"}));
  EXPECT_STREQ(static_cast<const char*>(library), "Parvex.dll") << "the handle the loader gave";

  FakeLoader refusing;
  refusing.hidInitRefuses = true;
  EXPECT_EQ(BindHidService(refusing, api).failure, BindResult::HidServiceInitFailed);
}

}  // namespace
}  // namespace zentaric
