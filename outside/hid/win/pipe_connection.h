// One end of an overlapped byte-mode named pipe, for the HID service, the
// serving kbsim and kbsim's command line alike. Reads wait on a stop event as
// well, so a thread blocked in a read can be told to end; writes from several
// threads go out whole, one after the other.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>

#include "kbsim_protocol.h"
#include "platform/win_handle.h"
#include "platform/win_text.h"

namespace zentaric::kbsim {

class PipeConnection {
 public:
  // Takes a pipe handle opened or created with FILE_FLAG_OVERLAPPED.
  explicit PipeConnection(UniqueHandle pipe);
  PipeConnection(const PipeConnection&) = delete;
  PipeConnection& operator=(const PipeConnection&) = delete;

  enum class ReadStatus { Data, Stopped, TimedOut, Broken };
  struct ReadResult {
    ReadStatus status = ReadStatus::Broken;
    std::size_t bytes = 0;
  };

  // One thread reads at a time. `stop` may be null.
  ReadResult Read(std::span<std::uint8_t> buffer, HANDLE stop, DWORD timeoutMs = INFINITE);
  // Reads until one whole message has arrived (or the stop, the time-out,
  // the end of the pipe or a malformed frame), keeping any bytes after it in
  // `reader`.
  std::optional<Message> ReadMessage(FrameReader& reader, HANDLE stop, DWORD timeoutMs);

  // False when the pipe is broken or the other end takes longer than
  // `timeoutMs` to make room; the write is then cancelled.
  bool Write(std::span<const std::uint8_t> bytes, DWORD timeoutMs);
  bool Send(const Message& message, DWORD timeoutMs);

  HANDLE Handle() const { return pipe_.Get(); }
  bool Usable() const { return pipe_ && readEvent_ && writeEvent_; }

 private:
  UniqueHandle pipe_;
  UniqueHandle readEvent_;
  UniqueHandle writeEvent_;
  std::mutex writeMutex_;
};

// Opens the client end of `name` (overlapped). When every instance is busy it
// waits up to `busyWaitMs` for one; null when there is no such pipe.
UniqueHandle OpenPipeClient(std::u16string_view name, DWORD busyWaitMs);

}  // namespace zentaric::kbsim
