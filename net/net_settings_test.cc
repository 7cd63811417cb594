/*
 * Feeds settings text to ParseNetSettings and checks the fields that come out or, for a broken
 * file, the exact error text. A third test puts the same kind of text into an in-memory file
 * system and calls LoadNetSettings as the directory fills up, so the outcome moves from absent
 * through invalid to valid. Settings are also written with NetSettingsText and parsed again to
 * show that the two functions agree. The error texts are compared whole, so rewording a message or
 * moving a line in the sample texts means changing the expectations too.
 */
#include "net/net_settings.h"

#include <gtest/gtest.h>

#include "platform/mem_file_system.h"

namespace {

const char kMember[] =
    "; the league across the boards\r\n"
    "Network  QLEAGUE\r\n"
    "Address  21:1/101\r\n"
    "BBS      The Crystal Cave\r\n"
    "Role     member\r\n"
    "Hub      21:1/100 s3cret\r\n"
    "Outbound /var/spool/ftn/outb\r\n"
    "Inbound  /var/spool/ftn/inb\r\n";

// The counterpart of kMember: bare LF line ends, setting names in mixed case, the role value in
// capitals, a member with a point, and a Zone that differs from the address's own zone.
const char kHub[] =
    "network qleague\n"
    "ADDRESS 21:1/100\n"
    "bbs Hub Of The League\n"
    "role HUB\n"
    "member 21:1/101 s3cret\n"
    "member 21:1/102.7 other\n"
    "# zone of binkd's main outbound\n"
    "zone 2\n"
    "outbound /out\n"
    "inbound /in\n";

TEST(NetSettings, MemberAndHubFilesRead) {
  std::string error;
  std::optional<NetSettings> member = ParseNetSettings(kMember, error);
  ASSERT_TRUE(member) << error;
  EXPECT_EQ(member->network, "QLEAGUE");
  EXPECT_EQ(member->address, (FtnAddress{21, 1, 101, 0}));
  EXPECT_EQ(member->bbs, "The Crystal Cave");
  EXPECT_FALSE(member->IsHub());
  EXPECT_EQ(member->hub.address, (FtnAddress{21, 1, 100, 0}));
  EXPECT_EQ(member->hub.password, "s3cret");
  EXPECT_EQ(member->outbound, "/var/spool/ftn/outb");
  EXPECT_EQ(member->inbound, "/var/spool/ftn/inb");
  // With no Zone line the zone of 21:1/101 is taken, hence 21.
  EXPECT_EQ(member->defaultZone, 21);
  EXPECT_NE(member->Peer(FtnAddress{21, 1, 100, 0}), nullptr);
  // Another board of the same net is no peer of a member; only its hub is.
  EXPECT_EQ(member->Peer(FtnAddress{21, 1, 102, 0}), nullptr);

  std::optional<NetSettings> hub = ParseNetSettings(kHub, error);
  ASSERT_TRUE(hub) << error;
  EXPECT_TRUE(hub->IsHub());
  ASSERT_EQ(hub->members.size(), 2u);
  EXPECT_EQ(hub->members[1].address, (FtnAddress{21, 1, 102, 7}));
  EXPECT_EQ(hub->members[1].line, 6);
  // The explicit Zone wins over the 21 of the hub's address.
  EXPECT_EQ(hub->defaultZone, 2);
  // The point is part of the match, so the lookup gives 21:1/102.7 in full.
  EXPECT_EQ(hub->Peer(FtnAddress{21, 1, 102, 7})->password, "other");
  // This is the hub's own address, which is not among its members.
  EXPECT_EQ(hub->Peer(FtnAddress{21, 1, 100, 0}), nullptr);

  // What zv_setup writes reads back the same.
  for (const NetSettings& s : {*member, *hub}) {
    std::optional<NetSettings> again = ParseNetSettings(NetSettingsText(s), error);
    ASSERT_TRUE(again) << error;
    // The loop's elements are const, so the line numbers are cleared in a copy.
    NetSettings expected = s;
    // Lines move; everything else stays.
    again->hub.line = expected.hub.line = 0;
    for (auto* list : {&again->members, &expected.members}) {
      for (NetLink& link : *list) link.line = 0;
    }
    // The defaulted comparison covers the line fields as well. NetSettingsText knows nothing of
    // the original's comment lines, so every stored line number has to be zeroed on both sides
    // before the comparison.
    again->outboundLine = expected.outboundLine = again->inboundLine = expected.inboundLine = 0;
    EXPECT_EQ(*again, expected);
  }
}

// Every rule a file can break, with the line and the words the sysop reads.
TEST(NetSettings, EveryBrokenRuleNamesItsLine) {
  const std::string base = "Network Q\nAddress 1:1/2\nBBS B\nRole member\nHub 1:1/1 pw\nOutbound /o\nInbound /i\n";
  const std::string hubBase = "Network Q\nAddress 1:1/1\nBBS B\nRole hub\nMember 1:1/2 pw\nOutbound /o\nInbound /i\n";
  struct Case {
    const char* name;
    // A std::string because many rows are built from a base or from repeated characters.
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"unknown", base + "Colour blue\n", "QUINTARA.NET line 8: unknown setting \"Colour\""},
      {"no value", base + "Zone\n", "QUINTARA.NET line 8: \"Zone\" has no value"},
      {"twice", base + "bbs Other\n", "QUINTARA.NET line 8: \"bbs\" given again (first on line 3)"},
      {"control", base + "; bell \a\n", "QUINTARA.NET line 8: holds a control character"},
      {"long line", base + ";" + std::string(255, 'x') + "\n", "QUINTARA.NET line 8: longer than 255 characters"},
      {"network chars", "Network Q L\n", "QUINTARA.NET line 1: the network's name takes letters, digits, \"-\" and \"_\" only"},
      {"network long", "Network " + std::string(17, 'Q') + "\n", "QUINTARA.NET line 1: the network's name is longer than 16 characters"},
      {"address", "Address 1:1\n", "QUINTARA.NET line 1: \"1:1\" is not an FTN address (zone:net/node or zone:net/node.point)"},
      {"zone 0", "Address 0:1/2\n", "QUINTARA.NET line 1: \"0:1/2\" is not an FTN address (zone:net/node or zone:net/node.point)"},
      {"too big", "Address 1:1/32768\n", "QUINTARA.NET line 1: \"1:1/32768\" is not an FTN address (zone:net/node or zone:net/node.point)"},
      {"bbs long", "BBS " + std::string(31, 'b') + "\n", "QUINTARA.NET line 1: the BBS name is longer than 30 characters"},
      {"role", "Role boss\n", "QUINTARA.NET line 1: the role is \"hub\" or \"member\", not \"boss\""},
      {"no password", "Hub 1:1/1\n", "QUINTARA.NET line 1: the link's password is missing (an address, then the password)"},
      {"two words", "Hub 1:1/1 pass word\n", "QUINTARA.NET line 1: the password is one word; \"word\" follows it"},
      {"dash", "Hub 1:1/1 -\n", "QUINTARA.NET line 1: \"-\" is binkd's word for no password; the link needs one"},
      {"password long", "Hub 1:1/1 " + std::string(41, 'p') + "\n", "QUINTARA.NET line 1: the password is longer than 40 characters"},
      {"zone", "Zone x\n", "QUINTARA.NET line 1: the zone is a number from 1 to 32767"},
      {"missing", "Network Q\n", "QUINTARA.NET: no \"address\" setting"},
      {"no hub", "Network Q\nAddress 1:1/2\nBBS B\nRole member\nOutbound /o\nInbound /i\n", "QUINTARA.NET: a member needs a \"Hub\" setting"},
      {"member on member", base + "Member 1:1/3 pw\n", "QUINTARA.NET line 8: \"Member\" belongs to the hub's settings; this board is a member"},
      {"own hub", "Network Q\nAddress 1:1/1\nBBS B\nRole member\nHub 1:1/1 pw\nOutbound /o\nInbound /i\n", "QUINTARA.NET line 5: the hub's address is this board's own"},
      {"hub on hub", hubBase + "Hub 1:1/9 pw\n", "QUINTARA.NET line 8: \"Hub\" belongs to a member's settings; this board is the hub"},
      {"no members", "Network Q\nAddress 1:1/1\nBBS B\nRole hub\nOutbound /o\nInbound /i\n", "QUINTARA.NET: the hub needs at least one \"Member\" setting"},
      {"member twice", hubBase + "Member 1:1/2 other\n", "QUINTARA.NET line 8: 1:1/2 is a member already (line 5)"},
      {"member is me", hubBase + "Member 1:1/1.0 other\n", "QUINTARA.NET line 8: a member's address is this board's own"},
      {"member before address", "Member 1:1/1 pw\nNetwork Q\nAddress 1:1/1\nBBS B\nRole hub\nOutbound /o\nInbound /i\n", "QUINTARA.NET line 1: a member's address is this board's own"},
      {"huge", std::string(64 * 1024 + 1, ';'), "QUINTARA.NET: larger than 65536 bytes"},
  };
  for (const Case& c : cases) {
    // Fresh for each row, so a message left by the row before can't satisfy the comparison. The
    // row's name is printed on failure, and the remaining rows still run.
    std::string error;
    EXPECT_FALSE(ParseNetSettings(c.text, error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

// The steps build on one file system and depend on their order: each adds just what the previous
// error asked for.
TEST(NetSettings, AbsentFileIsNoNetworkAndMissingDirectoriesAreNamed) {
  platform::MemFileSystem files;
  NetSettingsLoad none = LoadNetSettings(files);
  EXPECT_EQ(none.state, NetSettingsLoad::State::kAbsent);
  // A missing file is a normal state and leaves no error text.
  EXPECT_EQ(none.error, "");

  files.Put("QUINTARA.NET", kMember);
  NetSettingsLoad noDirs = LoadNetSettings(files);
  EXPECT_EQ(noDirs.state, NetSettingsLoad::State::kInvalid);
  // Both directories are missing here, and the outbound is the one reported; the inbound is named
  // only once the outbound exists.
  EXPECT_EQ(noDirs.error, "QUINTARA.NET line 7: the outbound /var/spool/ftn/outb is not a directory");
  files.AddDirectory("/var/spool/ftn/outb");
  EXPECT_EQ(LoadNetSettings(files).error, "QUINTARA.NET line 8: the inbound /var/spool/ftn/inb is not a directory");
  files.AddDirectory("/var/spool/ftn/inb");
  NetSettingsLoad valid = LoadNetSettings(files);
  EXPECT_EQ(valid.state, NetSettingsLoad::State::kValid) << valid.error;
  EXPECT_EQ(valid.settings.bbs, "The Crystal Cave");

  // Replaces the valid file while both directories stay, so the refusal comes from parsing, and
  // its message arrives unchanged.
  files.Put("QUINTARA.NET", "Network Q\n");
  NetSettingsLoad bad = LoadNetSettings(files);
  EXPECT_EQ(bad.state, NetSettingsLoad::State::kInvalid);
  EXPECT_EQ(bad.error, "QUINTARA.NET: no \"address\" setting");
}

}  // namespace
