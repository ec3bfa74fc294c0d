#include "editors/key_editor.h"

#include "editors/editor_key_index.h"
#include "editors/keystroke_code.h"
#include "model/key_names.h"
#include "model/key_tables.h"

namespace zentaric {

namespace {

bool IsGKeySlot(int keyIndex) {
  return keyIndex >= kGKeySlotBase && keyIndex < kGKeySlotBase + kGKeyCount * kGKeyBankCount;
}

// The types the editor offers a view for; any other came from a profile file
// and is kept as it is unless the user picks something else.
bool IsOfferedMode(std::uint16_t mode) {
  return mode == ActionDefault || mode == ActionKey || mode == ActionMacro || mode == ActionMultimedia ||
         mode == ActionFunction;
}

// Compared unsigned, so a huge stored value is rejected instead of turning into a negative
// position. With a count of 10, 9 is the last entry and 10 gives no selection.
std::optional<int> EntryAt(std::uint32_t value, int count) {
  if (value >= static_cast<std::uint32_t>(count)) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

EditorView ViewForMode(std::uint16_t mode) {
  switch (mode) {
    case ActionMacro: return EditorView::Macro;
    case ActionMultimedia: return EditorView::Multimedia;
    case ActionFunction: return EditorView::Function;
    default: return EditorView::SingleKey;
  }
}

KeyEditor::KeyEditor(ProfileState& state, SettingsStore& settings, Prompt& prompt)
    : state_(state), panel_(state, settings, prompt) {}

EditorChange KeyEditor::Open(std::uint16_t buttonId, int keyIndex) {
  ++openCount_;
  buttonId_ = buttonId;
  keyIndex_ = keyIndex;
  macroOnly_ = buttonId == kMacroOnlyButtonId;
  media_ = 0;
  function_ = 0;
  // The panel copies the profile's macros here, before ShowMode looks the stored id up among them.
  MacroPanelUpdate setUp = panel_.SetUp();
  changed_ = false;

  KeyAssignment opened;
  {
    // Held only while the record is copied. Without a block, opened stays a default record.
    const WorkingGuard held = state_.LockWorking();
    if (held.Working().block) opened = held.Working().block->Record(keyIndex);
  }
  openedType_ = opened.type;
  openedValue_ = opened.value;
  openedAux_ = opened.aux;
  // The macro-only button shows the macro view whatever is stored; openedType_ keeps the real
  // type, so ShowMode can tell whether the aux is a cycle count.
  mode_ = macroOnly_ ? std::uint16_t{ActionMacro} : opened.type;

  keyText_.clear();
  captured_ = 0;
  EditorChange change = ShowMode(true);
  // The view's update is appended to the set-up's, so the dialog receives both as one, in the
  // order they happened.
  if (change.panel) setUp.Append(std::move(*change.panel));
  change.panel = std::move(setUp);
  change.viewChanged = true;
  change.changed = false;
  changed_ = false;
  panel_.ClearChanged();
  return change;
}

bool KeyEditor::Close() {
  // Asked before TearDown, which stops the recorder too and would leave nothing to report.
  const bool stopped = panel_.StopRecording();
  panel_.TearDown();
  changed_ = false;
  if (openCount_ > 0) --openCount_;
  return stopped;
}

EditorChange KeyEditor::SingleKeyButton() {
  // The other modes show the single-key view already. Types the editor does not offer keep their
  // number here, so Apply still leaves their record alone.
  if (mode_ != ActionMacro && mode_ != ActionMultimedia && mode_ != ActionFunction) return {};
  mode_ = ActionKey;
  EditorChange change = ShowMode(false);
  changed_ = change.changed = true;
  return change;
}

EditorChange KeyEditor::ChooseMode(std::uint16_t mode) {
  if (mode_ == mode) return {};
  mode_ = mode;
  EditorChange change = ShowMode(false);
  changed_ = change.changed = true;
  return change;
}

EditorChange KeyEditor::ClearButton() {
  // The macro-only form is about macros; its Clear is not offered.
  if (macroOnly_) return {};
  // Back to the key's own function, whatever it did (also a disabled,
  // program, stop-macro or text key from a profile file), and nothing
  // captured any more: a later Single key with an empty input stores the
  // default too. A change Apply has to write, even when nothing seems to
  // differ.
  mode_ = ActionDefault;
  captured_ = 0;
  keyText_.clear();
  EditorChange change = ShowMode(false);
  changed_ = change.changed = true;
  return change;
}

CaptureOutcome KeyEditor::CaptureKey(int hookCode, std::uint32_t vk, std::uint32_t keystrokeData) {
  CaptureOutcome outcome;
  if (hookCode != kHookAction || View() != EditorView::SingleKey) return outcome;
  const KeyCode code = KeyCodeFromKeystroke(vk, keystrokeData);
  if (code == 0) return outcome;
  // Set before the repeat and release test, so those keystrokes are swallowed as well although
  // only the first press captures.
  outcome.swallow = true;
  if (IsKeystrokeRepeat(keystrokeData) || IsKeystrokeRelease(keystrokeData)) return outcome;
  captured_ = code;
  keyText_ = KeyName(code);
  mode_ = ActionKey;
  changed_ = true;
  outcome.keyTextChanged = true;
  return outcome;
}

EditorChange KeyEditor::ShowMode(bool opening) {
  EditorChange change;
  change.viewChanged = true;
  switch (View()) {
    case EditorView::Macro: {
      // A G-key's aux is its own code until it plays a macro; only a macro
      // assignment's aux is a cycle count.
      const int cycles = openedType_ == ActionMacro ? openedAux_ : 1;
      change.panel = panel_.EnterMacroView(opening, openedValue_, cycles);
      break;
    }
    case EditorView::Multimedia:
      change.recordingStopped = panel_.StopRecording();
      if (opening) media_ = EntryAt(openedValue_, kMultimediaCount);
      break;
    case EditorView::Function:
      change.recordingStopped = panel_.StopRecording();
      if (opening) function_ = EntryAt(openedValue_, kFunctionCount);
      break;
    case EditorView::SingleKey:
      change.recordingStopped = panel_.StopRecording();
      if (opening) {
        // Only a key that sends another key holds a key code: a program's
        // or a text's value is where its text lies.
        captured_ = openedType_ == ActionKey ? static_cast<KeyCode>(openedValue_) : KeyCode{0};
        if (mode_ == ActionKey && captured_ != 0) keyText_ = KeyName(captured_);
      }
      break;
  }
  return change;
}

ApplyOutcome KeyEditor::Apply() {
  ApplyOutcome outcome;
  outcome.recordingStopped = panel_.StopRecording();
  // Runs before the lock below is taken, as the commit works on state_ itself.
  const MacroPanelCommit macros = panel_.Commit();
  outcome.macrosCommitted = macros.committed;
  {
    const WorkingGuard held = state_.LockWorking();
    WorkingProfile& working = held.Working();
    if (working.block) {
      if (IsOfferedMode(mode_)) {
        outcome.written = BuildAssignment(macros);
        // A program or text assignment's text must not outlive it.
        if (working.texts[keyIndex_].length != 0) working.texts.Clear(keyIndex_);
        working.block->SetRecord(keyIndex_, outcome.written);
      } else {
        // The user chose nothing the editor offers: the assignment stays,
        // text and all.
        outcome.written = working.block->Record(keyIndex_);
      }
    }
  }
  changed_ = false;
  panel_.ClearChanged();
  return outcome;
}

KeyAssignment KeyEditor::BuildAssignment(const MacroPanelCommit& macros) const {
  KeyAssignment a;
  a.type = mode_;
  // A G-key's record carries the G-key's own code in aux for every type but a macro, which
  // overwrites it with the cycle count. The slot at kGKeySlotBase + 2 takes GKeyCodeTable[2];
  // ordinary keys get 0.
  a.aux = IsGKeySlot(keyIndex_) ? GKeyCodeTable[keyIndex_ - kGKeySlotBase] : std::uint16_t{0};
  a.value = 0;
  switch (mode_) {
    case ActionKey:
      a.value = captured_;
      // Sending itself is what the key does anyway.
      if (captured_ == 0 || KeyIndexFromCode(captured_) == keyIndex_) a.type = ActionDefault;
      break;
    case ActionMacro:
      // With no macros left there is no id to play, so the key returns to its default and keeps
      // the aux set above.
      if (!macros.hasMacros) {
        a.type = ActionDefault;
      } else {
        a.value = macros.macroId;
        a.aux = macros.cycles;
      }
      break;
    case ActionMultimedia: a.value = static_cast<std::uint32_t>(media_.value_or(0)); break;
    case ActionFunction: a.value = static_cast<std::uint32_t>(function_.value_or(0)); break;
    default: break;
  }
  return a;
}

}  // namespace zentaric
