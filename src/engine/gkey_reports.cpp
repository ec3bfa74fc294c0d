#include "engine/gkey_reports.h"

#include <atomic>

#include "device/hid_requests.h"
#include "device/notification_record.h"
#include "model/key_tables.h"
#include "model/le_bytes.h"

namespace zentaric {

namespace {

std::atomic<GKeyReports*> registeredReports{nullptr};

constexpr std::string_view kCallbackName = "G-key report callback";

}  // namespace

int ZENTARIC_OUTSIDE_CALL DispatcherHidCallback(void* notification) noexcept {
  GKeyReports* reports = registeredReports.load(std::memory_order_acquire);
  return reports ? reports->OnHidNotification(notification) : 1;
}

GKeyReportRegistration::GKeyReportRegistration(GKeyReports& reports) : reports_(reports) {
  registeredReports.store(&reports_, std::memory_order_release);
}

GKeyReportRegistration::~GKeyReportRegistration() {
  // Only our own: a later registration stays in place.
  GKeyReports* expected = &reports_;
  registeredReports.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

GKeyReports::GKeyReports(ActionRunner& runner, MacroBank& bank, HidChannel& hid, Prompt& prompt, EngineUi& ui,
                         FaultReport& faults)
    : runner_(runner), bank_(bank), hid_(hid), prompt_(prompt), ui_(ui), faults_(faults) {}

int GKeyReports::OnHidNotification(const void* record) noexcept {
  try {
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
  } catch (...) {
    // Thrown into the library, it would end the process.
    faults_.ReportFault(kCallbackName, CurrentExceptionText());
  }
  return 1;
}

void GKeyReports::DispatchGKeyPress(std::uint16_t code) {
  // The keyboard sends the bank A codes in either bank; the macro light picks the record.
  int g = 0;
  while (g < kGKeyCount && GKeyCodeTable[g] != code) ++g;
  if (g == kGKeyCount) return;
  const int slot = g + kGKeyCount * bank_.Bank();
  pressed_[slot] = true;
  try {
    runner_.StopPlayingMacro();
    runner_.RunRecord(kGKeySlotBase + slot, KeySource::GKey, made_[slot]);
  } catch (...) {
    ForgetSlot(slot);
    throw;
  }
}

void GKeyReports::ForgetSlot(int slot) noexcept {
  pressed_[slot] = false;
  try {
    runner_.Release(KeySource::GKey, made_[slot]);
  } catch (...) {
    // Forgotten all the same; the fault that brought us here is the one told.
  }
}

void GKeyReports::ReleaseAllGKeys() {
  // No snapshot lookup: each slot lets go of exactly what its press made.
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (!pressed_[slot]) continue;
    pressed_[slot] = false;
    runner_.Release(KeySource::GKey, made_[slot]);
  }
}

void GKeyReports::ToggleMacroLight() {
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

}  // namespace zentaric
