// The caller on a telnet socket the BBS hands to the door (a DOOR32.SYS
// comm type 2, or a socket named on the command line).
//
// Outgoing 255 bytes are doubled. The caller's telnet commands never reach
// the game: IAC x, option negotiation (IAC WILL/WONT/DO/DONT opt) and
// subnegotiations (IAC SB ... IAC SE, given up after kMaxSubnegotiation
// bytes so a missing IAC SE cannot swallow the caller's keys) are taken out
// of the input; CR NUL and CR LF become one CR, and a bare LF is a CR too.
// At the start the door offers to echo and to suppress go-ahead; other
// options the caller asks for are refused, each at most once, so
// negotiation can never loop or flood.
#pragma once

#include <array>
#include <string>

#include "platform/fd_link.h"

namespace platform {

namespace telnet {
constexpr uint8_t kSe = 240, kSb = 250, kWill = 251, kWont = 252, kDo = 253, kDont = 254,
                  kIac = 255;
constexpr uint8_t kEcho = 1, kSuppressGoAhead = 3;
}  // namespace telnet

// True when fd is an open socket (fstat says socket and getsockopt works).
bool IsOpenSocket(int fd);

class TelnetLink : public FdLink {
 public:
  static constexpr size_t kMaxSubnegotiation = 1024;

  // Takes over the socket (closed by Close()). Throws RunTimeError 57 when
  // fd is not an open socket.
  explicit TelnetLink(int socket_fd);

  bool DataWaiting() override;

 protected:
  void Received(std::string_view bytes) override;
  void Encode(std::string_view text, std::string& out) override;

 private:
  void Negotiate(uint8_t verb, uint8_t option);
  void Command(uint8_t byte);
  void FlushReplies();

  enum class State { kData, kCr, kIac, kOption, kSb, kSbIac } state_ = State::kData;
  uint8_t verb_ = 0;
  size_t sb_length_ = 0;
  std::string replies_;
  std::array<bool, 256> answered_{};  // options already refused
  bool echo_on_ = true;
  bool sga_on_ = true;
};

}  // namespace platform
