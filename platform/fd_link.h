// A link to the caller over file descriptors: the machinery the serial
// line, the standard input/output and the telnet socket share.
//
// Both descriptors are made non-blocking. Send() writes the whole text,
// waiting in poll() for the peer to drain, but never longer than the stall
// limit without progress and never once the give-up test says so: a caller
// who stops reading cannot hold the door past its time. Received bytes are
// read whenever the link is asked about them and returned one per
// ReadByte(). The carrier is lost on end of file, a hang-up (POLLHUP, EIO,
// EPIPE, a reset), a stop signal (SIGHUP, SIGTERM, SIGINT, SIGQUIT: see
// platform/stop_signal.h), a stalled send or, on a serial device, the
// modem status a subclass reports.
//
// Gather() keeps text, in order, to be written in one piece by Flush(),
// Send() or Close(), or by the Gather() that brings it to kMaxGathered
// bytes: each write to a socket is a packet of its own, and through a
// host's relay a segment with its own overhead, so what the program sends
// between two waits is to leave as one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "platform/link.h"

namespace platform {

class FdLink : public Link {
 public:
  // `owns` says whether Close() closes the descriptors; either way it gives
  // them back their original file status flags.
  FdLink(int in_fd, int out_fd, bool owns);
  ~FdLink() override;
  FdLink(const FdLink&) = delete;
  FdLink& operator=(const FdLink&) = delete;

  void Send(std::string_view text) override;
  void Gather(std::string_view text) override;
  // Writes what was gathered, bounded like Send().
  bool Flush() override;
  bool DataWaiting() override;
  int ReadByte() override;
  void Purge() override;
  bool CarrierLost() override;
  void Close() override;
  // -1 once the carrier is gone, so that waits do not spin on a hung-up fd.
  int Fd() const override;
  // True while text is gathered; then asks the kernel: the output queue of
  // a terminal or serial line, the send queue of a socket (bytes the peer
  // has not read, or for TCP has not acknowledged), the bytes waiting in a
  // pipe. False once the carrier is gone.
  bool OutputPending() override;

  // The descriptors the caller's bytes come in on and go out on, as given.
  int InFd() const { return in_fd_; }
  int OutFd() const { return out_fd_; }

  // Seconds a send may wait without the peer taking a byte (default 60).
  void SetStallLimit(double seconds) { stall_limit_ = seconds; }
  // Asked while a send waits; true gives up and drops the carrier (the
  // door sets it to "the session's time is over").
  void SetGiveUp(std::function<bool()> give_up) { give_up_ = std::move(give_up); }

  // Most bytes kept unread; beyond it reading pauses and the kernel's
  // buffers (and the peer's flow control) hold the rest.
  static constexpr size_t kMaxBuffered = 64 * 1024;
  // Most bytes gathered before they are written: a socket's send buffer as
  // a connection starts, and twice the largest screen the game draws in
  // one go (the redraw of the panel and a full board, about 8 KB).
  static constexpr size_t kMaxGathered = 16 * 1024;

 protected:
  // Bytes as they arrive from the peer. The default keeps every byte; the
  // telnet link filters its commands out here.
  virtual void Received(std::string_view bytes);
  // True when the line's own status says the carrier is gone (modem lines).
  virtual bool LineDown() { return false; }
  // Transforms text on its way out (the telnet link doubles 255).
  virtual void Encode(std::string_view text, std::string& out) { out.append(text); }

  // Keeps one received byte for ReadByte().
  void Keep(uint8_t byte) { in_.push_back(byte); }
  // Writes bytes of the link's own (the telnet link's answers) now, behind
  // whatever is gathered; false when the carrier is or becomes lost.
  bool WriteNow(std::string_view bytes);
  bool HungUp() const;

 private:
  void Pump();
  void PollHangUp();
  bool WaitWritable(int timeout_ms);
  // Writes bytes as they are, waiting for the peer while it drains but
  // never past the stall limit; false when the carrier is or becomes lost.
  bool WriteAll(std::string_view bytes);

  int in_fd_ = -1;
  int out_fd_ = -1;
  bool owns_ = false;
  bool closed_ = false;
  int in_flags_ = -1;
  int out_flags_ = -1;
  bool hung_up_ = false;
  double stall_limit_ = 60.0;
  std::function<bool()> give_up_;
  std::deque<uint8_t> in_;
  std::string gathered_;
};

}  // namespace platform
