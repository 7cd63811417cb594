#include "net/packet.h"

#include <vector>

#include "formats/hands_record.h"
#include "net/net_text.h"
#include "net/digest.h"

namespace {

constexpr std::string_view kMagic = "QUINTARA NET 1";

std::optional<PacketKind> KindOf(std::string_view name) {
  for (PacketKind kind : kPacketKinds) {
    if (name == PacketKindName(kind)) return kind;
  }
  return std::nullopt;
}

}  // namespace

const char* PacketKindName(PacketKind kind) {
  switch (kind) {
    case PacketKind::kHands:
      return "hands";
    case PacketKind::kScores:
      return "scores";
    case PacketKind::kStandings:
      return "standings";
    case PacketKind::kNotice:
      return "notice";
  }
  return "";
}

size_t MaxPayload(PacketKind kind) {
  switch (kind) {
    case PacketKind::kHands:
      return 31 * kHandsRecordSize;
    case PacketKind::kScores:
      return kMaxScoresPayload;
    case PacketKind::kStandings:
      return kMaxStandingsPayload;
    case PacketKind::kNotice:
      return kMaxNoticePayload;
  }
  return 0;
}

std::string EncodePacket(const PacketHeader& h, std::string_view payload, std::string_view password) {
  std::string out;
  out.reserve(payload.size() + 256);
  out += std::string(kMagic) + "\r\n";
  out += std::string("Kind: ") + PacketKindName(h.kind) + "\r\n";
  out += "Network: " + h.network + "\r\n";
  out += "Month: " + NetMonthText(h.month) + "\r\n";
  out += "From: " + FtnAddressText(h.from) + "\r\n";
  out += "To: " + FtnAddressText(h.to) + "\r\n";
  out += "Sequence: " + std::to_string(h.sequence) + "\r\n";
  out += "Length: " + std::to_string(payload.size()) + "\r\n";
  std::string checksum = HmacSha256Hex(password, out, payload);
  out += "Checksum: " + checksum + "\r\n\r\n";
  out += payload;
  return out;
}

std::optional<ReadPacket> ParsePacket(std::string_view bytes, std::string& error) {
  error.clear();
  size_t headerEnd = bytes.substr(0, kMaxPacketHeader).find("\r\n\r\n");
  if (headerEnd == std::string_view::npos) {
    error = "not a packet of this network's form (no header)";
    return std::nullopt;
  }
  std::string_view header = bytes.substr(0, headerEnd + 2);
  std::vector<std::string_view> lines;
  for (size_t pos = 0; pos < header.size();) {
    size_t end = header.find("\r\n", pos);
    lines.push_back(header.substr(pos, end - pos));
    pos = end + 2;
  }
  if (lines.size() != 9 || lines[0] != kMagic) {
    error = "not a packet of this network's form";
    return std::nullopt;
  }
  auto fail = [&](const std::string& what) {
    error = what;
    return std::optional<ReadPacket>();
  };
  ReadPacket p;
  std::optional<std::string_view> kind = NetValue(lines[1], "Kind");
  std::optional<std::string_view> network = NetValue(lines[2], "Network");
  std::optional<std::string_view> month = NetValue(lines[3], "Month");
  std::optional<std::string_view> from = NetValue(lines[4], "From");
  std::optional<std::string_view> to = NetValue(lines[5], "To");
  std::optional<std::string_view> sequence = NetValue(lines[6], "Sequence");
  std::optional<std::string_view> length = NetValue(lines[7], "Length");
  std::optional<std::string_view> checksum = NetValue(lines[8], "Checksum");
  if (!kind || !network || !month || !from || !to || !sequence || !length || !checksum) {
    return fail("a header line is missing or out of its place");
  }
  std::optional<PacketKind> k = KindOf(*kind);
  if (!k) return fail("unknown kind of packet \"" + CleanNetName(*kind, 20) + "\"");
  p.header.kind = *k;
  p.header.network = std::string(*network);
  std::optional<NetMonth> m = ParseNetMonth(*month);
  if (!m) return fail("the month does not read as one");
  p.header.month = *m;
  std::optional<FtnAddress> f = ParseFtnAddress(*from);
  std::optional<FtnAddress> t = ParseFtnAddress(*to);
  if (!f || !t) return fail("a board's address does not read as one");
  p.header.from = *f;
  p.header.to = *t;
  std::optional<uint64_t> seq = NetSequence(*sequence);
  if (!seq) return fail("the sequence number does not read as one");
  p.header.sequence = *seq;
  std::optional<int64_t> size = NetNumber(*length, 0, static_cast<int64_t>(MaxPayload(*k)));
  if (!size) return fail("the payload is larger than a packet of its kind may be");
  size_t payloadStart = headerEnd + 4;
  if (bytes.size() - payloadStart != static_cast<size_t>(*size)) return fail("the payload is not as long as the header says");
  if (checksum->size() != 64) return fail("the checksum does not read as one");
  p.payload = bytes.substr(payloadStart);
  p.checksum = *checksum;
  p.checked = bytes.substr(0, static_cast<size_t>(lines[8].data() - bytes.data()));
  return p;
}

bool PacketChecksumHolds(const ReadPacket& packet, std::string_view password) {
  return HmacSha256Holds(password, packet.checked, packet.payload, packet.checksum);
}
