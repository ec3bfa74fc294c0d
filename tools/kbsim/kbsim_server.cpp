/*
 * Serves two named pipes over one simulated keyboard. The main thread takes control clients one at
 * a time, reads a command, runs it on the keyboard model and sends back the reply, while an
 * acceptor thread gives each device client a session thread that greets it and answers its
 * requests. Commands reach the device clients through the DeviceLinks interface, which the server
 * implements itself. The model is shared under modelMutex_ and the session list under
 * sessionsMutex_. A quit command ends the control loop, which then signals the stop event and
 * joins the other threads.
 */
#include "kbsim_server.h"

#include <windows.h>
#include <dbt.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "kbsim_command.h"
#include "kbsim_protocol.h"
#include "pipe_connection.h"
#include "sim_keyboard.h"
#include "platform/win_handle.h"
#include "platform/win_text.h"

namespace zentaric::kbsim {

namespace {

constexpr DWORD kPipeBufferSize = 64 * 1024;
// Reports and state broadcasts go out with modelMutex_ held, so this timeout also limits how long
// one slow client can hold up the model.
constexpr DWORD kWriteTimeoutMs = 2000;
constexpr DWORD kCommandTimeoutMs = 5000;
constexpr DWORD kRetryPauseMs = 200;

// CreateNamedPipeW reports failure as INVALID_HANDLE_VALUE, not null, and callers test the result
// with `!`, so they rely on UniqueHandle treating that value as empty.
UniqueHandle CreatePipeInstance(std::u16string_view name, bool first) {
  DWORD openMode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED;
  // On Windows the first instance claims the name, so nobody else can serve
  // our pipes.
  if (first) openMode |= FILE_FLAG_FIRST_PIPE_INSTANCE;
  return UniqueHandle(::CreateNamedPipeW(Wide(name).c_str(), openMode,
                                         PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                         PIPE_UNLIMITED_INSTANCES, kPipeBufferSize, kPipeBufferSize, 0, nullptr));
}

enum class Accepted { Connected, Stopped, Failed };

// Starts an overlapped connect and waits for it or for the stop event, so the pipe must have been
// opened with FILE_FLAG_OVERLAPPED. ERROR_PIPE_CONNECTED counts as success: the client arrived
// before ConnectNamedPipe was called.
Accepted WaitForClient(HANDLE pipe, HANDLE stop) {
  UniqueHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event) return Accepted::Failed;
  // The system writes to this structure while the connect is pending. The stop path therefore
  // cancels and then waits for completion before the stack frame goes away.
  OVERLAPPED ov{};
  ov.hEvent = event.Get();
  if (::ConnectNamedPipe(pipe, &ov)) return Accepted::Connected;
  switch (::GetLastError()) {
    case ERROR_PIPE_CONNECTED: return Accepted::Connected;
    case ERROR_IO_PENDING: break;
    default: return Accepted::Failed;
  }
  const HANDLE waits[2] = {ov.hEvent, stop};
  const DWORD w = ::WaitForMultipleObjects(2, waits, FALSE, INFINITE);
  DWORD n = 0;
  if (w == WAIT_OBJECT_0) return ::GetOverlappedResult(pipe, &ov, &n, FALSE) ? Accepted::Connected : Accepted::Failed;
  ::CancelIoEx(pipe, &ov);
  ::GetOverlappedResult(pipe, &ov, &n, TRUE);
  return Accepted::Stopped;
}

class Server final : public DeviceLinks {
 public:
  int Run();

  // Called by the commands, with modelMutex_ held.
  std::size_t Connected() override;
  std::size_t SendReport(const Report& report) override;
  void BroadcastState(const DeviceState& state) override;

 private:
  struct Session {
    // Shared, so that a sender holding a copy from GreetedLinks keeps the connection alive even if
    // the session is reaped meanwhile.
    std::shared_ptr<PipeConnection> link;
    std::thread thread;
    // Set by the session thread as its last step, so a join after seeing it is short.
    std::atomic<bool> done{false};
    bool greeted = false;  // modelMutex_
  };

  void AcceptLoop(UniqueHandle instance);
  void SessionLoop(Session& session);
  Reply Execute(const Command& command, bool& quit);
  void ReapSessions(bool all);
  std::vector<std::shared_ptr<PipeConnection>> GreetedLinks();
  void SyncKeyboardMutex();  // modelMutex_ held
  std::uint64_t NowMs() const {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count());
  }

  // Manual-reset: once set it stays set, so the acceptor and every session see it, however late
  // they wait.
  UniqueHandle stop_{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();

  // Lock order: modelMutex_, then sessionsMutex_.
  std::mutex modelMutex_;
  SimKeyboard keyboard_;
  UniqueHandle keyboardMutex_;
  std::mutex sessionsMutex_;
  std::list<std::unique_ptr<Session>> sessions_;
};

// The named mutex is never acquired here; its mere existence mirrors keyboardPresent. Comparing
// before and after means calls that change nothing post no message, so this can run after every
// command.
void Server::SyncKeyboardMutex() {
  const bool wasPresent = static_cast<bool>(keyboardMutex_);
  if (keyboard_.State().keyboardPresent && !keyboardMutex_) {
    keyboardMutex_.Reset(::CreateMutexW(nullptr, FALSE, Wide(kKeyboardMutexName).c_str()));
  } else if (!keyboard_.State().keyboardPresent) {
    keyboardMutex_.Reset();
  }
  // What Windows tells every top-level window when a device comes or goes.
  // Posted: a window that is busy must not hold up the simulated keyboard.
  if (wasPresent != static_cast<bool>(keyboardMutex_)) {
    ::PostMessageW(HWND_BROADCAST, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
  }
}

// The caller must hold modelMutex_, which guards greeted. Links are copied out so that the slow
// sends happen after sessionsMutex_ is released.
std::vector<std::shared_ptr<PipeConnection>> Server::GreetedLinks() {
  std::vector<std::shared_ptr<PipeConnection>> links;
  std::lock_guard lock(sessionsMutex_);
  for (const auto& s : sessions_) {
    if (s->greeted && !s->done) links.push_back(s->link);
  }
  return links;
}

std::size_t Server::Connected() { return GreetedLinks().size(); }

// Counts only the links that took the report: with three greeted sessions and one failed send, the
// result is 2 while Connected() may still say 3.
std::size_t Server::SendReport(const Report& report) {
  std::size_t sent = 0;
  for (const auto& link : GreetedLinks()) {
    if (link->Send(report, kWriteTimeoutMs)) ++sent;
  }
  return sent;
}

void Server::BroadcastState(const DeviceState& state) {
  for (const auto& link : GreetedLinks()) link->Send(state, kWriteTimeoutMs);
}

void Server::SessionLoop(Session& session) {
  FrameReader reader;
  for (;;) {
    std::optional<Message> message = session.link->ReadMessage(reader, stop_.Get(), INFINITE);
    if (!message) break;
    if (const auto* hello = std::get_if<Hello>(&*message)) {
      // A client with another protocol version is cut off without a reply.
      if (hello->version != kProtocolVersion) break;
      // Under the model lock, so no presence change can slip in between this
      // first state and the broadcasts that follow it.
      std::lock_guard lock(modelMutex_);
      session.greeted = true;
      if (!session.link->Send(keyboard_.State(), kWriteTimeoutMs)) break;
    } else if (const auto* request = std::get_if<Request>(&*message)) {
      Ack ack;
      std::string logged;
      {
        // The lock covers the model change and the copy of its log line, since another session
        // could append to the log right after. Printing and sending the ack wait until it is
        // released.
        std::lock_guard lock(modelMutex_);
        // A request before a valid Hello ends the session.
        if (!session.greeted) break;
        ack = keyboard_.Handle(*request, NowMs());
        if (!keyboard_.Log().empty()) logged = "request " + LogLine(keyboard_.Log().back()) + "\n";
      }
      // Echoed as it comes, so a watcher of the output sees when each
      // request arrived without asking for the log.
      std::fputs(logged.c_str(), stdout);
      std::fflush(stdout);
      if (!session.link->Send(ack, kWriteTimeoutMs)) break;
    } else {
      break;  // a HID service never sends anything else
    }
  }
  // Cut the pipe now, so the service notices at once and starts looking for
  // a keyboard again.
  ::DisconnectNamedPipe(session.link->Handle());
  session.done = true;
}

// Finished sessions are moved out under the lock but joined outside it, so GreetedLinks is not
// blocked by a join. With `all`, stop_ must already be set, or the join could wait forever on an
// idle client.
void Server::ReapSessions(bool all) {
  std::list<std::unique_ptr<Session>> finished;
  {
    std::lock_guard lock(sessionsMutex_);
    for (auto it = sessions_.begin(); it != sessions_.end();) {
      if (all || (*it)->done) {
        finished.push_back(std::move(*it));
        it = sessions_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& s : finished) {
    if (s->thread.joinable()) s->thread.join();
  }
}

void Server::AcceptLoop(UniqueHandle instance) {
  for (;;) {
    // Empty after the previous instance was moved into a session or dropped on failure, so each
    // round listens on a fresh one.
    if (!instance) instance = CreatePipeInstance(kDevicePipeName, false);
    if (!instance) {
      // Doubles as the pause between retries, cut short when the server stops.
      if (::WaitForSingleObject(stop_.Get(), kRetryPauseMs) == WAIT_OBJECT_0) return;
      continue;
    }
    const Accepted accepted = WaitForClient(instance.Get(), stop_.Get());
    if (accepted == Accepted::Stopped) return;
    if (accepted == Accepted::Failed) {
      instance.Reset();
      continue;
    }
    auto session = std::make_unique<Session>();
    session->link = std::make_shared<PipeConnection>(std::move(instance));
    // The Session stays at this heap address while its unique_ptr moves between lists, so the
    // thread may keep the raw pointer. Only this thread reaps while the acceptor runs, so the
    // entry cannot vanish before its thread is assigned below.
    Session* s = session.get();
    {
      std::lock_guard lock(sessionsMutex_);
      sessions_.push_back(std::move(session));
    }
    s->thread = std::thread([this, s] { SessionLoop(*s); });
    ReapSessions(false);
  }
}

Reply Server::Execute(const Command& command, bool& quit) {
  const ParseResult parsed = ParseCliCommand(command.args);
  if (!parsed.Ok()) return Reply{static_cast<std::uint8_t>(kExitUsage), {}, "kbsim: " + parsed.Error() + "\n"};
  std::lock_guard lock(modelMutex_);
  // Runs with modelMutex_ held and may call back into this object, so the DeviceLinks overrides
  // must not lock that mutex themselves.
  Outcome outcome = ExecuteCommand(parsed.Command(), keyboard_, *this);
  SyncKeyboardMutex();
  quit = outcome.quit;
  return std::move(outcome.reply);
}

int Server::Run() {
  if (!stop_) {
    std::fputs("kbsim: cannot create an event\n", stderr);
    return kExitFailed;
  }
  // One serving kbsim at a time. The first-instance flag on the pipes says
  // the same on Windows, but Wine does not enforce it.
  UniqueHandle serving(::CreateMutexW(nullptr, FALSE, Wide(kServingMutexName).c_str()));
  // CreateMutexW also succeeds when the mutex exists already, returning a handle to it; only the
  // last error tells the cases apart.
  if (!serving || ::GetLastError() == ERROR_ALREADY_EXISTS) {
    std::fputs("kbsim: another kbsim is already serving\n", stderr);
    return kExitFailed;
  }
  UniqueHandle control = CreatePipeInstance(kControlPipeName, true);
  if (!control) {
    std::fprintf(stderr, "kbsim: cannot create the control pipe (error %lu)\n",
                 static_cast<unsigned long>(::GetLastError()));
    return kExitFailed;
  }
  UniqueHandle device = CreatePipeInstance(kDevicePipeName, true);
  if (!device) {
    std::fprintf(stderr, "kbsim: cannot create the device pipe (error %lu)\n",
                 static_cast<unsigned long>(::GetLastError()));
    return kExitFailed;
  }
  {
    std::lock_guard lock(modelMutex_);
    SyncKeyboardMutex();
  }
  std::thread acceptor([this, d = std::move(device)]() mutable { AcceptLoop(std::move(d)); });
  // Printed after both pipes exist, so whoever waits for this line can connect at once.
  std::fputs("kbsim: serving\n", stdout);
  std::fflush(stdout);

  // One control instance is reused for every client: connect, one command, disconnect.
  PipeConnection link(std::move(control));
  bool quit = false;
  while (!quit) {
    const Accepted accepted = WaitForClient(link.Handle(), stop_.Get());
    if (accepted == Accepted::Stopped) break;
    if (accepted == Accepted::Connected) {
      FrameReader reader;
      std::optional<Message> message = link.ReadMessage(reader, nullptr, kCommandTimeoutMs);
      if (message && std::holds_alternative<Command>(*message)) {
        const Reply reply = Execute(std::get<Command>(*message), quit);
        if (link.Send(reply, kWriteTimeoutMs)) {
          // The client closes its end once it has read the reply; cutting the
          // pipe before that could lose it.
          std::array<std::uint8_t, 64> rest;
          while (link.Read(rest, nullptr, kCommandTimeoutMs).status == PipeConnection::ReadStatus::Data) {
          }
        }
      }
    }
    ::DisconnectNamedPipe(link.Handle());
    if (accepted == Accepted::Failed) ::Sleep(10);  // a client that left at once; not worth a busy loop
  }

  ::SetEvent(stop_.Get());
  // The acceptor goes first, so no new session can appear while the remaining ones are joined.
  acceptor.join();
  ReapSessions(true);
  std::lock_guard lock(modelMutex_);
  keyboardMutex_.Reset();
  std::fputs("kbsim: stopped\n", stdout);
  std::fflush(stdout);
  return kExitOk;
}

}  // namespace

int RunServer() {
  Server server;
  return server.Run();
}

}  // namespace zentaric::kbsim
