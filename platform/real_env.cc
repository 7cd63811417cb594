#include "platform/real_env.h"

#include <unistd.h>

namespace platform {

RealEnv::RealEnv(int argc, char** argv, RealEnvOptions options) : system_(argc, argv) {
  env_.screen = &screen_;
  env_.keyboard = &null_keyboard_;
  env_.link = &null_link_;
  env_.clock = &clock_;
  env_.waiter = &waiter_;
  env_.files = &files_;
  env_.system = &system_;
  env_.renderer = nullptr;

  std::string console = system_.GetEnv("QUINTARA_CONSOLE");
  if (!console.empty()) {
    console_fd_ = OpenTerminalDevice(console, &console_error_);
    if (console_fd_ >= 0) AttachTerminal(console_fd_, console_fd_, options.alternate_screen);
  } else if (!options.stdio_is_caller && ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
    AttachTerminal(STDIN_FILENO, STDOUT_FILENO, options.alternate_screen);
  }
  system_.before_exec = [this] { ReleaseTerminal(); };
  previous_ = SetEnv(&env_);
}

void RealEnv::AttachTerminal(int in_fd, int out_fd, bool alternate) {
  guard_ = std::make_unique<TerminalGuard>(in_fd, alternate);
  keyboard_ = std::make_unique<TerminalKeyboard>(in_fd);
  renderer_ = std::make_unique<TerminalRenderer>(screen_, out_fd);
  env_.keyboard = keyboard_.get();
  env_.renderer = renderer_.get();
}

void RealEnv::ReleaseTerminal() {
  if (renderer_) renderer_->Flush();
  if (guard_) guard_->Restore();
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
