// What the main window decides, apart from how it looks: whether anything is
// unapplied, Apply with its macro question, the default restore, the profile
// buttons, the session lock and the time change, and the order of the way
// out. The Win32 window (app/win/main_window*) wires its buttons and
// messages to it and shows what it is told; the decisions reach the rest of
// the program only through the parts they are handed.
#pragma once

#include <cstdint>

#include "app/main_window_ports.h"
#include "app/session_suspension.h"
#include "model/macro_bank.h"
#include "ports/key_table_publisher.h"
#include "ports/macro_playback.h"
#include "ports/prompt.h"
#include "ports/shutdown_state.h"
#include "profiles/profile_state.h"
#include "profiles/profile_store.h"

namespace zentaric {

inline constexpr std::u16string_view kStopMacroQuestion = u"the macro is playing on, really need to stop?? ";
inline constexpr std::u16string_view kRestoreDefaultsQuestion = u"Do you want to restore the default settings?";

// Everything outlives the model.
struct MainWindowParts {
  ProfileState& profiles;
  ProfileStore& store;
  MacroPlayback& playback;
  const MacroBank& bank;
  Prompt& prompt;
  KeyTablePublisher& publisher;
  KeyboardSide& keyboard;
  ShutdownSteps& steps;
  // Begun by Exit; from then on nothing here saves, publishes or sends.
  ShutdownState& shutdown;
  MainWindowView& view;
};

class MainWindowModel {
 public:
  explicit MainWindowModel(MainWindowParts parts) : parts_(parts) {}

  bool HasUnappliedChanges() const { return unapplied_; }
  void SetUnappliedChanges(bool unapplied);

  // Saves the working profile to the active profile's file (when it has
  // one) and publishes it. A playing macro is stopped first, if the user
  // says so; otherwise nothing happens and false is returned. Nothing
  // happens either once Exit has begun, also when it began while the
  // question was open.
  bool Apply();
  // After a Yes: every key and the live bank's G-keys back to their own
  // function, in the working profile only, until Apply.
  void RestoreDefaults();
  // Profile buttons 0..2: a switch, unless that profile is active already
  // as the user's choice, or the switch is refused.
  void SelectProfileButton(int profile);
  // A session change notification's code.
  void OnSessionChange(std::uint32_t code);
  // The system's clock was changed: the keyboard's mode again, and Apply;
  // while the session is locked (or its console gone) the Apply waits for
  // the user's return, since it would put the key table back under the
  // lock screen.
  void OnTimeChange();

  // The way out, in its order. Returns false when it had begun already.
  bool Exit();
  bool Exiting() const { return parts_.shutdown.Begun(); }
  // The session is locked or its console taken away: the key table is
  // cleared, and nothing may send one (a profile switch would).
  bool SessionSuspended() const { return session_.Suspended(); }

 private:
  MainWindowParts parts_;
  bool unapplied_ = false;
  SessionSuspension session_;
  // A time change came while the session was away: Apply at the return.
  bool applyOnReturn_ = false;
};

}  // namespace zentaric
