#include "pipe_connection.h"

#include <array>
#include <chrono>
#include <string>

namespace zentaric::kbsim {

namespace {

UniqueHandle ManualResetEvent() { return UniqueHandle(::CreateEventW(nullptr, TRUE, FALSE, nullptr)); }

// Waits for an overlapped operation, or the stop event, or the time-out; on
// the last two the operation is cancelled and waited for, so the buffer is
// ours again when this returns. An operation that completed anyway reports
// its bytes.
PipeConnection::ReadResult Finish(HANDLE pipe, OVERLAPPED& ov, HANDLE stop, DWORD timeoutMs) {
  using Status = PipeConnection::ReadStatus;
  const HANDLE waits[2] = {ov.hEvent, stop};
  const DWORD count = stop ? 2 : 1;
  const DWORD w = ::WaitForMultipleObjects(count, waits, FALSE, timeoutMs);
  DWORD n = 0;
  if (w == WAIT_OBJECT_0) {
    if (::GetOverlappedResult(pipe, &ov, &n, FALSE)) return {Status::Data, n};
    return {Status::Broken, 0};
  }
  ::CancelIoEx(pipe, &ov);
  if (::GetOverlappedResult(pipe, &ov, &n, TRUE) && n > 0) return {Status::Data, n};
  if (w == WAIT_OBJECT_0 + 1) return {Status::Stopped, 0};
  if (w == WAIT_TIMEOUT) return {Status::TimedOut, 0};
  return {Status::Broken, 0};
}

}  // namespace

PipeConnection::PipeConnection(UniqueHandle pipe)
    : pipe_(std::move(pipe)), readEvent_(ManualResetEvent()), writeEvent_(ManualResetEvent()) {}

PipeConnection::ReadResult PipeConnection::Read(std::span<std::uint8_t> buffer, HANDLE stop, DWORD timeoutMs) {
  if (!Usable()) return {};
  OVERLAPPED ov{};
  ov.hEvent = readEvent_.Get();
  ::ResetEvent(ov.hEvent);
  DWORD n = 0;
  if (::ReadFile(pipe_.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &n, &ov)) {
    // Completed at once; the event is set as well, and reset before the next read.
    return {ReadStatus::Data, n};
  }
  if (::GetLastError() != ERROR_IO_PENDING) return {ReadStatus::Broken, 0};
  return Finish(pipe_.Get(), ov, stop, timeoutMs);
}

std::optional<Message> PipeConnection::ReadMessage(FrameReader& reader, HANDLE stop, DWORD timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::array<std::uint8_t, 4096> buffer;
  for (;;) {
    if (auto message = reader.Next()) return message;
    if (reader.Failed()) return std::nullopt;
    DWORD wait = INFINITE;
    if (timeoutMs != INFINITE) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return std::nullopt;
      wait = static_cast<DWORD>(left);
    }
    const ReadResult r = Read(buffer, stop, wait);
    if (r.status != ReadStatus::Data) return std::nullopt;
    reader.Feed(std::span<const std::uint8_t>(buffer.data(), r.bytes));
  }
}

bool PipeConnection::Write(std::span<const std::uint8_t> bytes, DWORD timeoutMs) {
  if (!Usable() || bytes.empty()) return false;
  std::lock_guard lock(writeMutex_);
  while (!bytes.empty()) {
    OVERLAPPED ov{};
    ov.hEvent = writeEvent_.Get();
    ::ResetEvent(ov.hEvent);
    DWORD n = 0;
    if (!::WriteFile(pipe_.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &n, &ov)) {
      if (::GetLastError() != ERROR_IO_PENDING) return false;
      const ReadResult r = Finish(pipe_.Get(), ov, nullptr, timeoutMs);
      if (r.status != ReadStatus::Data) return false;
      n = static_cast<DWORD>(r.bytes);
    }
    if (n == 0) return false;
    bytes = bytes.subspan(n);
  }
  return true;
}

bool PipeConnection::Send(const Message& message, DWORD timeoutMs) {
  const std::vector<std::uint8_t> frame = EncodeFrame(message);
  return !frame.empty() && Write(frame, timeoutMs);
}

UniqueHandle OpenPipeClient(std::u16string_view name, DWORD busyWaitMs) {
  const std::wstring path = Wide(name);
  // Two tries: between a connection and the server's next instance there is
  // a moment when every instance is taken.
  for (int attempt = 0; attempt < 2; ++attempt) {
    UniqueHandle pipe(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OVERLAPPED, nullptr));
    if (pipe) return pipe;
    if (::GetLastError() != ERROR_PIPE_BUSY) return {};
    if (!::WaitNamedPipeW(path.c_str(), busyWaitMs)) return {};
  }
  return {};
}

}  // namespace zentaric::kbsim
