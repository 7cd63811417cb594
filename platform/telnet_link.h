// The caller on a telnet socket the BBS hands to the door (a DOOR32.SYS
// comm type 2, or a socket named on the command line).
//
// The caller's telnet commands never reach the game. Subnegotiations
// (IAC SB ... IAC SE) are taken out first, here: the door takes part in
// none, and one is given up after kMaxSubnegotiation bytes so a missing
// IAC SE cannot swallow the caller's keys. The rest of the protocol is
// libtelnet's: it takes IAC x and option negotiation (IAC WILL/WONT/DO/DONT
// opt) out of the input and negotiates by the Q method, each direction of
// each option on its own: every request gets its one answer, a request for
// what already holds gets none, so negotiation can never loop. At the start
// the door offers to echo and to suppress go-ahead; it agrees to binary
// transmission in both directions when the caller asks, and refuses every
// other option. An AYT is answered with "[Yes]" on a line of its own.
//
// Outgoing 255 bytes are doubled. CR NUL and CR LF become one CR, and a
// bare LF is a CR too, in binary mode as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/fd_link.h"

// libtelnet's state tracker and event (libtelnet.h is included by the
// link's source only).
struct telnet_t;
union telnet_event_t;

namespace platform {

namespace telnet {
constexpr uint8_t kSe = 240, kAyt = 246, kSb = 250, kWill = 251, kWont = 252, kDo = 253, kDont = 254,
                  kIac = 255;
constexpr uint8_t kBinary = 0, kEcho = 1, kSuppressGoAhead = 3;
}  // namespace telnet

// True when fd is an open socket (fstat says socket and getsockopt works).
bool IsOpenSocket(int fd);

class TelnetLink : public FdLink {
 public:
  // The longest subnegotiation (its option byte counted); the byte beyond
  // it ends the subnegotiation and what follows is keys.
  static constexpr size_t kMaxSubnegotiation = 1024;
  // Most answer bytes waiting to go out. They are sent whenever the door
  // looks for keys or sends, so only a caller who floods requests without
  // reading reaches it; answers beyond it are dropped.
  static constexpr size_t kMaxPendingReplies = 4096;
  // What an AYT gets.
  static constexpr char kAreYouThereAnswer[] = "\r\n[Yes]\r\n";

  // Takes over the socket (closed by Close()). Throws RunTimeError 57 when
  // fd is not an open socket.
  explicit TelnetLink(int socket_fd);
  ~TelnetLink() override;

  bool DataWaiting() override;

 protected:
  void Received(std::string_view bytes) override;
  void Encode(std::string_view text, std::string& out) override;

 private:
  static void OnEvent(telnet_t* telnet, telnet_event_t* event, void* self);
  void Data(std::string_view bytes);
  void FlushReplies();

  telnet_t* telnet_ = nullptr;
  // Where libtelnet's output goes: the answers' queue, or the text Encode()
  // builds while it sends.
  std::string replies_;
  std::string* sink_ = &replies_;
  bool after_cr_ = false;  // the last data byte was a CR
  // Where the caller's bytes stand in the framing of commands: data, after
  // an IAC, at a negotiation's option byte, inside a subnegotiation.
  enum class Frame { kData, kIac, kOption, kSb, kSbIac } frame_ = Frame::kData;
  size_t sb_length_ = 0;
};

}  // namespace platform
