#include "platform/real_env.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/endpoint.h"

namespace platform {

RealEnv::RealEnv(int argc, char** argv, RealEnvOptions options) : options_(options), system_(argc, argv) {
  env_.screen = &screen_;
  env_.keyboard = &null_keyboard_;
  env_.link = &null_link_;
  env_.clock = &clock_;
  env_.waiter = &waiter_;
  env_.files = &files_;
  files_.SetWaiter(&waiter_);
  env_.system = &system_;
  env_.renderer = nullptr;

  // The caller's descriptors as far as the start can tell; the link opened
  // later may add its own (CallerOn).
  const int in = options_.stdin_fd, out = options_.stdout_fd;
  if (options_.stdio_is_caller) caller_fds_ = {in, out};
  if (options_.caller_fd >= 0) caller_fds_.push_back(options_.caller_fd);
  for (int fd : {in, out}) {
    if (IsSocket(fd)) caller_fds_.push_back(fd);
  }
  for (int fd : caller_fds_) SilenceStandardErrorIfCallers(fd);
  link_to_come_ = options_.caller_link_later;

  std::string console = system_.GetEnv("QUINTARA_CONSOLE");
  if (!console.empty()) {
    console_fd_ = OpenTerminalDevice(console, &console_error_);
    if (console_fd_ >= 0 && IsCallers(console_fd_)) {
      ::close(console_fd_);
      console_fd_ = -1;
      console_error_ = console + ": the caller's line, not the sysop's terminal";
    }
    if (console_fd_ >= 0) AttachTerminal(console_fd_, console_fd_);
  } else if (::isatty(in) && ::isatty(out) && !IsCallers(in) && !IsCallers(out)) {
    AttachTerminal(in, out);
  }
  system_.before_exec = [this] {
    // The companion takes the process's place: what the link gathered
    // would be lost with it.
    waiter_.Flush();
    ReleaseTerminal();
  };
  previous_ = SetEnv(&env_);
}

bool RealEnv::IsCallers(int fd) const {
  for (int caller : caller_fds_) {
    if (SameEndpoint(fd, caller)) return true;
  }
  return false;
}

void RealEnv::SilenceStandardErrorIfCallers(int fd) {
  if (stderr_is_callers_ || !SameEndpoint(options_.stderr_fd, fd)) return;
  stderr_is_callers_ = true;
  // Not only the program's messages: whatever else would write there (a
  // library, the C++ runtime's last words) must not reach the caller.
  int null_device = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_device < 0) return;
  ::dup2(null_device, options_.stderr_fd);
  ::close(null_device);
}

void RealEnv::CallerOn(int fd) {
  if (fd < 0) return;
  caller_fds_.push_back(fd);
  SilenceStandardErrorIfCallers(fd);
  if (renderer_ && (SameEndpoint(in_fd_, fd) || SameEndpoint(out_fd_, fd))) ForsakeTerminal();
  if (!link_to_come_) return;
  // What was kept for the link to tell where it may go.
  link_to_come_ = false;
  if (stderr_is_callers_) return;
  std::vector<std::string> kept;
  kept.swap(kept_messages_);
  for (const std::string& line : kept) Tell(line);
}

void RealEnv::ForsakeTerminal() {
  env_.keyboard = &null_keyboard_;
  env_.renderer = nullptr;
  renderer_.reset();
  keyboard_.reset();
  // The terminal's mode stays as the link has it until the program ends.
  if (guard_) guard_->KeepQuiet();
}

void RealEnv::Tell(const std::string& line) {
  if (!stderr_is_callers_ && !link_to_come_) {
    std::string text = line + "\n";
    (void)!::write(options_.stderr_fd, text.data(), text.size());
  } else if (report_) {
    report_(line);
  } else {
    kept_messages_.push_back(line);
  }
}

void RealEnv::SetReport(std::function<void(const std::string&)> report) {
  report_ = std::move(report);
  if (!report_) return;
  std::vector<std::string> kept;
  kept.swap(kept_messages_);
  for (const std::string& line : kept) report_(line);
}

void RealEnv::AttachTerminal(int in_fd, int out_fd) {
  guard_ = std::make_unique<TerminalGuard>(in_fd, options_.alternate_screen);
  keyboard_ = std::make_unique<TerminalKeyboard>(in_fd);
  renderer_ = std::make_unique<TerminalRenderer>(screen_, out_fd);
  in_fd_ = in_fd;
  out_fd_ = out_fd;
  released_ = false;
  env_.keyboard = keyboard_.get();
  env_.renderer = renderer_.get();
}

void RealEnv::DetachTerminal() {
  ReleaseTerminal();
  env_.keyboard = &null_keyboard_;
  env_.renderer = nullptr;
  renderer_.reset();
  keyboard_.reset();
  guard_.reset();
  in_fd_ = out_fd_ = -1;
  if (console_fd_ >= 0) ::close(console_fd_);
  console_fd_ = -1;
}

void RealEnv::ReleaseTerminal() {
  if (released_) return;
  released_ = true;
  if (renderer_) renderer_->Flush();
  if (guard_) guard_->Restore();
  if (options_.cursor_below_screen && renderer_ && !renderer_->Broken()) {
    static const char kBelowScreen[] = "\x1b[25;1H\r\n";
    (void)!::write(out_fd_, kBelowScreen, sizeof kBelowScreen - 1);
  }
}

void RealEnv::RetakeTerminal() {
  if (!released_) return;
  released_ = false;
  if (guard_) guard_->Reapply();
  if (renderer_) renderer_->Invalidate();
}

void RealEnv::UseStandardIoAsConsole() {
  DetachTerminal();
  AttachTerminal(options_.stdin_fd, options_.stdout_fd);
}

RealEnv::~RealEnv() {
  ReleaseTerminal();
  SetEnv(previous_);
  renderer_.reset();
  keyboard_.reset();
  guard_.reset();
  if (console_fd_ >= 0) ::close(console_fd_);
}

}  // namespace platform
