// Everything of the program that is not a window: the ports' Win32 adapters,
// the outside libraries, the device link, the profiles and the action engine,
// and the worker threads. Made by the application object before the main
// window (the profile and snapshot locks exist from then on) and built up by
// the main window's start-up in its fixed order.
#pragma once

#include <windows.h>

#include <optional>
#include <stop_token>
#include <thread>

#include "app/main_window_ports.h"
#include "app/program_paths.h"
#include "app/win/window_views.h"
#include "device/driver_channel.h"
#include "device/driver_transport_chain.h"
#include "device/hid_channel.h"
#include "device/outside_adapters.h"
#include "device/outside_libraries.h"
#include "device/user_mode_filter_transport.h"
#include "device/win/win_driver_transport.h"
#include "device/win/win_library_loader.h"
#include "engine/action_runner.h"
#include "engine/gkey_reports.h"
#include "engine/key_down_flags.h"
#include "engine/key_event_loop.h"
#include "engine/keystroke_sender.h"
#include "engine/macro_player.h"
#include "model/macro_bank.h"
#include "platform/win_fault_report.h"
#include "platform/win_file_store.h"
#include "platform/win_profile_folder.h"
#include "platform/win_prompt.h"
#include "platform/win_registry_settings.h"
#include "platform/win_waits.h"
#include "profiles/profile_state.h"
#include "profiles/profile_store.h"

namespace zentaric {

class ProgramCore final : public KeyboardSide {
 public:
  explicit ProgramCore(const ProgramPaths& paths);
  ProgramCore(const ProgramCore&) = delete;
  ProgramCore& operator=(const ProgramCore&) = delete;
  // Stops what still runs; in the program the process ends without this.
  ~ProgramCore();

  // Binds "Parvex.dll" (its Init must answer above 0), "QbxHid.dll" (Init
  // called) and "Tollic.dll", then builds the device link and the engine on
  // them. False: the program ends.
  bool BindOutsideLibraries();
  // Light state 05 02, request ids 0, the light, software-controlled mode and
  // the lasting consumer-report read.
  void StartKeyboardSide();
  // The profile store, answering to the main window.
  ProfileStore& MakeProfileStore(ProfileUi& ui);
  // Empties the request queue and clears the player's flags; starts the
  // player, the attach watch, the driver check, the hot-key thread (its body
  // given) and the key event thread, in that order.
  bool StartThreads(std::function<void(std::stop_token)> hotKeyBody);
  // A device came or went: the driver check looks again.
  void DevicesChanged();
  // A keystroke of the program's raw keyboard input (the hot-key
  // listener's): the user-mode filter counts it, as it cannot read raw
  // input itself while the program does.
  void RawKeystroke(std::uint32_t atMs);
  // MainWindowReady has just become true: the attach watch need not wait.
  void WindowReady();

  // Shutdown's steps that are the core's (see the main window's shutdown).
  void StopMacro();
  void ShutdownMacroPlayer();
  bool ClearKeyboardConfig();
  void StopKeyEventThread();
  void StopWatchThreads();
  void CloseKeyEvents();
  void ForgetGKeyReports();
  void FreeProfiles();
  void CloseDriverDevice();

  // KeyboardSide, for the main window.
  void ClearKeyTable() override { ClearKeyboardConfig(); }
  void RestoreKeyboardMode() override;
  void SendStandaloneMode() override;

  // The one record of whether Exit has begun, for every part that must stop acting.
  ShutdownState shutdown;
  WinWaits waits;
  WinFaultReport faults;
  WinPrompt prompt;
  WinRegistrySettings settings;
  WinProfileFolder folder;
  WinFileStore files;
  WinLibraryLoader loader;
  ProfileState profiles;
  MacroBank bank;
  KeyDownFlags keyDown;
  WindowLink link{shutdown};
  EngineWindowView engineView{link};
  TrayView trayView{link};
  DriverView driverView;

  // Made once the outside libraries are bound.
  OutsideLibraries libraries;
  std::optional<ParvexHidService> hidService;
  std::optional<QbxHidVirtualInput> virtualInput;
  std::optional<TollicUtility> utility;
  std::optional<HidChannel> hid;
  std::optional<DriverChannel> driver;
  std::optional<KeystrokeSender> sender;
  std::optional<MacroPlayer> player;
  std::optional<ActionRunner> runner;
  std::optional<GKeyReports> gKeys;
  std::optional<GKeyReportRegistration> gKeyRegistration;
  std::optional<KeyEventLoop> keyLoop;
  std::optional<ProfileStore> store;

 private:
  std::unique_ptr<DriverTransport> kernelDriver_;
  std::unique_ptr<UserModeFilterTransport> userModeFilter_;
  std::unique_ptr<DriverTransportChain> driverTransport_;

  // Wakes the driver check: devices changed, or the driver's count moved.
  OwnedEvent driverCheckWake_;
  // Wakes the attach watch while it waits for the window.
  OwnedEvent attachWake_;
  std::jthread attachThread_;
  std::jthread driverCheckThread_;
  std::jthread hotKeyThread_;
  std::jthread keyEventThread_;
};

}  // namespace zentaric
