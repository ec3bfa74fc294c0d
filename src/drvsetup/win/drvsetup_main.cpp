// drvsetup.exe, the driver-install aid: no window; when the HID service sees
// no virtual-input device, it starts the device's installation script and
// ends without waiting for it.
#include <windows.h>
#include <shellapi.h>

#include <filesystem>
#include <string>

#include "device/win/win_library_loader.h"
#include "drvsetup/driver_setup.h"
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
    // By its full path, never by bare name: the shell would otherwise also
    // look in the current folder and along the search path.
    const std::wstring script = (folder / Wide(kInstallScriptName)).wstring();
    const std::wstring directory = folder.wstring() + L"\\";
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_FLAG_NO_UI;  // nothing is shown, not even a failure
    info.lpVerb = L"open";
    info.lpFile = script.c_str();
    info.lpParameters = L"";
    info.lpDirectory = directory.c_str();
    info.nShow = SW_HIDE;
    ::ShellExecuteExW(&info);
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
