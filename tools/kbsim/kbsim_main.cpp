// kbsim: the simulated keyboard (`kbsim serve`) and the commands that drive
// and inspect it from outside (`kbsim press G5`, `kbsim status`, ...). See
// `kbsim help` and outside/hid/kbsim_protocol.h.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kbsim_command.h"
#include "kbsim_protocol.h"
#include "kbsim_server.h"
#include "pipe_connection.h"

namespace zentaric::kbsim {
namespace {

constexpr DWORD kBusyWaitMs = 5000;
constexpr DWORD kWriteTimeoutMs = 5000;
// A log of many requests takes a while to come through a busy Wine.
constexpr DWORD kReplyTimeoutMs = 20000;

std::string Utf8(const wchar_t* text) {
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(n - 1));
  return out;
}

void Write(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

int RunClient(const std::vector<std::string>& args) {
  UniqueHandle pipe = OpenPipeClient(kControlPipeName, kBusyWaitMs);
  if (!pipe) {
    Write(stderr, "kbsim: no kbsim is serving (start one with `kbsim serve`)\n");
    return kExitFailed;
  }
  PipeConnection link(std::move(pipe));
  if (!link.Send(Command{args}, kWriteTimeoutMs)) {
    Write(stderr, "kbsim: the serving kbsim did not take the command\n");
    return kExitFailed;
  }
  FrameReader reader;
  std::optional<Message> message = link.ReadMessage(reader, nullptr, kReplyTimeoutMs);
  if (!message || !std::holds_alternative<Reply>(*message)) {
    Write(stderr, "kbsim: no answer from the serving kbsim\n");
    return kExitFailed;
  }
  const Reply& reply = std::get<Reply>(*message);
  Write(stdout, reply.out);
  Write(stderr, reply.err);
  return reply.exitCode;
}

}  // namespace
}  // namespace zentaric::kbsim

int wmain(int argc, wchar_t** argv) {
  using namespace zentaric::kbsim;
  // "\n" stays "\n": the tests read these lines with grep.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);

  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Utf8(argv[i]));
  const ParseResult parsed = ParseCliCommand(args);
  if (!parsed.Ok()) {
    Write(stderr, "kbsim: " + parsed.Error() + "\n" + UsageText());
    return kExitUsage;
  }
  switch (parsed.Command().verb) {
    case Verb::Help: Write(stdout, UsageText()); return kExitOk;
    case Verb::Serve: return RunServer();
    default: return RunClient(args);
  }
}
