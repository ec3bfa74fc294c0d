// A dispatcher wired to recording fakes, with a published snapshot the test
// fills record by record, and helpers that speak in reports and key events.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "device/hid_requests.h"
#include "device/key_event_wait.h"
#include "device/notification_record.h"
#include "engine/dispatcher.h"
#include "profiles/profile_activation.h"
#include "model/key_tables.h"
#include "model/utf16.h"
#include "support/fake_macro_playback.h"
#include "support/lock_probe.h"
#include "support/recording_driver_transport.h"
#include "support/recording_engine_ui.h"
#include "support/recording_hid_service.h"
#include "support/recording_prompt.h"
#include "support/recording_virtual_input.h"
#include "support/virtual_clock.h"

namespace zentaric::testing {

using Lines = std::vector<std::string>;

// A driver that is missing until its n-th open.
struct LateDriverTransport : RecordingDriverTransport {
  int presentFromOpen = 1;
  bool Open() override { return ++opens >= presentFromOpen; }
};

inline int PhysicalKeyNamed(std::string_view name) {
  for (int k = 0; k < kPhysicalKeyCount; ++k) {
    if (Utf8FromUtf16(PhysicalKeyTable[k].name) == name) return k;
  }
  ADD_FAILURE() << "no physical key named " << name;
  return 0;
}

inline int RecordOfKey(std::string_view name) {
  return KeyIndexFromCode(PhysicalKeyTable[PhysicalKeyNamed(name)].code);
}


// Polls a condition that another thread makes true; generous time-out.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::seconds timeout = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

template <class Events = VirtualClock>
struct DispatcherRig {
  CallLog log;
  RecordingVirtualInput input{log};
  RecordingUtility utility{log};
  FixedHandles handles;
  KeystrokeSender sender{input, utility, handles};
  ProfileState profiles;
  MacroBank bank;
  FakeMacroPlayback player;
  RecordingHidService hidService;
  HidChannel hid{hidService, &DispatcherHidCallback};
  RecordingPrompt prompt;
  RecordingEngineUi ui;
  KeyDownFlags keyDown;
  LateDriverTransport transport;
  CountingVirtualInput driverInput;
  DriverChannel driver{transport, driverInput, [this] { keyDown.Clear(); }};
  Events events;
  Dispatcher dispatcher{profiles, bank, player, sender, hid, prompt, ui, keyDown, driver, events};
  KeyEventHandles keyEvents{};

  DispatcherRig() {
    profiles.LockSnapshot().MutableSnapshot().block = std::make_unique<ProfileBlock>();
    EXPECT_TRUE(driver.CreateKeyEvents(events));
    keyEvents = driver.KeyEvents();
  }

  void Assign(int record, KeyAssignment assignment) {
    profiles.LockSnapshot().MutableSnapshot().block->SetRecord(record, assignment);
  }
  void SetTextArea(std::vector<std::uint8_t> area) { profiles.LockSnapshot().MutableSnapshot().textArea = std::move(area); }
  void Unpublish() { profiles.LockSnapshot().MutableSnapshot().block.reset(); }

  // One notification as the HID service delivers it; no code = no report bytes.
  int Notify(std::uint32_t result, std::uint32_t tag, std::optional<std::uint16_t> code) {
    std::uint8_t report[2] = {};
    if (code) {
      report[0] = static_cast<std::uint8_t>(*code);  // little-endian
      report[1] = static_cast<std::uint8_t>(*code >> 8);
    }
    NotificationRecords records(result, tag, code ? report : nullptr);
    return dispatcher.OnHidNotification(records.Record());
  }
  // A delivered consumer report.
  void Report(std::uint16_t code) { EXPECT_EQ(Notify(kNotificationDelivered, kConsumerTag, code), 1); }

  // "A press" / "A release": the key event thread noticed that event.
  // "A press pending": the driver signalled the press, the thread has not
  // looked at its group yet. "sweep": the thread's grouped wait takes what is
  // still signalled. "rebuild": a key table went to the driver.
  void Step(std::string_view step) {
    if (step == "rebuild") {
      SendPublishedKeyTable(profiles, driver);
      return;
    }
    if (step == "sweep") {
      while (events.AnySignalled()) dispatcher.HandleKeyEvent(WaitAnyKeyEvent(events, keyEvents, {}), keyEvents);
      return;
    }
    const auto endsWith = [&](std::string_view tail) {
      return step.size() > tail.size() && step.substr(step.size() - tail.size()) == tail;
    };
    const auto key = [&](std::string_view tail) { return PhysicalKeyNamed(step.substr(0, step.size() - tail.size())); };
    if (endsWith(" press pending")) {
      events.SignalEvent(keyEvents[key(" press pending")]);
    } else if (endsWith(" press")) {
      dispatcher.HandleKeyEvent(key(" press"), keyEvents);
    } else if (endsWith(" release")) {
      dispatcher.HandleKeyEvent(kReleaseEntryBase + key(" release"), keyEvents);
    } else {
      ADD_FAILURE() << "unknown step " << step;
    }
  }
};

}  // namespace zentaric::testing
