#include "platform/real_env.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool SameFile(int a, int b) {
  struct stat sa {}, sb {};
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void SilenceStandardError() {
  int null_device = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_device < 0) return;
  ::dup2(null_device, STDERR_FILENO);
  ::close(null_device);
}

}  // namespace

RealEnv::RealEnv(int argc, char** argv, RealEnvOptions options) : options_(options), system_(argc, argv) {
  env_.screen = &screen_;
  env_.keyboard = &null_keyboard_;
  env_.link = &null_link_;
  env_.clock = &clock_;
  env_.waiter = &waiter_;
  env_.files = &files_;
  env_.system = &system_;
  env_.renderer = nullptr;

  if (options_.stdio_is_caller &&
      (SameFile(STDERR_FILENO, STDOUT_FILENO) || SameFile(STDERR_FILENO, STDIN_FILENO))) {
    SilenceStandardError();
  }
  std::string console = system_.GetEnv("QUINTARA_CONSOLE");
  if (!console.empty()) {
    console_fd_ = OpenTerminalDevice(console, &console_error_);
    if (console_fd_ >= 0) AttachTerminal(console_fd_, console_fd_);
  } else if (!options_.stdio_is_caller && ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
    AttachTerminal(STDIN_FILENO, STDOUT_FILENO);
  }
  system_.before_exec = [this] { ReleaseTerminal(); };
  previous_ = SetEnv(&env_);
}

void RealEnv::AttachTerminal(int in_fd, int out_fd) {
  guard_ = std::make_unique<TerminalGuard>(in_fd, options_.alternate_screen);
  keyboard_ = std::make_unique<TerminalKeyboard>(in_fd);
  renderer_ = std::make_unique<TerminalRenderer>(screen_, out_fd);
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
  out_fd_ = -1;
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
  AttachTerminal(STDIN_FILENO, STDOUT_FILENO);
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
