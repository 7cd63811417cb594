// UART mode: the caller on a serial device (a real port, a USB adapter, a
// virtual modem or a pseudo-terminal).
#pragma once

#include <termios.h>

#include <string>

#include "platform/fd_link.h"

namespace platform {

// The device for a port value: 1 to 4 and the base addresses 3F8, 2F8,
// 3E8, 2E8 are /dev/ttyS0 to /dev/ttyS3; any other value has none ("").
std::string SerialDeviceFor(int port);

// Raw mode on a terminal: no echo, no line editing, no signals, no output
// processing, 8 bits, reads of at least one byte, the speed unchanged. With
// `flow_control`, RTS/CTS and XON/XOFF are on and the modem's carrier line
// counts (CLOCAL off), and closing the device does not hang up the line.
// False when the terminal cannot be set.
bool MakeRawTerminal(int fd, bool flow_control);

class SerialLink : public FdLink {
 public:
  // Opens the device. Throws RunTimeError: the number of the failed call
  // on the line (53 when it does not exist, 75 when it may not be opened,
  // 68 when its hardware is missing or another program holds it, ...), 57
  // when it is not a terminal or cannot be set up.
  explicit SerialLink(const std::string& device);
  ~SerialLink() override;
  void Close() override;
  // A real serial device with modem status lines (a pseudo-terminal has
  // none): the carrier is then its DCD line.
  bool HasModemLines() const { return modem_lines_; }

 protected:
  bool LineDown() override;

 private:
  SerialLink(int fd, const std::string& device);
  termios saved_{};
  bool restored_ = false;
  bool modem_lines_ = false;
};

}  // namespace platform
