// An in-memory SettingsStore: values by (section, name); writes can be made
// to fail, and each write can be reported to a test's journal.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/utf16.h"
#include "ports/settings_store.h"

namespace zentaric::testing {

class MemorySettingsStore : public SettingsStore {
 public:
  std::map<std::pair<std::u16string, std::u16string>, std::u16string> values;
  bool failWrites = false;
  int writes = 0;
  // When set, every write adds "set NAME=VALUE" to it.
  std::vector<std::string>* journal = nullptr;

  std::optional<std::u16string> ReadString(std::u16string_view section, std::u16string_view name) override {
    auto it = values.find({std::u16string(section), std::u16string(name)});
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  bool WriteString(std::u16string_view section, std::u16string_view name, std::u16string_view value) override {
    ++writes;
    if (journal) journal->push_back("set " + Utf8FromUtf16(name) + "=" + Utf8FromUtf16(value));
    if (failWrites) return false;
    values[{std::u16string(section), std::u16string(name)}] = std::u16string(value);
    return true;
  }

  // The value in the profiles section, or nullopt.
  std::optional<std::u16string> Profiles(std::u16string_view name) const {
    auto it = values.find({std::u16string(kProfilesSection), std::u16string(name)});
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
};

}  // namespace zentaric::testing
