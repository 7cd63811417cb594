#include "net/net_notice.h"

#include "net/net_month.h"
#include "net/net_text.h"

std::string EncodeNotice(const std::vector<NetRefusal>& refusals) {
  std::string out;
  for (const NetRefusal& r : refusals) {
    out += std::string("Old: ") + PacketKindName(r.kind) + "\t" + (r.month.empty() ? "-" : r.month) + "\t" +
           std::to_string(r.sequence) + "\t" + std::to_string(r.held) + "\r\n";
  }
  return out;
}

std::optional<std::vector<NetRefusal>> DecodeNotice(std::string_view payload, std::string& error) {
  error.clear();
  std::vector<NetRefusal> refusals;
  bool ok = ForEachNetLine(payload, [&](int n, std::string_view line) {
    auto fail = [&](const std::string& what) {
      error = "notice line " + std::to_string(n) + ": " + what;
      return false;
    };
    if (refusals.size() >= kMaxNoticeLines) return fail("more than " + std::to_string(kMaxNoticeLines) + " refusals");
    std::optional<std::string_view> v = NetValue(line, "Old");
    std::optional<std::vector<std::string_view>> f;
    if (!v || !(f = TabFields(*v, 4))) return fail("not a refusal (kind, month, sequence, the sequence held)");
    NetRefusal r;
    bool known = false;
    for (PacketKind kind : kPacketKinds) {
      if ((*f)[0] == PacketKindName(kind)) {
        r.kind = kind;
        known = true;
      }
    }
    if (!known) return fail("unknown kind of packet");
    if ((*f)[1] != "-") {
      if (!ParseNetMonth((*f)[1])) return fail("the month does not read as one");
      r.month = std::string((*f)[1]);
    }
    std::optional<uint64_t> sequence = NetSequence((*f)[2]);
    std::optional<uint64_t> held = NetSequence((*f)[3]);
    if (!sequence || !held || *held <= *sequence) return fail("the sequences do not read as a refused one and a newer one");
    r.sequence = *sequence;
    r.held = *held;
    refusals.push_back(std::move(r));
    return true;
  });
  if (!ok) return std::nullopt;
  return refusals;
}
