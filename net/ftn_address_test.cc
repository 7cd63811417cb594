#include "net/ftn_address.h"

#include <gtest/gtest.h>

#include "net/net_month.h"

namespace {

TEST(FtnAddress, ReadAndWritten) {
  struct Case {
    const char* text;
    std::optional<FtnAddress> address;
    const char* written;
  };
  const Case cases[] = {
      {"1:2/3", FtnAddress{1, 2, 3, 0}, "1:2/3"},
      {"21:1/101.7", FtnAddress{21, 1, 101, 7}, "21:1/101.7"},
      {"2:5020/0.0", FtnAddress{2, 5020, 0, 0}, "2:5020/0"},
      {"32767:32767/32767.32767", FtnAddress{32767, 32767, 32767, 32767}, "32767:32767/32767.32767"},
      {"0:1/1", std::nullopt, ""},
      {"1:1/32768", std::nullopt, ""},
      {"1:1", std::nullopt, ""},
      {"1/1:1", std::nullopt, ""},
      {"1:1/1.", std::nullopt, ""},
      {"1:-1/1", std::nullopt, ""},
      {" 1:1/1", std::nullopt, ""},
      {"1:1/1@fidonet", std::nullopt, ""},
      {"", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseFtnAddress(c.text), c.address) << c.text;
    if (c.address) {
      EXPECT_EQ(FtnAddressText(*c.address), c.written) << c.text;
    }
  }
}

// binkd's BinkleyTerm-style outbound: net and node in hex, other zones in
// their own outbound, points in the node's point directory.
TEST(FtnAddress, OutboundNames) {
  struct Case {
    FtnAddress address;
    int defaultZone;
    const char* flo;
    const char* bsy;
  };
  const Case cases[] = {
      {{1, 1, 2, 0}, 1, "/out/00010002.flo", "/out/00010002.bsy"},
      {{2, 5020, 52, 0}, 2, "/out/139c0034.flo", "/out/139c0034.bsy"},
      {{21, 1, 101, 0}, 2, "/out.015/00010065.flo", "/out.015/00010065.bsy"},
      {{1, 1, 2, 3}, 1, "/out/00010002.pnt/00000003.flo", "/out/00010002.pnt/00000003.bsy"},
      {{3, 255, 65, 16}, 1, "/out.003/00ff0041.pnt/00000010.flo", "/out.003/00ff0041.pnt/00000010.bsy"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FloPath("/out/", c.defaultZone, c.address), c.flo) << FtnAddressText(c.address);
    EXPECT_EQ(BusyPath("/out", c.defaultZone, c.address), c.bsy) << FtnAddressText(c.address);
  }
}

TEST(NetMonth, ReadFromDatesAndCounted) {
  EXPECT_EQ(MonthOfDate("06-15-2026"), (NetMonth{2026, 6}));
  EXPECT_EQ(MonthOfDate("13-15-2026"), std::nullopt);
  EXPECT_EQ(MonthOfDate("06-00-2026"), std::nullopt);
  EXPECT_EQ(MonthOfDate("06/15/2026"), std::nullopt);
  EXPECT_EQ(MonthOfDate("          "), std::nullopt);
  EXPECT_EQ(ParseNetMonth("2026-06"), (NetMonth{2026, 6}));
  EXPECT_EQ(ParseNetMonth("2026-6"), std::nullopt);
  EXPECT_EQ(ParseNetMonth("2026-00"), std::nullopt);
  EXPECT_EQ(NetMonthText(NetMonth{987, 3}), "0987-03");
  EXPECT_EQ(NextMonth(NetMonth{2026, 12}), (NetMonth{2027, 1}));
  EXPECT_EQ(PreviousMonth(NetMonth{2026, 1}), (NetMonth{2025, 12}));
  EXPECT_EQ(DaysOf(NetMonth{2028, 2}), 29);
  EXPECT_EQ(DaysOf(NetMonth{2100, 2}), 28);
}

// Known digests (FIPS 180 examples and RFC 4231's HMAC cases).
}  // namespace
