// What the engine's threads and the profile store see of the main window:
// small ports, one per reader, that reach the window only through its handle
// (messages), never through the window object, so a thread that outlives the
// window finds a dead handle or the shutting-down mark, not freed memory.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "device/attach_watch.h"
#include "device/driver_check.h"
#include "ports/engine_ui.h"
#include "ports/shutdown_state.h"
#include "ports/tray_status.h"

namespace zentaric {

// The main window's handle as the threads know it; once the program is on
// its way out the views do nothing.
class WindowLink {
 public:
  explicit WindowLink(const ShutdownState& shutdown) : shutdown_(shutdown) {}
  void Attach(HWND window) { window_.store(window); }
  bool ShuttingDown() const { return shutdown_.Begun(); }
  // nullptr once shutting down.
  HWND Window() const { return ShuttingDown() ? nullptr : window_.load(); }

  std::atomic<bool> ready{false};          // MainWindowReady
  std::atomic<std::int32_t> keyboardCount{0};  // DriverKeyboardCount
  // The control id of the button the key editor is open for, 0 when closed.
  std::atomic<int> editorButton{0};

 private:
  const ShutdownState& shutdown_;
  std::atomic<HWND> window_{nullptr};
};

// The HID callback thread's view: the macro-light toggle.
class EngineWindowView final : public EngineUi {
 public:
  explicit EngineWindowView(WindowLink& link) : link_(link) {}
  bool IsKeyEditorOpenForGKey() override;
  void SendLedMessage() override;
  void ShowMacroLightBank(int bank) override;
  void SetGKeyCaption(int g, std::u16string_view caption) override;

 private:
  WindowLink& link_;
};

// The macro player's view: posted, never sent, so the player never waits for
// the user-interface thread (which may be waiting for the player).
class TrayView final : public TrayStatus {
 public:
  explicit TrayView(WindowLink& link) : link_(link) {}
  void SetTrayStatus(TrayState state) noexcept override;

 private:
  WindowLink& link_;
};

// The attach watch's and the driver check's view.
class DriverView final : public AttachHost, public DriverCheckHost {
 public:
  DriverView(WindowLink& link, std::wstring installerScript, std::wstring installerFolder)
      : link_(link), installerScript_(std::move(installerScript)), installerFolder_(std::move(installerFolder)) {}
  bool MainWindowReady() override { return link_.ready.load(); }
  void ReportDriverKeyboardCount(std::uint32_t count) override;
  std::uint32_t DriverKeyboardCount() override { return static_cast<std::uint32_t>(link_.keyboardCount.load()); }
  void ShowDriverMissingMessage() override;
  void StartDriverInstaller() override;
  // `event` is signalled each time the reported count differs from the last.
  void WakeOnCountChange(Waits& waits, EventHandle event) {
    waits_ = &waits;
    countChanged_ = event;
  }

 private:
  WindowLink& link_;
  Waits* waits_ = nullptr;
  EventHandle countChanged_ = 0;
  std::wstring installerScript_;
  std::wstring installerFolder_;
};

}  // namespace zentaric
