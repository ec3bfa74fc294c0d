#include "app/win/program_core.h"

#include <utility>

#include "platform/win_text.h"

namespace zentaric {

ProgramCore::ProgramCore(const ProgramPaths& paths)
    : loader(std::filesystem::path(Wide(paths.programFolder))),
      driverView(link, Wide(paths.driverScript), Wide(paths.driverScriptFolder)) {}

ProgramCore::~ProgramCore() {
  // Threads first: they use everything below.
  keyEventThread_ = {};
  hotKeyThread_ = {};
  driverCheckThread_ = {};
  attachThread_ = {};
  gKeyRegistration.reset();
  if (player) player->ShutdownMacroPlayer();
}

bool ProgramCore::BindOutsideLibraries() {
  const BindResult bound = zentaric::BindOutsideLibraries(loader, libraries);
  if (!bound.Ok()) return false;
  hidService.emplace(libraries.parvex);
  virtualInput.emplace(libraries.qbxhid);
  utility.emplace(libraries.tollic);
  hid.emplace(*hidService, &DispatcherHidCallback);

  kernelDriver_ = std::make_unique<WinDriverTransport>();
  userModeFilter_ = std::make_unique<UserModeFilterTransport>(loader);
  driverTransport_ = std::make_unique<DriverTransportChain>(*kernelDriver_, *userModeFilter_);
  driver.emplace(*driverTransport_, *virtualInput, [this] { keyDown.Clear(); });
  sender.emplace(*virtualInput, *utility, *driver);
  player.emplace(profiles, *sender, trayView, [this] { driver->OpenDriverDevice(); }, waits, faults);
  runner.emplace(profiles, *player, *sender);
  gKeys.emplace(*runner, bank, *hid, prompt, engineView, faults);
  gKeyRegistration.emplace(*gKeys);
  keyLoop.emplace(*runner, keyDown, *driver, profiles, waits, faults);
  return true;
}

void ProgramCore::StartKeyboardSide() {
  bank.Reset();
  hid->SendLightState(bank.LightState());
  hid->SendModeRequest(1);
  hid->StartReportRead();
}

ProfileStore& ProgramCore::MakeProfileStore(ProfileUi& ui) {
  store.emplace(settings, folder, files, prompt, profiles, *driver, *player, ui, shutdown);
  return *store;
}

bool ProgramCore::StartThreads(std::function<void(std::stop_token)> hotKeyBody) {
  if (!player->Start()) return false;
  // Without it the check looks every second, as it always could.
  driverCheckWake_ = OwnedEvent(waits, u"");
  driverView.WakeOnCountChange(waits, driverCheckWake_.Get());
  attachWake_ = OwnedEvent(waits, u"");
  attachThread_ = waits.StartWorker(
      [this](std::stop_token stop) {
        AttachWatchThread(*driver, waits, driverView, faults, attachWake_.Get(), stop);
      },
      WorkerPriority::Normal);
  driverCheckThread_ = waits.StartWorker(
      [this](std::stop_token stop) {
        DriverCheckThread([this] { return hid->CountKeyboards(); }, driverView, waits, faults,
                          driverCheckWake_.Get(), stop);
      },
      WorkerPriority::Normal);
  hotKeyThread_ = waits.StartWorker(std::move(hotKeyBody), WorkerPriority::Normal);
  keyEventThread_ = waits.StartWorker([this](std::stop_token stop) { keyLoop->KeyEventThread(stop); },
                                      WorkerPriority::KeyPath);
  return true;
}

void ProgramCore::DevicesChanged() {
  if (driverCheckWake_) waits.SignalEvent(driverCheckWake_.Get());
}

void ProgramCore::RawKeystroke(std::uint32_t atMs) {
  if (userModeFilter_) userModeFilter_->NoteRawKeystroke(atMs);
}

void ProgramCore::WindowReady() {
  if (attachWake_) waits.SignalEvent(attachWake_.Get());
}

void ProgramCore::StopMacro() {
  if (player) player->StopMacro();
}

void ProgramCore::ShutdownMacroPlayer() {
  if (player) player->ShutdownMacroPlayer();
}

bool ProgramCore::ClearKeyboardConfig() { return driver && driver->ClearKeyboardConfig(); }

// A stop wakes the thread's wait; it never holds the snapshot lock while it
// waits, so joining it leaves no lock owned.
void ProgramCore::StopKeyEventThread() { keyEventThread_ = {}; }

void ProgramCore::StopWatchThreads() {
  attachThread_ = {};
  hotKeyThread_ = {};
  // Asked only: it may sit in its driver message box, which only the user
  // closes. It reads nothing that shutdown frees, and ends with the process.
  driverCheckThread_.request_stop();
}

void ProgramCore::CloseDriverDevice() {
  if (driver) driver->CloseDriverDevice();
}

void ProgramCore::CloseKeyEvents() {
  if (driver) driver->CloseKeyEvents(waits);
}

void ProgramCore::RestoreKeyboardMode() {
  if (!hid) return;
  hid->SendLightState(bank.LightState());
  hid->SendModeRequest(1);
}

void ProgramCore::SendStandaloneMode() {
  if (hid) hid->SendModeRequest(0);
}

// The HID service's callback answers 1 and touches nothing from here on; the
// consumer read itself stays, as the library wants it until the process ends.
void ProgramCore::ForgetGKeyReports() { gKeyRegistration.reset(); }

void ProgramCore::FreeProfiles() {
  {
    const WorkingGuard held = profiles.LockWorking();
    if (store) store->ClearWorkingProfile(held);
  }
  SnapshotGuard held = profiles.LockSnapshot();
  held.MutableSnapshot() = ActiveSnapshot{};
}

}  // namespace zentaric
