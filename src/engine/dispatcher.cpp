#include "engine/dispatcher.h"

#include <atomic>

#include "device/hid_requests.h"
#include "device/notification_record.h"
#include "model/key_tables.h"
#include "model/le_bytes.h"

namespace zentaric {

namespace {

std::atomic<Dispatcher*> registeredDispatcher{nullptr};

}  // namespace

int ZENTARIC_OUTSIDE_CALL DispatcherHidCallback(void* notification) {
  Dispatcher* dispatcher = registeredDispatcher.load(std::memory_order_acquire);
  return dispatcher ? dispatcher->OnHidNotification(notification) : 1;
}

DispatcherRegistration::DispatcherRegistration(Dispatcher& dispatcher) : dispatcher_(dispatcher) {
  registeredDispatcher.store(&dispatcher_, std::memory_order_release);
}

DispatcherRegistration::~DispatcherRegistration() {
  // Only our own: a later registration stays in place.
  Dispatcher* expected = &dispatcher_;
  registeredDispatcher.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

Dispatcher::Dispatcher(ProfileState& profiles, MacroBank& bank, MacroRequests& player, KeystrokeSender& sender,
                       HidChannel& hid, Prompt& prompt, EngineUi& ui, KeyDownFlags& keyDown,
                       DriverChannel& driver, Waits& waits)
    : profiles_(profiles),
      bank_(bank),
      player_(player),
      sender_(sender),
      hid_(hid),
      prompt_(prompt),
      ui_(ui),
      keyDown_(keyDown),
      driver_(driver),
      waits_(waits) {}

int Dispatcher::OnHidNotification(const void* record) {
  const NotificationView view = ReadNotification(record);
  // The light and mode requests report here too; only delivered consumer
  // reports carry keys.
  if (view.result != kNotificationDelivered || view.tag != kConsumerTag || !view.report) return 1;
  const std::uint16_t code = LoadU16(view.report);
  if (code == kReportMacroLightKey) {
    ToggleMacroLight();
  } else if (code == kReportAllGKeysUp) {
    ReleaseAllGKeys();
  } else {
    DispatchGKeyPress(code);
  }
  return 1;
}

void Dispatcher::DispatchGKeyPress(std::uint16_t code) {
  // The keyboard sends the bank A codes in either bank; the macro light picks the record.
  int g = 0;
  while (g < kGKeyCount && GKeyCodeTable[g] != code) ++g;
  if (g == kGKeyCount) return;
  const int bank = bank_.Bank();
  gKeyPressed_[g + kGKeyCount * bank] = 1;
  // Never while holding the snapshot lock: the player takes it to copy a
  // macro, and StopMacro waits for the player.
  if (player_.IsMacroPlaying()) player_.StopMacro();
  RunRecord(GKeySlot(g, bank), true);
}

void Dispatcher::ReleaseAllGKeys() {
  for (int s = 0; s < kGKeyCount * kGKeyBankCount; ++s) {
    if (!gKeyPressed_[s]) continue;
    {
      // The slot the key was pressed in, even if the bank changed since: its
      // make must get its own break.
      const SnapshotGuard held = profiles_.LockSnapshot();
      const ActiveSnapshot& snapshot = held.Snapshot();
      if (snapshot.block) {
        const KeyAssignment r = snapshot.block->Record(kGKeySlotBase + s);
        if (r.type == ActionKey) {
          SendBreak(static_cast<std::uint16_t>(r.value));
        } else if (r.type == ActionMultimedia && r.value < kMultimediaCount) {
          SendBreak(MultimediaCodeTable[r.value].code);
        }
      }
    }
    gKeyPressed_[s] = 0;
  }
}

void Dispatcher::ToggleMacroLight() {
  if (ui_.IsKeyEditorOpenForGKey()) {
    prompt_.Show(kEditingGKeyText, PromptButtons::OkTopmost);
    return;
  }
  bank_.Toggle();
  const int bank = bank_.Bank();
  hid_.SendLightState(bank_.LightState());
  ui_.SendLedMessage();
  ui_.ShowMacroLightBank(bank);
  // Only G1..G5 carry a bank caption on the picture; G6..G9 stay blank.
  for (int g = 0; g < kGKeyCount; ++g) {
    if (g < 5) {
      const char16_t caption[] = {bank ? u'B' : u'A', static_cast<char16_t>(u'1' + g)};
      ui_.SetGKeyCaption(g, std::u16string_view(caption, 2));
    } else {
      ui_.SetGKeyCaption(g, u"");
    }
  }
}

void Dispatcher::RunRecord(int recordNumber, bool isGKey) {
  AfterUnlock after = AfterUnlock::Nothing;
  {
    const SnapshotGuard held = profiles_.LockSnapshot();
    const ActiveSnapshot& snapshot = held.Snapshot();
    // No published profile (before the first activation, or one that ran out
    // of memory): no key has an action.
    if (!snapshot.block) return;
    after = RunAction(held, snapshot.block->Record(recordNumber), isGKey);
  }
  // A macro may have started on the player since the check before the lock
  // (queued by the other dispatching thread); a stop key stops that too.
  if (after == AfterUnlock::StopMacro && player_.IsMacroPlaying()) player_.StopMacro();
}

void Dispatcher::SendBreak(std::uint16_t code) {
  sender_.Input().SendMakeCode(sender_.Handles().KeyboardHandle(), code, 1);
}

}  // namespace zentaric
