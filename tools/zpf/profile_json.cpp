#include "profile_json.h"

#include <cstdint>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "model/utf16.h"

namespace zentaric::zpf {

using nlohmann::json;

namespace {

std::string JsonString(std::u16string_view text) {
  // Our UTF-8 is always valid (lone surrogates become U+FFFD), so dump() cannot throw.
  return json(Utf8FromUtf16(text)).dump();
}

std::string Field(const char* name, std::uint64_t value) {
  return std::string("\"") + name + "\": " + std::to_string(value);
}

}  // namespace

// Written by hand rather than by dump(2): one record or action per line keeps
// the file short and makes a diff show exactly which assignment changed.
std::string DumpJson(const WorkingProfile& profile) {
  const ProfileBlock& block = *profile.block;
  std::string out = "{\n";
  out += "  \"header\": {" + Field("total_size", block.TotalSize()) + ", " +
         Field("record_count", LoadU16(&block.bytes[profile_header::kRecordCount])) + ", " +
         Field("macro_count", block.MacroCount()) + ", " + Field("text_bytes", block.TextBytes()) + ", " +
         Field("default_flag", block.DefaultFlag()) + ", " + Field("checksum", block.Checksum()) + "},\n";

  out += "  \"assignments\": [";
  bool first = true;
  for (int n = 0; n < kRecordCount; ++n) {
    const KeyAssignment r = block.Record(n);
    if (r == DefaultRecord(n)) continue;
    out += first ? "\n" : ",\n";
    first = false;
    out += "    {" + Field("index", n) + ", " + Field("type", r.type) + ", " + Field("aux", r.aux) + ", " +
           Field("value", r.value);
    // A record whose offset pointed outside the text area has no text; leaving
    // the key out keeps it that way through a build.
    if (HasAssignmentText(r.type) && profile.texts[n].length != 0) {
      out += ", \"text\": " + JsonString(profile.texts[n].text);
    }
    out += "}";
  }
  out += first ? "],\n" : "\n  ],\n";

  out += "  \"macros\": [";
  for (std::size_t i = 0; i < profile.macros.size(); ++i) {
    const MacroRecord& m = profile.macros[i];
    out += i == 0 ? "\n" : ",\n";
    out += "    {" + Field("id", m.Id()) + ", \"name\": " + JsonString(m.Name()) + ", " +
           Field("play_mode", m.PlayModeValue()) + ", \"actions\": [";
    const auto actions = m.Actions();
    for (std::size_t k = 0; k < actions.size(); ++k) {
      out += k == 0 ? "\n" : ",\n";
      out += "      {" + Field("delay", actions[k].delay) + ", " + Field("code", actions[k].code) + ", " +
             Field("transition", actions[k].transition) + "}";
    }
    out += actions.empty() ? "]}" : "\n    ]}";
  }
  out += profile.macros.empty() ? "]\n" : "\n  ]\n";
  out += "}\n";
  return out;
}

namespace {

// Walks the parsed document and stops at the first fault, remembering where
// it was so the message can point the user at it.
class JsonProfileReader {
 public:
  JsonProfileReader(WorkingProfile& profile, std::string& error) : profile_(profile), error_(error) {}

  bool Read(const json& doc) {
    if (!doc.is_object()) return Fail("(top level)", "expected an object with \"assignments\" and \"macros\"");
    if (!OnlyKeys(doc, "(top level)", {"header", "assignments", "macros"})) return false;
    // The header only reports what the file held; the writer derives it again.
    if (doc.contains("header") && !doc["header"].is_object()) return Fail("header", "expected an object");

    profile_.block = std::make_unique<ProfileBlock>();
    ProfileBlock::MakeDefault(*profile_.block, 0);
    profile_.macros.clear();
    profile_.texts.ClearAll();

    if (doc.contains("assignments") && !ReadAssignments(doc["assignments"])) return false;
    if (doc.contains("macros") && !ReadMacros(doc["macros"])) return false;
    return true;
  }

 private:
  bool Fail(const std::string& place, const std::string& message) {
    error_ = place + ": " + message;
    return false;
  }

  bool OnlyKeys(const json& object, const std::string& place, std::initializer_list<const char*> allowed) {
    for (const auto& [key, value] : object.items()) {
      bool known = false;
      for (const char* a : allowed) known = known || key == a;
      if (!known) return Fail(place, "unknown field \"" + key + "\"");
    }
    return true;
  }

  // An integer that must fit the field it goes into.
  std::optional<std::uint64_t> Number(const json& value, const std::string& place, std::uint64_t max) {
    const std::string range = "0.." + std::to_string(max);
    if (!value.is_number_integer()) {
      Fail(place, "expected an integer " + range + ", got " + value.dump());
      return std::nullopt;
    }
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() > max) {
      Fail(place, value.dump() + " is out of range " + range);
      return std::nullopt;
    }
    return value.get<std::uint64_t>();
  }

  std::optional<std::uint64_t> NumberField(const json& object, const char* key, const std::string& place,
                                           std::uint64_t max, std::optional<std::uint64_t> fallback) {
    if (!object.contains(key)) {
      if (!fallback) Fail(place + "." + key, "missing");
      return fallback;
    }
    return Number(object[key], place + "." + key, max);
  }

  std::optional<std::u16string> Text(const json& value, const std::string& place) {
    if (!value.is_string()) {
      Fail(place, "expected a string, got " + value.dump());
      return std::nullopt;
    }
    auto text = Utf16FromUtf8(value.get_ref<const std::string&>());
    if (!text) {
      Fail(place, "invalid UTF-8");
      return std::nullopt;
    }
    // The file keeps texts NUL-terminated; a NUL inside would silently cut it.
    if (text->find(u'\0') != std::u16string::npos) {
      Fail(place, "contains a NUL character");
      return std::nullopt;
    }
    return text;
  }

  bool ReadAssignments(const json& list) {
    if (!list.is_array()) return Fail("assignments", "expected an array");
    std::array<int, kRecordCount> setBy;
    setBy.fill(-1);
    std::uint64_t textBytes = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string place = "assignments[" + std::to_string(i) + "]";
      const json& item = list[i];
      if (!item.is_object()) return Fail(place, "expected an object");
      if (!OnlyKeys(item, place, {"index", "type", "aux", "value", "text"})) return false;

      const auto index = NumberField(item, "index", place, kRecordCount - 1, std::nullopt);
      if (!index) return false;
      const int n = static_cast<int>(*index);
      if (setBy[n] >= 0) {
        return Fail(place + ".index", "record " + std::to_string(n) + " is already set by assignments[" +
                                          std::to_string(setBy[n]) + "]");
      }
      setBy[n] = static_cast<int>(i);

      const auto type = NumberField(item, "type", place, 0xFFFF, std::nullopt);
      if (!type) return false;
      if (*type > kLastActionType) return Fail(place + ".type", "unknown action type " + std::to_string(*type));

      // Left out, aux and value keep what a new profile has there, so a
      // G-key record written by hand keeps its G-key code.
      const KeyAssignment d = DefaultRecord(n);
      const auto aux = NumberField(item, "aux", place, 0xFFFF, d.aux);
      if (!aux) return false;
      const auto value = NumberField(item, "value", place, 0xFFFFFFFF, d.value);
      if (!value) return false;

      KeyAssignment r;
      r.type = static_cast<std::uint16_t>(*type);
      r.aux = static_cast<std::uint16_t>(*aux);
      r.value = static_cast<std::uint32_t>(*value);
      profile_.block->SetRecord(n, r);

      if (item.contains("text")) {
        if (!HasAssignmentText(r.type)) {
          return Fail(place + ".text", "only records of type 3 (program) or 6 (text) have a text, this one is type " +
                                           std::to_string(r.type));
        }
        const auto text = Text(item["text"], place + ".text");
        if (!text) return false;
        textBytes += (text->size() + 1) * 2;
        // The size field of the file is 32 bits wide and also counts the block and the macros.
        if (textBytes > std::numeric_limits<std::uint32_t>::max() - kProfileBlockSize -
                            std::uint64_t{macro_limits::kMaxMacros} * MacroRecord::kSize) {
          return Fail(place + ".text", "the texts together are too large for a profile file");
        }
        profile_.texts.Set(n, *text);
      }
    }
    return true;
  }

  bool ReadMacros(const json& list) {
    if (!list.is_array()) return Fail("macros", "expected an array");
    if (list.size() > static_cast<std::size_t>(macro_limits::kMaxMacros)) {
      return Fail("macros", std::to_string(list.size()) + " macros, a profile holds at most " +
                                std::to_string(macro_limits::kMaxMacros));
    }
    profile_.macros.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string place = "macros[" + std::to_string(i) + "]";
      const json& item = list[i];
      if (!item.is_object()) return Fail(place, "expected an object");
      if (!OnlyKeys(item, place, {"id", "name", "play_mode", "actions"})) return false;

      // Zero-filled like a record the editor creates: nothing of an older
      // macro shows through behind the name or the action count.
      MacroRecord& m = profile_.macros.emplace_back();

      const auto id = NumberField(item, "id", place, 0xFFFF, std::nullopt);
      if (!id) return false;
      m.SetId(static_cast<std::uint16_t>(*id));

      if (item.contains("name")) {
        const auto name = Text(item["name"], place + ".name");
        if (!name) return false;
        if (name->size() > static_cast<std::size_t>(macro_limits::kMaxNameChars)) {
          return Fail(place + ".name", "name of " + std::to_string(name->size()) +
                                           " UTF-16 characters, the field holds at most " +
                                           std::to_string(macro_limits::kMaxNameChars));
        }
        m.SetName(*name);
      }

      const auto mode = NumberField(item, "play_mode", place, 0xFFFF, PlayMacroOnce);
      if (!mode) return false;
      m.SetPlayMode(static_cast<std::uint16_t>(*mode));

      if (item.contains("actions") && !ReadActions(item["actions"], place + ".actions", m)) return false;
    }
    return true;
  }

  bool ReadActions(const json& list, const std::string& place, MacroRecord& m) {
    if (!list.is_array()) return Fail(place, "expected an array");
    if (list.size() > static_cast<std::size_t>(macro_limits::kMaxActions)) {
      return Fail(place, std::to_string(list.size()) + " actions, a macro holds at most " +
                             std::to_string(macro_limits::kMaxActions));
    }
    for (std::size_t k = 0; k < list.size(); ++k) {
      const std::string at = place + "[" + std::to_string(k) + "]";
      const json& item = list[k];
      if (!item.is_object()) return Fail(at, "expected an object");
      if (!OnlyKeys(item, at, {"delay", "code", "transition"})) return false;
      const auto delay = NumberField(item, "delay", at, 0xFFFFFFFF, 0);
      if (!delay) return false;
      const auto code = NumberField(item, "code", at, 0xFFFF, std::nullopt);
      if (!code) return false;
      const auto transition = NumberField(item, "transition", at, 0xFFFF, kTransitionDown);
      if (!transition) return false;
      m.SetAction(static_cast<int>(k), MacroAction{static_cast<std::uint32_t>(*delay),
                                                   static_cast<std::uint16_t>(*code),
                                                   static_cast<std::uint16_t>(*transition)});
    }
    m.SetActionCount(static_cast<std::uint16_t>(list.size()));
    return true;
  }

  WorkingProfile& profile_;
  std::string& error_;
};

}  // namespace

bool ProfileFromJson(std::string_view text, WorkingProfile& profile, std::string& error) {
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::exception& e) {  // parse_error, or out_of_range for a number like 1e999
    // e.what() begins with the library's error id, which tells a user nothing,
    // and may end with the raw bytes last read, which can be the invalid UTF-8
    // itself; line and column already say where.
    std::string what = e.what();
    const auto close = what.find("] ");
    if (close != std::string::npos) what.erase(0, close + 2);
    const auto lastRead = what.find("; last read:");
    if (lastRead != std::string::npos) what.erase(lastRead);
    error = "JSON: " + what;
    return false;
  }
  return JsonProfileReader(profile, error).Read(doc);
}

}  // namespace zentaric::zpf
