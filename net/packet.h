// The network's packets: one file each, a few header lines and the payload.
//
//   QUINTARA NET 1                       CR LF after every header line
//   Kind: scores                         hands, scores, standings or notice
//   Network: QLEAGUE
//   Month: 2026-06                       the league month it belongs to
//   From: 21:1/101                       the sending board
//   To: 21:1/100                         the board it is for
//   Sequence: 1780000000000              the sender's packet number: each
//                                        one higher than the last, and at
//                                        least the milliseconds of the
//                                        sender's local date and time since
//                                        the calendar's start, so that a
//                                        board that lost or restored its
//                                        state never numbers back
//   Length: 1234                         the payload's bytes
//   Checksum: <64 hex digits>            HMAC-SHA-256, keyed with the link's
//                                        password, of every byte above this
//                                        line and then the payload
//   (an empty line)
//   <the payload>
//
// The payload is the hands file's own bytes for "hands" (the month's whole
// QUINTARA.HND), a score sheet for "scores" (net/score_sheet.h) and the
// network standings file for "standings" (net/net_standings.h), and for
// "notice" a board's word that packets of the receiver's were refused as
// older than the newest one it holds (net/net_notice.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/ftn_address.h"
#include "net/net_month.h"

enum class PacketKind { kHands, kScores, kStandings, kNotice };
inline constexpr PacketKind kPacketKinds[] = {PacketKind::kHands, PacketKind::kScores, PacketKind::kStandings,
                                              PacketKind::kNotice};

const char* PacketKindName(PacketKind kind);

// The largest payload of each kind, and the largest packet file at all.
constexpr size_t kMaxScoresPayload = 1 << 20;
constexpr size_t kMaxStandingsPayload = 16 << 20;
constexpr size_t kMaxNoticePayload = 64 << 10;
constexpr size_t kMaxPacketHeader = 512;
constexpr size_t kMaxPacketBytes = kMaxStandingsPayload + kMaxPacketHeader;
size_t MaxPayload(PacketKind kind);

struct PacketHeader {
  PacketKind kind = PacketKind::kScores;
  std::string network;
  NetMonth month;
  FtnAddress from;
  FtnAddress to;
  uint64_t sequence = 0;
  bool operator==(const PacketHeader&) const = default;
};

std::string EncodePacket(const PacketHeader& header, std::string_view payload, std::string_view password);

// A packet's parts as read; whether its checksum holds is asked apart,
// once the sender (and so the password) is known.
struct ReadPacket {
  PacketHeader header;
  std::string_view payload;
  std::string_view checksum;
  std::string_view checked;  // the header bytes the checksum covers
};

// The packet in `bytes` (which must outlive the result), or nothing with
// `error` saying what is wrong with its form.
std::optional<ReadPacket> ParsePacket(std::string_view bytes, std::string& error);
bool PacketChecksumHolds(const ReadPacket& packet, std::string_view password);
