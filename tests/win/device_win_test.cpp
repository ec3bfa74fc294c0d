// The device link's Win32 adapters under a real (Wine) kernel: named key
// events, the once-only driver open across threads, binding the outside
// libraries from stand-in sets, and the driver device. The waits they stand
// on have their own tests (win_waits_test.cpp).

#include <gtest/gtest.h>
#include <windows.h>
#include <winternl.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device/device_settings.h"
#include "device/driver_channel.h"
#include "device/key_event_wait.h"
#include "device/outside_libraries.h"
#include "device/win/win_driver_transport.h"
#include "device/win/win_library_loader.h"
#include "platform/win_handle.h"
#include "platform/win_waits.h"
#include "support/quiet_virtual_input.h"
#include "support/start_gate.h"
#include "win_event_set.h"

namespace zentaric {

// Readable verdicts in failure messages.
void PrintTo(BindResult::Failure f, std::ostream* os) {
  switch (f) {
    case BindResult::None: *os << "None"; return;
    case BindResult::MissingLibrary: *os << "MissingLibrary"; return;
    case BindResult::MissingExport: *os << "MissingExport"; return;
    case BindResult::HidServiceInitFailed: *os << "HidServiceInitFailed"; return;
  }
  *os << static_cast<int>(f);
}

namespace {

namespace fs = std::filesystem;
using testing::AsHandle;

std::string Narrow(const std::wstring& w) { return fs::path(w).string(); }

// ---------------------------------------------------------------------------
// Fakes of the ports DriverChannel needs besides the events.

class FakeTransport final : public DriverTransport {
 public:
  explicit FakeTransport(DWORD openDelayMs = 0) : openDelayMs_(openDelayMs) {}
  bool Open() override {
    opens.fetch_add(1);
    if (openDelayMs_) ::Sleep(openDelayMs_);
    return true;
  }
  void Close() override {}
  bool Control(std::uint32_t, std::span<const std::uint8_t>, std::span<std::uint8_t>,
               std::uint32_t& returned) override {
    returned = 0;
    return true;
  }
  std::atomic<int> opens{0};

 private:
  DWORD openDelayMs_;
};

class FakeVirtualInput final : public testing::QuietVirtualInput {
 public:
  static constexpr std::uint32_t kKeyboard = 0x4B42;
  static constexpr std::uint32_t kMouse = 0x4D55;
  int Init(std::uint32_t value) override {
    initValue.store(value);
    inits.fetch_add(1);
    return 1;
  }
  std::uint32_t KeyboardHandle() override { return kKeyboard; }
  std::uint32_t MouseHandle() override { return kMouse; }
  std::atomic<int> inits{0};
  std::atomic<std::uint32_t> initValue{0};
};

// ---------------------------------------------------------------------------
// Named key events.

std::wstring KeyEventWideName(int number) {
  wchar_t name[64];
  std::swprintf(name, 64, L"Zentaric_Event_Main_%02d", number);
  return name;
}

TEST(WinKeyEvents, CreateKeyEventsMakesTheNamedAutoResetEventsInEntryOrder) {
  FakeTransport transport;
  FakeVirtualInput input;
  DriverChannel channel(transport, input, [] {});
  WinWaits events;
  ASSERT_TRUE(channel.CreateKeyEvents(events));
  const KeyEventHandles handles = channel.KeyEvents();

  for (int number = 1; number <= 230; ++number) {
    const std::wstring name = KeyEventWideName(number);
    UniqueHandle opened(::OpenEventW(EVENT_ALL_ACCESS, FALSE, name.c_str()));
    ASSERT_TRUE(opened) << Narrow(name) << " error " << ::GetLastError();
    // Signalled through its name, seen on the channel's handle of the same
    // entry: the name-to-entry order is what the driver relies on.
    const HANDLE own = AsHandle(handles[number - 1]);
    EXPECT_EQ(::WaitForSingleObject(own, 0), WAIT_TIMEOUT) << Narrow(name) << " starts signalled";
    ASSERT_TRUE(::SetEvent(opened.Get()));
    EXPECT_EQ(::WaitForSingleObject(own, 0), WAIT_OBJECT_0) << Narrow(name);
    EXPECT_EQ(::WaitForSingleObject(own, 0), WAIT_TIMEOUT) << Narrow(name) << " is not auto-reset";
  }

  for (const wchar_t* name :
       {L"Zentaric_Event_Main_231", L"Zentaric_Event_Main_1", L"Zentaric_Event_Main_00", L"Zentaric_Event_Main_001"}) {
    UniqueHandle opened(::OpenEventW(EVENT_ALL_ACCESS, FALSE, name));
    EXPECT_FALSE(opened) << Narrow(name);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << Narrow(name);
  }

  // Closing them must release every one: a name that stays would be a leaked
  // handle.
  channel.CloseKeyEvents(events);
  for (int number = 1; number <= 230; ++number) {
    UniqueHandle opened(::OpenEventW(EVENT_ALL_ACCESS, FALSE, KeyEventWideName(number).c_str()));
    EXPECT_FALSE(opened) << number << " still exists after CloseKeyEvents";
  }
}

// ---------------------------------------------------------------------------
// Opening the driver device from many threads at once.

TEST(WinDriverOpen, ConcurrentCallersOpenAndInitialiseOnce) {
  constexpr int kThreads = 8;
  // Several rounds, each with a fresh channel, give the race more chances.
  for (int round = 0; round < 5; ++round) {
    FakeTransport transport(20);
    FakeVirtualInput input;
    DriverChannel channel(transport, input, [] {});

    testing::StartGate start(kThreads);
    std::array<bool, kThreads> opened{};
    std::array<std::uint32_t, kThreads> keyboard{};
    std::array<std::uint32_t, kThreads> mouse{};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        start.ArriveAndWait();
        opened[i] = channel.OpenDriverDevice();
        keyboard[i] = channel.KeyboardHandle();
        mouse[i] = channel.MouseHandle();
      });
    }
    for (std::thread& t : threads) t.join();

    EXPECT_EQ(transport.opens.load(), 1) << "round " << round;
    EXPECT_EQ(input.inits.load(), 1) << "round " << round;
    EXPECT_EQ(input.initValue.load(), kVirtualInputInitValue);
    for (int i = 0; i < kThreads; ++i) {
      EXPECT_TRUE(opened[i]) << "round " << round << " thread " << i;
      // Whoever returned saw the handles the one initialisation fetched.
      EXPECT_EQ(keyboard[i], FakeVirtualInput::kKeyboard) << "round " << round << " thread " << i;
      EXPECT_EQ(mouse[i], FakeVirtualInput::kMouse) << "round " << round << " thread " << i;
    }
  }
}

// ---------------------------------------------------------------------------
// Binding the outside libraries from stand-in sets beside the test exe.

class WinOutsideLibraries : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    stubs_ = ProgramFolder() / ZENTARIC_OUTSIDE_STUBS;
    // A folder with nothing in it, for "no library here at all".
    ::CreateDirectoryW((stubs_ / L"empty").c_str(), nullptr);
  }
  void SetUp() override {
    ASSERT_FALSE(ProgramFolder().empty());
    ASSERT_TRUE(fs::is_regular_file(stubs_ / L"full" / L"Parvex.dll")) << stubs_.string();
    ASSERT_TRUE(fs::is_directory(stubs_ / L"empty"));
  }

  static fs::path Set(const wchar_t* name) { return stubs_ / name; }

  static fs::path ModuleOf(const void* address) {
    HMODULE module = nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              static_cast<LPCWSTR>(address), &module)) {
      return {};
    }
    wchar_t name[MAX_PATH * 4];
    const DWORD n = ::GetModuleFileNameW(module, name, static_cast<DWORD>(std::size(name)));
    return fs::path(std::wstring(name, n));
  }

  static bool SamePath(const fs::path& a, const fs::path& b) {
    return ::_wcsicmp(a.lexically_normal().c_str(), b.lexically_normal().c_str()) == 0;
  }

  // Every slot of an API struct, in declaration order.
  template <std::size_t N, typename Api>
  static std::array<void*, N> Slots(const Api& api) {
    static_assert(sizeof(Api) == N * sizeof(void*), "the struct holds exactly its exports");
    std::array<void*, N> slots;
    std::memcpy(slots.data(), &api, sizeof(Api));
    return slots;
  }

  // Restores the current folder a test moved.
  class CurrentFolder {
   public:
    explicit CurrentFolder(const fs::path& folder) {
      wchar_t saved[MAX_PATH * 4];
      const DWORD n = ::GetCurrentDirectoryW(static_cast<DWORD>(std::size(saved)), saved);
      saved_.assign(saved, n);
      moved_ = ::SetCurrentDirectoryW(folder.c_str()) != 0;
    }
    ~CurrentFolder() { ::SetCurrentDirectoryW(saved_.c_str()); }
    bool Moved() const { return moved_; }

   private:
    std::wstring saved_;
    bool moved_ = false;
  };

  static inline fs::path stubs_;
};

TEST_F(WinOutsideLibraries, BindReportsTheFirstMissingPiece) {
  struct Case {
    const wchar_t* folder;
    BindResult::Failure failure;
    const char* library;
    const char* exportName;
  };
  const Case cases[] = {
      {L"full", BindResult::None, "", ""},
      {L"empty", BindResult::MissingLibrary, "Parvex.dll", ""},
      {L"parvex-without-End", BindResult::MissingExport, "Parvex.dll", "End"},
      {L"parvex-init-fails", BindResult::HidServiceInitFailed, "Parvex.dll", ""},
      {L"qbxhid-without-BackInKbClearStatus", BindResult::MissingExport, "QbxHid.dll", "BackInKbClearStatus"},
      {L"qbxhid-without-VKSendAkeysSync_KB", BindResult::None, "", ""},
      {L"tollic-without-UniFunc2", BindResult::MissingExport, "Tollic.dll", "UniFunc2"},
      {L"no-tollic", BindResult::MissingLibrary, "Tollic.dll", ""},
  };
  for (const Case& c : cases) {
    const std::string where = Narrow(c.folder);
    WinLibraryLoader loader(Set(c.folder));
    OutsideLibraries libs;
    const BindResult r = BindOutsideLibraries(loader, libs);
    EXPECT_EQ(r.failure, c.failure) << where << ": " << r.Describe();
    EXPECT_EQ(r.library, c.library) << where;
    EXPECT_EQ(r.exportName, c.exportName) << where;
  }
}

TEST_F(WinOutsideLibraries, EveryExportComesFromItsLibraryInTheFolder) {
  const fs::path folder = Set(L"full");
  WinLibraryLoader loader(folder);
  OutsideLibraries libs;
  ASSERT_TRUE(BindOutsideLibraries(loader, libs).Ok());

  const auto check = [&](const auto& slots, const char* library, const auto& names) {
    for (std::size_t i = 0; i < slots.size(); ++i) {
      ASSERT_NE(slots[i], nullptr) << library << " " << names[i];
      EXPECT_TRUE(SamePath(ModuleOf(slots[i]), folder / library))
          << library << " " << names[i] << " resolved into " << ModuleOf(slots[i]).string();
    }
  };
  check(Slots<parvex::kExports.size()>(libs.parvex), "Parvex.dll", parvex::kExports);
  check(Slots<qbxhid::kExports.size()>(libs.qbxhid), "QbxHid.dll", qbxhid::kExports);
  check(Slots<tollic::kExports.size()>(libs.tollic), "Tollic.dll", tollic::kExports);
  // The bound pointers call into the library.
  EXPECT_EQ(libs.parvex.Init(kHidServiceInitFlags), 1);
  EXPECT_EQ(libs.tollic.UniFunc2(0x291, u"x", 0), 1);
}

TEST_F(WinOutsideLibraries, OptionalExportStaysEmptyWhenMissing) {
  WinLibraryLoader loader(Set(L"qbxhid-without-VKSendAkeysSync_KB"));
  OutsideLibraries libs;
  ASSERT_TRUE(BindOutsideLibraries(loader, libs).Ok());
  EXPECT_EQ(libs.qbxhid.VKSendAkeysSync_KB, nullptr);
  EXPECT_NE(libs.qbxhid.VKSendAkeysAsync_KB, nullptr);
  EXPECT_NE(libs.qbxhid.BackInKbClearStatus, nullptr);
}

TEST_F(WinOutsideLibraries, LibraryInTheCurrentFolderIsNotLoaded) {
  CurrentFolder here(Set(L"full"));
  ASSERT_TRUE(here.Moved());
  ASSERT_TRUE(fs::is_regular_file(L"Parvex.dll")) << "the planted library is there";

  // Neither a given folder nor the program's own folder (which holds no
  // Parvex.dll) falls back to the current one.
  WinLibraryLoader fromEmpty(Set(L"empty"));
  WinLibraryLoader fromProgram;
  EXPECT_TRUE(SamePath(fromProgram.Folder(), ProgramFolder()));
  for (WinLibraryLoader* loader : {&fromEmpty, &fromProgram}) {
    OutsideLibraries libs;
    const BindResult r = BindOutsideLibraries(*loader, libs);
    EXPECT_EQ(r.failure, BindResult::MissingLibrary) << loader->Folder().string() << ": " << r.Describe();
    EXPECT_EQ(r.library, "Parvex.dll") << loader->Folder().string();
  }
}

TEST_F(WinOutsideLibraries, LoadStaysInsideItsFolder) {
  WinLibraryLoader fromStubs(stubs_);
  WinLibraryLoader fromFull(Set(L"full"));
  ASSERT_NE(fromFull.Load("Parvex.dll"), nullptr) << "the library itself loads";
  // The same file by a name that leaves the folder, or from a folder that
  // only means something relative to the current one.
  for (const char* name :
       {"full\\Parvex.dll", "full/Parvex.dll", "..\\outside-stubs\\full\\Parvex.dll", "C:Parvex.dll", "", ".."}) {
    EXPECT_EQ(fromStubs.Load(name), nullptr) << '"' << name << '"';
  }
  CurrentFolder here(ProgramFolder());
  ASSERT_TRUE(here.Moved());
  WinLibraryLoader relative(fs::path(ZENTARIC_OUTSIDE_STUBS) / L"full");
  EXPECT_EQ(relative.Load("Parvex.dll"), nullptr);
  EXPECT_EQ(fromFull.Resolve(nullptr, "Init"), nullptr);
  EXPECT_EQ(fromFull.Resolve(fromFull.Load("Parvex.dll"), "NoSuchExport"), nullptr);
}

TEST_F(WinOutsideLibraries, HardenedSearchSkipsTheCurrentFolder) {
  // Two copies of a stand-in under names nothing else loads: the first shows
  // that a plain load would find a library in the current folder, the
  // second that it no longer does once the search is hardened. Hardening is
  // for the whole process, as in the programs; the other tests load by full
  // path and do not mind it.
  wchar_t temp[MAX_PATH + 1];
  ASSERT_GT(::GetTempPathW(MAX_PATH + 1, temp), 0u);
  const fs::path folder = fs::path(temp) / (L"zentaric-dll-" + std::to_wstring(::GetCurrentProcessId()));
  ::CreateDirectoryW(folder.c_str(), nullptr);
  const fs::path source = Set(L"full") / L"Tollic.dll";
  ASSERT_TRUE(::CopyFileW(source.c_str(), (folder / L"ZentaricCwdBefore.dll").c_str(), FALSE));
  ASSERT_TRUE(::CopyFileW(source.c_str(), (folder / L"ZentaricCwdAfter.dll").c_str(), FALSE));
  {
    CurrentFolder here(folder);
    ASSERT_TRUE(here.Moved());
    EXPECT_NE(::LoadLibraryW(L"ZentaricCwdBefore.dll"), nullptr) << "the unhardened search takes the current folder";
    ASSERT_TRUE(HardenDllSearch());
    EXPECT_EQ(::LoadLibraryW(L"ZentaricCwdAfter.dll"), nullptr);
  }
  // The loaded copy stays mapped; the folder is scratch.
  ::DeleteFileW((folder / L"ZentaricCwdAfter.dll").c_str());
}

// ---------------------------------------------------------------------------
// The driver device.

TEST(WinDriverTransport, WithoutTheDeviceNothingOpensOrGoesOut) {
  WinDriverTransport transport;
  std::array<std::uint8_t, 4> out{};
  std::uint32_t returned = 77;
  EXPECT_FALSE(transport.Control(kDriverSelectRequest, kDriverSelector, out, returned));
  EXPECT_EQ(returned, 0u);
  // Tried again on every call, and still not there.
  EXPECT_FALSE(transport.Open());
  EXPECT_FALSE(transport.Open());
  returned = 77;
  EXPECT_FALSE(transport.Control(kDriverAttachRequest, {}, out, returned));
  EXPECT_EQ(returned, 0u);
}

// A named pipe stands in for the driver: a link in the DOS device namespace
// (what "\\.\NAME" opens) points at it. Link objects live only as long as
// their handle, so nothing outlasts the test, and the name is the test's own
// so no other program in the prefix can meet it.
HANDLE MakeDosDeviceLink(const std::wstring& name, const std::wstring& target) {
  using CreateLinkFn = LONG(NTAPI*)(HANDLE*, ACCESS_MASK, OBJECT_ATTRIBUTES*, UNICODE_STRING*);
  const auto create = reinterpret_cast<CreateLinkFn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtCreateSymbolicLinkObject")));
  if (!create) return nullptr;
  std::wstring linkName = L"\\??\\" + name;
  std::wstring targetName = target;
  const auto counted = [](std::wstring& text) {
    UNICODE_STRING u;
    u.Buffer = text.data();
    u.Length = static_cast<USHORT>(text.size() * sizeof(wchar_t));
    u.MaximumLength = u.Length;
    return u;
  };
  UNICODE_STRING linkString = counted(linkName);
  UNICODE_STRING targetString = counted(targetName);
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &linkString, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
  HANDLE link = nullptr;
  constexpr ACCESS_MASK kLinkAllAccess = 0xF0001;
  return create(&link, kLinkAllAccess, &attributes, &targetString) == 0 ? link : nullptr;
}

TEST(WinDriverTransport, OpensOnceTheDeviceAppearsAndCarriesRequests) {
  const std::wstring id = L"Zentaric_test_device_" + std::to_wstring(::GetCurrentProcessId());
  const std::wstring path = L"\\\\.\\" + id;
  UniqueHandle server(::CreateNamedPipeW((L"\\\\.\\pipe\\" + id).c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                 4096, 4096, 0, nullptr));
  ASSERT_TRUE(server);
  {
    WinDriverTransport transport(path);
    EXPECT_FALSE(transport.Open()) << "no device yet";

    UniqueHandle link(MakeDosDeviceLink(id, L"\\Device\\NamedPipe\\" + id));
    ASSERT_TRUE(link);
    ASSERT_TRUE(transport.Open()) << "tried again, and now it is there";
    // The pipe has one instance, which the first open took: opening again
    // would fail, so this only holds when the handle is kept.
    EXPECT_TRUE(transport.Open());
    UniqueHandle second(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(second);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_PIPE_BUSY));

    // A request with output only: the pipe's peek reports what is waiting.
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(server.Get(), "hello", 5, &written, nullptr));
    constexpr std::uint32_t kPipePeek = 0x11400C;  // FSCTL_PIPE_PEEK: 16-byte header, then the data
    std::array<std::uint8_t, 32> out{};
    std::uint32_t returned = 0;
    ASSERT_TRUE(transport.Control(kPipePeek, {}, out, returned));
    EXPECT_EQ(returned, 16u + 5u);
    std::uint32_t available = 0;
    std::memcpy(&available, out.data() + 4, 4);
    EXPECT_EQ(available, 5u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data() + 16), 5), "hello");

    // What the device does not know is refused, and nothing comes back.
    returned = 77;
    EXPECT_FALSE(transport.Control(kDriverSelectRequest, kDriverSelector, {}, returned));
    EXPECT_EQ(returned, 0u);
  }
  // The transport's end closed with it.
  DWORD available = 0;
  EXPECT_FALSE(::PeekNamedPipe(server.Get(), nullptr, 0, nullptr, &available, nullptr));
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
}

}  // namespace

}  // namespace zentaric
