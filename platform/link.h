// The remote link to the caller: the serial kit's operations.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

class Link {
 public:
  virtual ~Link() = default;
  // Sends the whole text (behind what Gather() kept) before returning;
  // returns at once once the carrier is gone.
  virtual void Send(std::string_view text) = 0;
  // Keeps the text to go out behind what was kept before: at the next
  // Flush() or Send(), or once what is kept fills the link's buffer. A link
  // that keeps nothing sends it at once.
  virtual void Gather(std::string_view text) { Send(text); }
  // Writes what Gather() kept. False when there was text to write and the
  // carrier was lost or is lost writing it (the text is then dropped);
  // true otherwise, also for links that keep nothing.
  virtual bool Flush() { return true; }
  // True when at least one received byte waits.
  virtual bool DataWaiting() = 0;
  // The oldest received byte (0..255), removed; 0 when none waits.
  virtual int ReadByte() = 0;
  // Discards everything received so far.
  virtual void Purge() = 0;
  // True when the caller has dropped the line (false for a link never opened).
  virtual bool CarrierLost() = 0;
  virtual void Close() = 0;
  // File descriptor to wait on for received bytes, or -1.
  virtual int Fd() const { return -1; }
  // True while bytes sent are still on their way: in the line's output
  // queue or the socket's, or in a pipe the far end has not read yet.
  // False when none are, or when the link cannot tell.
  virtual bool OutputPending() { return false; }
};

// Local mode: nothing is connected.
class NullLink : public Link {
 public:
  void Send(std::string_view) override {}
  bool DataWaiting() override { return false; }
  int ReadByte() override { return 0; }
  void Purge() override {}
  bool CarrierLost() override { return false; }
  void Close() override {}
};

// Records every byte sent, plays back the caller's bytes and can drop the
// carrier, for tests.
class FakeLink : public Link {
 public:
  void Send(std::string_view text) override {
    if (carrier_lost_) return;
    sent_.append(text);
    ++send_calls_;
  }
  bool DataWaiting() override { return !incoming_.empty(); }
  int ReadByte() override {
    if (incoming_.empty()) return 0;
    int b = incoming_.front();
    incoming_.pop_front();
    return b;
  }
  void Purge() override { incoming_.clear(); }
  bool CarrierLost() override { return carrier_lost_; }
  void Close() override { closed_ = true; }
  bool OutputPending() override { return output_pending ? output_pending() : false; }

  // What OutputPending() answers, when set: a test's far end that has not
  // yet read what was sent.
  std::function<bool()> output_pending;

  void PushIncoming(std::string_view bytes) {
    for (unsigned char c : bytes) incoming_.push_back(c);
  }
  void DropCarrier() { carrier_lost_ = true; }
  const std::string& sent() const { return sent_; }
  std::string TakeSent() {
    std::string s;
    s.swap(sent_);
    return s;
  }
  int send_calls() const { return send_calls_; }
  bool closed() const { return closed_; }
  bool IncomingEmpty() const { return incoming_.empty(); }

 private:
  std::string sent_;
  std::deque<uint8_t> incoming_;
  bool carrier_lost_ = false;
  bool closed_ = false;
  int send_calls_ = 0;
};

}  // namespace platform
