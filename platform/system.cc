/*
 * Gives the program its command line and environment, and can hand the process over to a program
 * in the same directory. ExecSibling finds that directory from the running program's path, runs
 * the hook, flushes and calls execv, so it returns only on failure.
 */
#include "platform/system.h"

#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

std::string CommandLineOf(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

RealSystem::RealSystem(int argc, char** argv) : command_line_(CommandLineOf(argc, argv)) {}

std::string RealSystem::GetEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}

std::string RealSystem::ExecSibling(const std::string& program) {
  if (program.empty() || program.find('/') != std::string::npos)
    return "Cannot run \"" + program + "\": not a program name";
  std::string self = program_path_;
  if (self.empty()) {
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n < 0) return std::string("Cannot find the running program: ") + std::strerror(errno);
    // readlink adds no terminating zero, so the length comes from n.
    self.assign(buffer, static_cast<size_t>(n));
  }
  size_t slash = self.find_last_of('/');
  std::string path = (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/" + program;

  if (before_exec) before_exec();
  // A successful exec discards the C buffers, and unwritten output with them.
  std::fflush(nullptr);
  std::string arg0 = program;
  // execv wants writable strings and a null at the end.
  char* args[] = {arg0.data(), nullptr};
  ::execv(path.c_str(), args);
  return "Cannot run " + path + ": " + std::strerror(errno);
}

}  // namespace platform
