/*
 * Builds the names looked up in skin files from numbers, key codes and arrow states, and finds a
 * face family's pictures by name.
 */
#include "skin/skin_keys.h"

namespace zentaric {

namespace {

std::u16string Decimal(int value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

std::u16string GKeySkinKey(int g) { return u"FUNC_G" + Decimal(g); }

std::u16string KeyButtonSkinKey(KeyCode code) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  const unsigned index = KeyIndexFromCode(code);
  std::u16string key = u"KEY_";
  // Twelve bits make the three digits: index 0x9D gives 0, 9, D. Bits above them are masked off.
  key.push_back(kHex[(index >> 8) & 0xF]);
  key.push_back(kHex[(index >> 4) & 0xF]);
  key.push_back(kHex[index & 0xF]);
  return key;
}

std::u16string ArrowFaceKey(ArrowSide side, bool flip, int state) {
  std::u16string key = flip ? u"UP_ARROW_" : u"DOWN_ARROW_";
  key += side == ArrowSide::Left ? u"LEFT" : u"RIGHT";
  return key + Decimal(state);
}

const FaceFamilyFiles* FindFaceFamily(std::u16string_view family) {
  // The match is exact, case included, and the result points into the static table, so it stays
  // valid.
  for (const FaceFamilyFiles& f : kFaceFamilies) {
    if (f.family == family) return &f;
  }
  return nullptr;
}

}  // namespace zentaric
