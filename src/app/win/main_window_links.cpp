// The main window's part in profiles that follow the program in front: the
// foreground watch feeds the automatic switching, which waits while the
// user is busy in the program and catches up when that is over.
#include "app/win/main_window.h"

#include <utility>

#include "app/win/main_window_messages.h"

namespace zentaric {

void CLumbra_QR7Dlg::StartFollowingForeground() {
  ProfileUi& ui = *this;
  // A box or dialog of ours that is modal over this window disables it.
  automatic_.emplace(*store_, ui,
                     [this] { return ::IsWindowEnabled(hwnd_) == FALSE || (model_ && model_->SessionSuspended()); });
  automatic_->SetLinks(store_->ProgramLinks());
  // The hook's call can come inside any wait of this thread for a message,
  // one in the middle of other work included: the change is acted on from
  // the window's own queue, the latest one of several at once.
  foregroundWatch_ = std::make_unique<ForegroundWatch>([this](const ForegroundChange& c) {
    const bool posted = pendingForeground_.has_value();
    pendingForeground_ = c;
    if (!posted) ::PostMessageW(hwnd_, kForegroundMessage, 0, 0);
  });
  // What is in front already (the program restarted under a game) counts too.
  OnForegroundChange(ForegroundWatch::Describe(::GetForegroundWindow()));
}

void CLumbra_QR7Dlg::OnForegroundChange(const ForegroundChange& change) {
  if (!automatic_ || !model_ || model_->Exiting()) return;
  automatic_->OnForegroundChange(change);
  CheckProfileButton(store_->LoadedProfile());
}

void CLumbra_QR7Dlg::OnForegroundMessage() {
  std::optional<ForegroundChange> change = std::exchange(pendingForeground_, std::nullopt);
  if (change) OnForegroundChange(*change);
}

void CLumbra_QR7Dlg::PostCatchUp() {
  if (automatic_ && automatic_->Waiting()) ::PostMessageW(hwnd_, kCatchUpMessage, 0, 0);
}

void CLumbra_QR7Dlg::CatchUpWithForeground() {
  if (!automatic_ || !model_ || model_->Exiting()) return;
  automatic_->CatchUp();
  CheckProfileButton(store_->LoadedProfile());
}

void CLumbra_QR7Dlg::StopFollowingForeground() { foregroundWatch_.reset(); }

}  // namespace zentaric
