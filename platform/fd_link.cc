#include "platform/fd_link.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/clock.h"
#include "platform/stop_signal.h"

namespace platform {

namespace {

// Makes fd non-blocking and returns its previous status flags (-1 when the
// descriptor is not usable).
int MakeNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return -1;
  if (!(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  return flags;
}

}  // namespace

FdLink::FdLink(int in_fd, int out_fd, bool owns) : in_fd_(in_fd), out_fd_(out_fd), owns_(owns) {
  in_flags_ = MakeNonBlocking(in_fd_);
  out_flags_ = out_fd_ == in_fd_ ? in_flags_ : MakeNonBlocking(out_fd_);
  if (in_flags_ < 0 || out_flags_ < 0) hung_up_ = true;
}

FdLink::~FdLink() { FdLink::Close(); }

bool FdLink::HungUp() const { return closed_ || hung_up_ || StopSignalled() != 0; }

void FdLink::Received(std::string_view bytes) {
  for (unsigned char c : bytes) Keep(c);
}

void FdLink::Pump() {
  char buffer[4096];
  while (!HungUp() && in_.size() < kMaxBuffered) {
    size_t room = std::min(sizeof buffer, kMaxBuffered - in_.size());
    ssize_t n = read(in_fd_, buffer, room);
    if (n > 0) {
      Received(std::string_view(buffer, static_cast<size_t>(n)));
      continue;
    }
    if (n == 0) {  // end of file: the peer has gone
      hung_up_ = true;
      break;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) hung_up_ = true;
    break;
  }
}

void FdLink::PollHangUp() {
  if (HungUp()) return;
  pollfd fds[2] = {{in_fd_, POLLIN, 0}, {out_fd_, POLLOUT, 0}};
  int count = out_fd_ == in_fd_ ? 1 : 2;
  if (poll(fds, count, 0) <= 0) return;
  for (int i = 0; i < count; ++i) {
    if (fds[i].revents & (POLLHUP | POLLERR | POLLNVAL)) hung_up_ = true;
  }
}

bool FdLink::DataWaiting() {
  if (in_.empty()) Pump();
  return !in_.empty();
}

int FdLink::ReadByte() {
  if (in_.empty()) Pump();
  if (in_.empty()) return 0;
  int byte = in_.front();
  in_.pop_front();
  return byte;
}

void FdLink::Purge() {
  Pump();
  in_.clear();
}

bool FdLink::CarrierLost() {
  if (closed_) return hung_up_;
  if (HungUp()) return true;
  Pump();
  PollHangUp();
  if (!HungUp() && LineDown()) hung_up_ = true;
  return HungUp();
}

int FdLink::Fd() const { return HungUp() ? -1 : in_fd_; }

bool FdLink::OutputPending() {
  if (HungUp()) return false;
  if (!gathered_.empty()) return true;
  struct stat st;
  if (fstat(out_fd_, &st) != 0) return false;
  int queued = 0;
  int rc = -1;
  if (S_ISFIFO(st.st_mode)) {
    rc = ioctl(out_fd_, FIONREAD, &queued);
  } else if (S_ISSOCK(st.st_mode)) {
    rc = ioctl(out_fd_, SIOCOUTQ, &queued);
  } else if (S_ISCHR(st.st_mode) && isatty(out_fd_)) {
    rc = ioctl(out_fd_, TIOCOUTQ, &queued);
  }
  return rc == 0 && queued > 0;
}

void FdLink::Send(std::string_view text) {
  if (HungUp() || text.empty()) return;
  if (!gathered_.empty()) {
    Encode(text, gathered_);
    Flush();
    return;
  }
  std::string out;
  out.reserve(text.size() + 8);
  Encode(text, out);
  WriteAll(out);
}

void FdLink::Gather(std::string_view text) {
  if (HungUp() || text.empty()) return;
  Encode(text, gathered_);
  if (gathered_.size() >= kMaxGathered) Flush();
}

bool FdLink::Flush() {
  if (gathered_.empty()) return true;
  std::string bytes;
  bytes.swap(gathered_);
  // A caller who has gone reads nothing more: the text is dropped.
  if (HungUp()) return false;
  return WriteAll(bytes);
}

bool FdLink::WriteNow(std::string_view bytes) {
  if (gathered_.empty()) return WriteAll(bytes);
  gathered_.append(bytes);
  return Flush();
}

bool FdLink::WaitWritable(int timeout_ms) {
  // Keeps reading while it waits, so that a caller who floods keys while
  // the door sends a screen cannot deadlock both sides on full buffers.
  pollfd fds[2] = {{out_fd_, POLLOUT, 0}, {in_fd_, POLLIN, 0}};
  int count = out_fd_ == in_fd_ ? 1 : 2;
  if (count == 1) fds[0].events |= POLLIN;
  if (in_.size() >= kMaxBuffered) {
    if (count == 1) fds[0].events &= ~POLLIN;
    else count = 1;
  }
  int ready = poll(fds, count, timeout_ms);
  if (ready < 0) return errno == EINTR;
  if (ready == 0) return true;
  if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
    hung_up_ = true;
    return false;
  }
  if ((fds[0].revents & POLLIN) || (count == 2 && (fds[1].revents & (POLLIN | POLLHUP)))) Pump();
  return !HungUp();
}

bool FdLink::WriteAll(std::string_view bytes) {
  SystemClock clock;
  Stopwatch since_progress(clock);
  while (!bytes.empty()) {
    if (HungUp()) return false;
    ssize_t n = write(out_fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      since_progress.Restart();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      hung_up_ = true;  // EPIPE, EIO, a reset: the caller is gone
      return false;
    }
    // The peer's buffers are full: wait, but not for ever.
    double left = stall_limit_ - since_progress.Elapsed();
    if ((give_up_ && give_up_()) || left <= 0) {
      hung_up_ = true;
      return false;
    }
    if (!WaitWritable(static_cast<int>(std::min(250.0, left * 1000.0 + 1.0)))) return false;
  }
  return true;
}

void FdLink::Close() {
  if (closed_) return;
  Flush();
  closed_ = true;
  if (out_fd_ != in_fd_ && out_flags_ >= 0) fcntl(out_fd_, F_SETFL, out_flags_);
  if (in_flags_ >= 0) fcntl(in_fd_, F_SETFL, in_flags_);
  if (owns_) {
    if (out_fd_ != in_fd_ && out_fd_ >= 0) close(out_fd_);
    if (in_fd_ >= 0) close(in_fd_);
  }
  in_.clear();
}

}  // namespace platform
