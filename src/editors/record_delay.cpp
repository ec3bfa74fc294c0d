/*
 * Loads a stored number as it stands and narrows it when saving: 7 loads as 7 but is saved and
 * returned as 0.
 */
#include "editors/record_delay.h"

#include "profiles/decimal_setting.h"

namespace zentaric {

int LoadRecordDelay(SettingsStore& settings) { return ReadIntSetting(settings, kProfilesSection, kRecordDelayName, 0); }

int SaveRecordDelay(SettingsStore& settings, int value) {
  const int stored = value == 0 || value == 1 ? value : 0;
  WriteIntSetting(settings, kProfilesSection, kRecordDelayName, stored);
  return stored;
}

}  // namespace zentaric
