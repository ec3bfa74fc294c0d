#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "device/checksum_table.h"
#include "device/hid_requests.h"
#include "drvsetup/driver_setup.h"

namespace zentaric {
namespace {

// What the fake service was asked, in order ("Init 0", "RequestGetDeviceCount
// <unit hex> cb=0 tag=0 sum=<n> id=0"), and what it answers.
std::vector<std::string> g_calls;
int g_initAnswer = 1;
int g_deviceCount = 0;

int ZENTARIC_OUTSIDE_CALL FakeInit(int flags) {
  g_calls.push_back("Init " + std::to_string(flags));
  return g_initAnswer;
}
int ZENTARIC_OUTSIDE_CALL FakeEnd() {
  g_calls.push_back("End");
  return 1;
}
int ZENTARIC_OUTSIDE_CALL FakeWriteOne(const std::uint8_t*, HidNotifyCallback, std::uint32_t, const std::uint8_t*,
                                       std::uint32_t, std::uint32_t, std::uint32_t*) {
  g_calls.push_back("RequestWriteOne");
  return 1;
}
int ZENTARIC_OUTSIDE_CALL FakeCount(const std::uint8_t* unit, HidNotifyCallback callback, std::uint32_t tag,
                                    std::uint32_t checksum, std::uint32_t* requestId) {
  std::string hex;
  for (int i = 0; i < 16; ++i) {
    char b[3];
    std::snprintf(b, sizeof b, "%02X", unit[i]);
    hex += b;
  }
  g_calls.push_back("RequestGetDeviceCount " + hex + " cb=" + (callback ? "set" : "0") +
                    " tag=" + std::to_string(tag) + " sum=" + std::to_string(checksum) +
                    " id=" + (requestId ? "wanted" : "0"));
  return g_deviceCount;
}

class FakeLoader : public LibraryLoader {
 public:
  bool libraryMissing = false;
  std::set<std::string> missingExports;
  void* Load(std::string_view name) override {
    g_calls.push_back("Load " + std::string(name));
    return libraryMissing ? nullptr : this;
  }
  void* Resolve(void*, const char* name) override {
    const std::string n(name);
    if (missingExports.count(n)) return nullptr;
    if (n == "Init") return reinterpret_cast<void*>(&FakeInit);
    if (n == "End") return reinterpret_cast<void*>(&FakeEnd);
    if (n == "RequestWriteOne") return reinterpret_cast<void*>(&FakeWriteOne);
    if (n == "RequestGetDeviceCount") return reinterpret_cast<void*>(&FakeCount);
    return nullptr;  // the aid needs nothing else
  }
};

class FakeSystem : public DriverSetupSystem {
 public:
  bool anotherCopy = false;
  bool ClaimSingleCopy() override {
    g_calls.push_back("Claim");
    return !anotherCopy;
  }
  void StartInstallScript() override { g_calls.push_back("StartInstallScript"); }
};

// The virtual-input device's unit and the sum over it, 4 zero bytes for the
// missing callback and 4 for the missing tag.
const char kUnitHex[] = "0F000000BE1C140100FF010000000000";
std::uint32_t ExpectedSum() {
  const std::uint8_t unit[16] = {0x0F, 0, 0, 0, 0xBE, 0x1C, 0x14, 0x01, 0x00, 0xFF, 0x01, 0x00, 0, 0, 0, 0};
  std::uint32_t sum = 0;
  for (auto b : unit) sum += ChecksumTable[b];
  return sum + 8 * ChecksumTable[0];
}

TEST(RunDriverSetup, StartsTheScriptOnlyWhenNoVirtualInputDeviceIsSeen) {
  const std::string count = "RequestGetDeviceCount " + std::string(kUnitHex) +
                            " cb=0 tag=0 sum=" + std::to_string(ExpectedSum()) + " id=0";
  struct Case {
    const char* what;
    int deviceCount;
    DriverSetupOutcome outcome;
    bool scriptStarted;
  };
  const Case cases[] = {
      {"present", 1, DriverSetupOutcome::DevicePresent, false},
      {"two present", 2, DriverSetupOutcome::DevicePresent, false},
      {"absent", 0, DriverSetupOutcome::ScriptStarted, true},
      {"the service cannot tell", -1, DriverSetupOutcome::ScriptStarted, true},
  };
  for (const auto& c : cases) {
    g_calls.clear();
    g_initAnswer = 1;
    g_deviceCount = c.deviceCount;
    FakeSystem system;
    FakeLoader loader;
    const DriverSetupResult r = RunDriverSetup(system, loader);
    EXPECT_EQ(r.outcome, c.outcome) << c.what;
    EXPECT_EQ(r.deviceCount, c.deviceCount) << c.what;
    std::vector<std::string> expected = {"Claim", "Load Parvex.dll", "Init 0", count};
    if (c.scriptStarted) expected.push_back("StartInstallScript");
    EXPECT_EQ(g_calls, expected) << c.what << ": End and RequestWriteOne are bound, never called";
  }
}

TEST(RunDriverSetup, EndsEarlyWithoutTheServiceOrWithAnotherCopy) {
  struct Case {
    const char* what;
    bool anotherCopy;
    bool libraryMissing;
    const char* missingExport;
    int initAnswer;
    DriverSetupOutcome outcome;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"another copy runs: the service is never asked", true, false, "", 1, DriverSetupOutcome::AnotherCopyRuns,
       {"Claim"}},
      {"no library", false, true, "", 1, DriverSetupOutcome::NotBound, {"Claim", "Load Parvex.dll"}},
      {"no Init", false, false, "Init", 1, DriverSetupOutcome::NotBound, {"Claim", "Load Parvex.dll"}},
      {"no End", false, false, "End", 1, DriverSetupOutcome::NotBound, {"Claim", "Load Parvex.dll"}},
      {"no RequestWriteOne", false, false, "RequestWriteOne", 1, DriverSetupOutcome::NotBound,
       {"Claim", "Load Parvex.dll"}},
      {"no RequestGetDeviceCount", false, false, "RequestGetDeviceCount", 1, DriverSetupOutcome::NotBound,
       {"Claim", "Load Parvex.dll"}},
      {"Init refuses", false, false, "", 0, DriverSetupOutcome::NotBound, {"Claim", "Load Parvex.dll", "Init 0"}},
      {"Init fails", false, false, "", -1, DriverSetupOutcome::NotBound, {"Claim", "Load Parvex.dll", "Init 0"}},
  };
  for (const auto& c : cases) {
    g_calls.clear();
    g_initAnswer = c.initAnswer;
    g_deviceCount = 0;
    FakeSystem system;
    system.anotherCopy = c.anotherCopy;
    FakeLoader loader;
    loader.libraryMissing = c.libraryMissing;
    if (*c.missingExport) loader.missingExports = {c.missingExport};
    const DriverSetupResult r = RunDriverSetup(system, loader);
    EXPECT_EQ(r.outcome, c.outcome) << c.what;
    EXPECT_EQ(g_calls, c.calls) << c.what;
    if (*c.missingExport) {
      EXPECT_EQ(r.bind.exportName, c.missingExport) << c.what;
    }
  }
}

}  // namespace
}  // namespace zentaric
