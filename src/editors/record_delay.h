// The Record Delay option: whether the recorder keeps the measured times (1)
// or puts 50 ms between recorded keys (0). Kept in the program's settings.
#pragma once

#include "ports/settings_store.h"

namespace zentaric {

inline constexpr std::u16string_view kRecordDelayName = u"RecordDelay";

// The stored value as a decimal number; 0 when absent or no number.
int LoadRecordDelay(SettingsStore& settings);
// Stores value when it is 0 or 1, otherwise 0; returns what it stored.
int SaveRecordDelay(SettingsStore& settings, int value);

}  // namespace zentaric
