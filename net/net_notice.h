// A notice: the payload of a "notice" packet, a board's word to another
// that packets of the other's were refused as older than the newest one of
// theirs it holds (a copy or a late packet, or a board whose sequence went
// back). One line a refusal:
//
//   Old: scores\t2026-06\t1780000000000\t1780000050000
//                         kind, month ("-" for standings), the sequence
//                         refused, the newest sequence held
//
// Lines end in CR LF.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/packet.h"

constexpr size_t kMaxNoticeLines = 100;

struct NetRefusal {
  PacketKind kind = PacketKind::kScores;
  std::string month;  // "" for standings, whose newest counts whatever its month
  uint64_t sequence = 0;
  uint64_t held = 0;
  bool operator==(const NetRefusal&) const = default;
};

std::string EncodeNotice(const std::vector<NetRefusal>& refusals);
// The refusals, or nothing with `error` naming the line that does not read.
std::optional<std::vector<NetRefusal>> DecodeNotice(std::string_view payload, std::string& error);
