#include "platform/telnet_link.h"

#include <sys/socket.h>
#include <sys/stat.h>

#include "platform/run_time_error.h"

namespace platform {

using namespace telnet;

bool IsOpenSocket(int fd) {
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
  int type = 0;
  socklen_t length = sizeof type;
  return getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_STREAM;
}

namespace {

int CheckedSocket(int fd) {
  if (!IsOpenSocket(fd)) {
    throw RunTimeError(kDeviceIoError, "descriptor " + std::to_string(fd) + " is not an open socket");
  }
  return fd;
}

}  // namespace

TelnetLink::TelnetLink(int socket_fd) : FdLink(CheckedSocket(socket_fd), socket_fd, true) {
  const char offer[] = {char(kIac), char(kWill), char(kEcho), char(kIac), char(kWill),
                        char(kSuppressGoAhead)};
  WriteAll(std::string_view(offer, sizeof offer));
}

void TelnetLink::Encode(std::string_view text, std::string& out) {
  out.append(replies_);
  replies_.clear();
  for (char c : text) {
    out.push_back(c);
    if (static_cast<uint8_t>(c) == kIac) out.push_back(c);
  }
}

bool TelnetLink::DataWaiting() {
  bool waiting = FdLink::DataWaiting();
  FlushReplies();
  return waiting;
}

void TelnetLink::FlushReplies() {
  if (replies_.empty() || HungUp()) return;
  std::string replies;
  replies.swap(replies_);
  WriteAll(replies);
}

void TelnetLink::Negotiate(uint8_t verb, uint8_t option) {
  bool ours = option == kEcho || option == kSuppressGoAhead;
  bool& on = option == kEcho ? echo_on_ : sga_on_;
  auto reply = [&](uint8_t answer) {
    replies_.push_back(char(kIac));
    replies_.push_back(char(answer));
    replies_.push_back(char(option));
  };
  switch (verb) {
    case kDo:
      // Our own offers stand (and come back on when asked again);
      // anything else we will not do.
      if (ours) {
        if (!on) {
          on = true;
          reply(kWill);
        }
        return;
      }
      if (answered_[option]) return;
      answered_[option] = true;
      reply(kWont);
      return;
    case kDont:
      if (ours && on) {
        on = false;
        reply(kWont);
      }
      return;
    case kWill:
      if (answered_[option]) return;
      answered_[option] = true;
      reply(kDont);
      return;
    default:  // WONT: nothing was asked of the caller, nothing to answer
      return;
  }
}

void TelnetLink::Command(uint8_t byte) {
  if (byte == kIac) {  // an escaped 255 is data
    Keep(kIac);
    state_ = State::kData;
  } else if (byte >= kWill) {
    verb_ = byte;
    state_ = State::kOption;
  } else if (byte == kSb) {
    sb_length_ = 0;
    state_ = State::kSb;
  } else {
    state_ = State::kData;  // NOP, AYT, GA, break and the rest carry no keys
  }
}

void TelnetLink::Received(std::string_view bytes) {
  for (char c : bytes) {
    uint8_t b = static_cast<uint8_t>(c);
    switch (state_) {
      case State::kCr:
        state_ = State::kData;
        if (b == 0 || b == '\n') break;  // CR NUL and CR LF are one CR
        [[fallthrough]];
      case State::kData:
        if (b == kIac) {
          state_ = State::kIac;
        } else if (b == '\n') {
          Keep('\r');  // a bare LF is Enter: raw TCP clients end lines with it
        } else {
          Keep(b);
          if (b == '\r') state_ = State::kCr;
        }
        break;
      case State::kIac:
        Command(b);
        break;
      case State::kOption:
        Negotiate(verb_, b);
        state_ = State::kData;
        break;
      case State::kSb:
        if (b == kIac) state_ = State::kSbIac;
        else if (++sb_length_ > kMaxSubnegotiation) state_ = State::kData;
        break;
      case State::kSbIac:
        if (b == kSe) state_ = State::kData;
        else if (b == kIac) state_ = ++sb_length_ > kMaxSubnegotiation ? State::kData : State::kSb;
        else Command(b);  // a command inside an unterminated subnegotiation ends it
        break;
    }
  }
}

}  // namespace platform
