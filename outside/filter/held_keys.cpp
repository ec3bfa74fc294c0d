#include "outside/filter/held_keys.h"

namespace zentaric::filter {

FilterVerdict HeldKeys::Filter(const KeyTableIndex* table, const HookKeystroke& key) {
  FilterVerdict verdict = Decide(table, key);
  if (key.injected) return verdict;
  const KeyStroke stroke = StrokeFromHook(key);
  if (stroke.makeCode > 0xFF) return verdict;
  Held& held = held_[SlotOf(stroke)];

  if (held.fate == Fate::Up) {
    if (key.up) {
      verdict.swallow = false;
      verdict.inject.reset();
      return verdict;
    }
    held.fate = verdict.inject ? Fate::Replaced : verdict.swallow ? Fate::Swallowed : Fate::Passed;
    if (verdict.inject) held.replacement = *verdict.inject;
    return verdict;
  }

  // Down already: a repeat or the release, both as the press went.
  verdict.swallow = held.fate != Fate::Passed;
  verdict.inject.reset();
  if (held.fate == Fate::Replaced) {
    verdict.inject = held.replacement;
    if (key.up) verdict.inject->up = true;
  }
  if (key.up) held = Held{};
  return verdict;
}

}  // namespace zentaric::filter
