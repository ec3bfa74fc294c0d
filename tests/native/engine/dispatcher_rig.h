// The action engine's dispatching side wired to recording fakes: the action
// runner, the G-key report handler and the key event loop, with a published
// snapshot the test fills record by record, and helpers that speak in
// reports, key events and scripts of key events in virtual time.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "device/hid_requests.h"
#include "device/key_event_wait.h"
#include "device/notification_record.h"
#include "engine/action_runner.h"
#include "engine/gkey_reports.h"
#include "engine/key_event_loop.h"
#include "model/key_tables.h"
#include "model/utf16.h"
#include "profiles/profile_activation.h"
#include "support/fake_macro_playback.h"
#include "support/lock_probe.h"
#include "support/recording_driver_transport.h"
#include "support/recording_engine_ui.h"
#include "support/recording_fault_report.h"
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

// "A press" / "Delete release": that key's event number.
inline int KeyEventNamed(std::string_view event) {
  const auto endsWith = [&](std::string_view tail) {
    return event.size() > tail.size() && event.substr(event.size() - tail.size()) == tail;
  };
  if (endsWith(" press")) return PhysicalKeyNamed(event.substr(0, event.size() - 6));
  if (endsWith(" release")) return kReleaseEntryBase + PhysicalKeyNamed(event.substr(0, event.size() - 8));
  ADD_FAILURE() << "not a key event: " << event;
  return 0;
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

// For key events handled one by one, with nothing else come.
struct NothingPending final : PendingKeyEvents {
  bool TakePending(int) override { return false; }
  bool TakeUnnoticed(int) override { return false; }
};

// A waiting port that can keep the waiter of one group of key events away
// from its wait for a while, as a thread starved of the processor is. Events
// signalled while it is away stay in their events; one its wait got just
// before or while it was away (the wait is satisfied when the event is set)
// is handed back only when it returns. Everything else goes straight through.
class AwayWaits final : public Waits {
 public:
  explicit AwayWaits(Waits& inner) : inner_(inner) {}

  // The waiter of the group whose first event is groupFirst, from fromMs to
  // untilMs. Set before the watch starts.
  void KeepAway(EventHandle groupFirst, std::uint64_t fromMs, std::uint64_t untilMs) {
    away_ = Away{groupFirst, WaitInstant(fromMs * 1000), WaitInstant(untilMs * 1000)};
  }

  WaitInstant Now() override { return inner_.Now(); }
  EventHandle CreateAutoResetEvent(std::u16string_view name) override { return inner_.CreateAutoResetEvent(name); }
  void SignalEvent(EventHandle event) override { inner_.SignalEvent(event); }
  void CloseEvent(EventHandle event) override { inner_.CloseEvent(event); }
  std::jthread StartWorker(std::function<void(std::stop_token)> body, WorkerPriority priority) override {
    return inner_.StartWorker(std::move(body), priority);
  }

  WaitResult WaitAnyUntil(std::span<const EventHandle> events, WaitInstant deadline, std::stop_token stop) override {
    if (!away_ || events.size() < 2 || events[0] != away_->groupFirst) {
      return inner_.WaitAnyUntil(events, deadline, stop);
    }
    if (!StayAway(stop)) return {WaitResult::Stopped};
    const WaitResult r = inner_.WaitAnyUntil(events, deadline, stop);
    if (r.kind == WaitResult::Signalled && !StayAway(stop)) return {WaitResult::Stopped};
    return r;
  }

 private:
  struct Away {
    EventHandle groupFirst;
    WaitInstant from, until;
  };

  bool StayAway(std::stop_token stop) {
    const WaitInstant now = inner_.Now();
    if (now < away_->from || now >= away_->until) return true;
    return inner_.SleepUntil(away_->until, std::move(stop));
  }

  Waits& inner_;
  std::optional<Away> away_;
};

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
  AwayWaits waits{events};
  RecordingFaultReport faults;
  ActionRunner runner{profiles, player, sender};
  GKeyReports gKeys{runner, bank, hid, prompt, ui, faults};
  KeyEventLoop keyLoop{runner, keyDown, driver, profiles, waits, faults};
  KeyEventHandles keyEvents{};
  NothingPending nothingPending;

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

  // What Apply does: changes the working profile and activates it, which
  // republishes the snapshot and rebuilds the key table (every key counts as
  // up again). The first one starts from a new profile.
  void Apply(int record, KeyAssignment assignment) {
    const WorkingGuard held = profiles.LockWorking();
    WorkingProfile& working = held.Working();
    if (!working.block) {
      working.block = std::make_unique<ProfileBlock>();
      ProfileBlock::MakeDefault(*working.block, 0);
    }
    working.block->SetRecord(record, assignment);
    EXPECT_TRUE(ActivateWorkingProfile(held, driver));
  }

  // One notification as the HID service delivers it; no code = no report bytes.
  int Notify(std::uint32_t result, std::uint32_t tag, std::optional<std::uint16_t> code) {
    std::uint8_t report[2] = {};
    if (code) {
      report[0] = static_cast<std::uint8_t>(*code);  // little-endian
      report[1] = static_cast<std::uint8_t>(*code >> 8);
    }
    NotificationRecords records(result, tag, code ? report : nullptr);
    return gKeys.OnHidNotification(records.Record());
  }
  // A delivered consumer report.
  void Report(std::uint16_t code) { EXPECT_EQ(Notify(kNotificationDelivered, kConsumerTag, code), 1); }

  // "A press" / "A release": the key event loop got that event, with nothing
  // else come. "rebuild": a key table went to the driver.
  void Step(std::string_view step) {
    if (step == "rebuild") {
      SendPublishedKeyTable(profiles, driver);
      return;
    }
    keyLoop.HandleKeyEvent(KeyEventNamed(step), nothingPending);
  }

  // ---- the key event thread in virtual time (VirtualClock only)

  // "100 A release": the driver signals that event at 100 ms.
  void Script(const std::vector<std::string>& script) {
    for (const std::string& line : script) {
      const std::size_t space = line.find(' ');
      events.SignalAt(std::strtoull(line.c_str(), nullptr, 10), keyEvents[KeyEventNamed(line.substr(space + 1))]);
    }
  }
  // The waiter of the group holding that event is away from fromMs to untilMs.
  void KeepAway(std::string_view event, std::uint64_t fromMs, std::uint64_t untilMs) {
    const std::size_t group = KeyEventNamed(event) / kKeyEventGroupSize;
    waits.KeepAway(keyEvents[group * kKeyEventGroupSize], fromMs, untilMs);
  }
  // Runs the key event thread here, on the test thread, until a stop at
  // stopAtMs; returns what was sent, each line with its time: "make 0x124
  // kb=0x1234 @100".
  Lines RunKeyEventThread(std::uint64_t stopAtMs) {
    TimedLines timed(log, events);
    std::stop_source stop;
    events.StopAt(stopAtMs, stop);
    keyLoop.KeyEventThread(stop.get_token());
    log.OnAdd(nullptr);
    return timed.Lines();
  }
};

}  // namespace zentaric::testing
