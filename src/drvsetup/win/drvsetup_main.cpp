// drvsetup.exe, the driver-install aid: no window; when the HID service sees
// no virtual-input device, it starts the device's installation script
// through the system's command interpreter and ends without waiting for it.
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "device/win/win_library_loader.h"
#include "drvsetup/driver_setup.h"
#include "drvsetup/script_command.h"
#include "platform/win_handle.h"
#include "platform/win_text.h"

namespace zentaric {
namespace {

class WinDriverSetupSystem final : public DriverSetupSystem {
 public:
  bool ClaimSingleCopy() override {
    const std::wstring name = Wide(kDriverSetupMutexName);
    if (UniqueHandle other(::OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name.c_str())); other) return false;
    held_.Reset(::CreateMutexW(nullptr, TRUE, name.c_str()));
    // Made by a second copy between our look and our create: that one goes on.
    return !(held_ && ::GetLastError() == ERROR_ALREADY_EXISTS);
  }

  void StartInstallScript() override {
    const std::filesystem::path folder = OwnExecutablePath().parent_path();
    if (folder.empty()) return;
    wchar_t system[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    // By its full path, never by bare name (the current folder and the search
    // path stay out of it), and through the system's interpreter rather than
    // the user's association for .bat, which would run with our rights.
    const std::optional<ScriptCommand> command =
        MakeScriptCommand(Utf16(std::wstring_view(system, length)), Utf16((folder / Wide(kInstallScriptName)).wstring()));
    if (!command) return;
    const std::wstring interpreter = Wide(command->interpreter);
    std::wstring line = Wide(command->commandLine);  // CreateProcessW may write into it
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    // Nothing is shown, not even a failure; the script is not waited for.
    if (::CreateProcessW(interpreter.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                         folder.wstring().c_str(), &startup, &process)) {
      const UniqueHandle thread(process.hThread);
      const UniqueHandle script(process.hProcess);
    }
  }

 private:
  UniqueHandle held_;  // until the process ends
};

}  // namespace
}  // namespace zentaric

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    zentaric::HardenDllSearch();
    zentaric::WinDriverSetupSystem system;
    zentaric::WinLibraryLoader loader;
    zentaric::RunDriverSetup(system, loader);
  } catch (...) {
  }
  // The mutex goes with the process; the HID service's threads too.
  ::ExitProcess(0);
}
