#include "app/win/app.h"

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/program_paths.h"
#include "app/win/instance.h"
#include "app/win/main_window.h"
#include "app/win/program_core.h"
#include "device/win/win_library_loader.h"
#include "platform/win_text.h"
#include "skin/win/face_sets.h"
#include "ui/win/sessions.h"

namespace zentaric {

namespace {

std::uint16_t NativeArchitecture() {
  SYSTEM_INFO info{};
  ::GetNativeSystemInfo(&info);
  return info.wProcessorArchitecture;
}

std::vector<std::u16string> Arguments() {
  std::vector<std::u16string> args;
  int count = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!argv) return args;
  for (int i = 1; i < count; ++i) args.push_back(Utf16(argv[i]));
  ::LocalFree(argv);
  return args;
}

}  // namespace

void CLumbra_QR7App::InitInstance() {
  // Libraries come from the system folders or by full path, never from the
  // current folder.
  HardenDllSearch();

  const ProgramPaths paths = DerivePaths(Utf16(OwnExecutablePath().wstring()), NativeArchitecture());
  const std::wstring exeName = Wide(paths.exeName);

  // The locks and everything that is not a window. Kept until the process
  // ends, not destroyed: the HID service's thread may call into it to the last.
  ProgramCore& core = *new ProgramCore(paths);

  // A second start hands over to the first one and ends; one that can tell
  // neither way ends too (quietly, as start-up failures do): never a second
  // instance without the mutex.
  const CommandLine command = ParseCommandLine(Arguments());
  if (command.kill) {
    AskRunningInstanceToEnd(exeName);
    ::ExitProcess(0);
  }
  NamedInstanceMutex claim;
  switch (ClaimInstance(claim)) {
    case InstanceStart::First:
      break;
    case InstanceStart::AnotherRuns:
      AskRunningInstanceToOpen(exeName);
      ::ExitProcess(0);
    case InstanceStart::CannotTell:
      ::ExitProcess(0);
  }
  UniqueHandle instanceMutex = claim.TakeHeld();
  StartWatcher(Wide(paths.watcherPath));

  // Before any skinned window, on this thread, for the whole program.
  ui::OleSession ole;
  ui::GdiplusSession gdiplus;
  {
    FaceSets faces;
    CLumbra_QR7Dlg window(paths, core, faces, instanceMutex, command.startHidden);
    window.DoModal();
  }
  ::InvalidateRect(nullptr, nullptr, TRUE);
}

}  // namespace zentaric
