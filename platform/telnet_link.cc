#include "platform/telnet_link.h"

#include <libtelnet.h>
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

// The options the door takes part in: what it will do itself (us) and what
// it lets the caller do (him). Everything else is refused both ways.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

static_assert(kIac == TELNET_IAC && kWill == TELNET_WILL && kWont == TELNET_WONT && kDo == TELNET_DO &&
              kDont == TELNET_DONT && kSb == TELNET_SB && kSe == TELNET_SE && kAyt == TELNET_AYT);
static_assert(kBinary == TELNET_TELOPT_BINARY && kEcho == TELNET_TELOPT_ECHO &&
              kSuppressGoAhead == TELNET_TELOPT_SGA);

}  // namespace

TelnetLink::TelnetLink(int socket_fd) : FdLink(CheckedSocket(socket_fd), socket_fd, true) {
  telnet_ = telnet_init(kOptions, &TelnetLink::OnEvent, 0, this);
  if (telnet_ == nullptr) throw RunTimeError(kOutOfMemory, "no memory for the telnet state");
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
  FlushReplies();
}

TelnetLink::~TelnetLink() {
  if (telnet_ != nullptr) telnet_free(telnet_);
}

void TelnetLink::OnEvent(telnet_t* telnet, telnet_event_t* event, void* self) {
  auto* link = static_cast<TelnetLink*>(self);
  switch (event->type) {
    case TELNET_EV_DATA:
      link->Data(std::string_view(event->data.buffer, event->data.size));
      break;
    case TELNET_EV_SEND: {
      std::string& sink = *link->sink_;
      // The door's own text always goes out whole; answers are bounded.
      if (&sink == &link->replies_ && sink.size() + event->data.size > kMaxPendingReplies) break;
      sink.append(event->data.buffer, event->data.size);
      break;
    }
    case TELNET_EV_IAC:
      if (event->iac.cmd == TELNET_AYT) {
        telnet_send(telnet, kAreYouThereAnswer, sizeof kAreYouThereAnswer - 1);
      }
      break;  // NOP, GA, break, interrupt and the rest carry no keys
    default:
      // Negotiation is settled inside libtelnet (its answers arrive as
      // SEND); subnegotiations, warnings and errors concern no key.
      break;
  }
}

void TelnetLink::Data(std::string_view bytes) {
  for (char c : bytes) {
    uint8_t b = static_cast<uint8_t>(c);
    bool after_cr = after_cr_;
    after_cr_ = b == '\r';
    if (after_cr && (b == 0 || b == '\n')) continue;  // CR NUL and CR LF are one CR
    // A bare LF is Enter: raw TCP clients end lines with it.
    Keep(b == '\n' ? '\r' : b);
  }
}

void TelnetLink::Received(std::string_view bytes) {
  // Subnegotiations are taken out here, before libtelnet sees the bytes:
  // its buffer keeps 16 KB of an unterminated one (the caller's keys behind
  // it lost up to there), and it acts on some it was never asked for (an
  // uninvited COMPRESS2 starts decompressing the caller's keys). The door
  // takes part in none, so none is passed on.
  std::string passed;
  passed.reserve(bytes.size() + 1);
  auto Command = [&](uint8_t byte) {  // the byte after an IAC
    if (byte == kSb) {
      sb_length_ = 0;
      frame_ = Frame::kSb;
      return;
    }
    passed.push_back(char(kIac));
    passed.push_back(char(byte));
    frame_ = byte >= kWill && byte != kIac ? Frame::kOption : Frame::kData;
  };
  for (char c : bytes) {
    uint8_t b = static_cast<uint8_t>(c);
    switch (frame_) {
      case Frame::kData:
        if (b == kIac) frame_ = Frame::kIac;  // passed on with what follows it
        else passed.push_back(c);
        break;
      case Frame::kIac:
        Command(b);
        break;
      case Frame::kOption:
        passed.push_back(c);
        frame_ = Frame::kData;
        break;
      case Frame::kSb:
        if (b == kIac) frame_ = Frame::kSbIac;
        else if (++sb_length_ > kMaxSubnegotiation) frame_ = Frame::kData;
        break;
      case Frame::kSbIac:
        if (b == kSe) frame_ = Frame::kData;
        else if (b == kIac) frame_ = ++sb_length_ > kMaxSubnegotiation ? Frame::kData : Frame::kSb;
        else Command(b);  // a command inside an unterminated subnegotiation ends it
        break;
    }
  }
  if (!passed.empty()) telnet_recv(telnet_, passed.data(), passed.size());
}

void TelnetLink::Encode(std::string_view text, std::string& out) {
  out.append(replies_);
  replies_.clear();
  sink_ = &out;
  telnet_send(telnet_, text.data(), text.size());  // doubles 255
  sink_ = &replies_;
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
  WriteNow(replies);
}

}  // namespace platform
