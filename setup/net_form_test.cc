// zv_setup's form for the network settings (F3 on the configuration form).
#include "setup/net_form.h"

#include <gtest/gtest.h>

#include "console/key_script.h"
#include "console/test_library.h"
#include "net/net_settings.h"
#include "platform/fake_env.h"
#include "platform/program_state.h"
#include "setup/setup_program.h"

namespace {

constexpr int kF3 = -61;

std::map<int, std::string> MarkerScreens() {
  std::map<int, std::string> screens;
  for (int n : {61, 83, 101}) screens[n] = MarkerScreen(1, 1, Marker(n));
  for (int n = 62; n <= 75; ++n) screens[n] = MarkerScreen(18, 4, Marker(n));
  for (int n : {79, 80, 81, 82, 85, 86}) screens[n] = MarkerScreen(18, 4, Marker(n));
  for (int n = 102; n <= 111; ++n) screens[n] = MarkerScreen(18, 4, Marker(n));
  for (int n = 113; n <= 116; ++n) screens[n] = MarkerScreen(18, 4, Marker(n));
  screens[112] = MarkerScreen(3, 5, Marker(112));
  return screens;
}

class NetFormTest : public ::testing::Test {
 public:
  NetFormTest() {
    platform::ResetProgramState();
    fake.files.Put("QUINTARA.SLB", BuildTestLibrary(MarkerScreens()));
    fake.files.AddDirectory("/spool/out");
    fake.files.AddDirectory("/spool/in");
  }
  // F3 on the configuration form, the keys of the network form, then the
  // configuration form left without saving.
  void Run() {
    KeyScript& s = script;
    s.Key(kF3);
    for (const auto& step : steps_) step(s);
    s.Esc().Char('N');
    try {
      EXPECT_EQ(RunSetupProgram(), 0);
    } catch (const KeyScript::Ended&) {
      ADD_FAILURE() << "the program was still waiting for a key";
    }
    EXPECT_TRUE(script.Done()) << script.Left() << " keys were not read";
  }
  // Types `text` into the field the form is on (clearing it first) and moves
  // to the next one.
  NetFormTest& Type(const std::string& text) {
    steps_.push_back([text](KeyScript& s) { s.Key(key::kAltC).Text(text).Enter(); });
    return *this;
  }
  NetFormTest& Keys(std::function<void(KeyScript&)> step) {
    steps_.push_back(std::move(step));
    return *this;
  }

  platform::FakeEnv fake;
  KeyScript script{fake};
  std::vector<std::function<void(KeyScript&)>> steps_;
};

TEST(NetFormText, ReadWrittenAndErrorsFindTheirField) {
  const std::string text =
      "; notes are dropped\r\nNetwork QNET\r\nAddress 1:1/2\r\nBBS The Cave\r\nRole member\r\nHub 1:1/1 pw\r\n"
      "Outbound /o\r\nInbound /i\r\nZone 2\r\nMember 1:1/9 x\r\n";
  NetFormValues v = NetFormFromText(text);
  EXPECT_EQ(v.fields, (std::array<std::string, 9>{"QNET", "1:1/2", "The Cave", "member", "1:1/1", "pw", "/o", "/i", "2"}));
  ASSERT_EQ(v.members.size(), 1u);
  EXPECT_EQ(v.members[0], (std::pair<std::string, std::string>{"1:1/9", "x"}));
  std::vector<int> fields;
  std::string written = NetFormText(v, fields);
  EXPECT_EQ(written,
            "Network  QNET\r\nAddress  1:1/2\r\nBBS      The Cave\r\nRole     member\r\nHub      1:1/1 pw\r\n"
            "Member   1:1/9 x\r\nOutbound /o\r\nInbound  /i\r\nZone     2\r\n");
  EXPECT_EQ(fields, (std::vector<int>{1, 2, 3, 4, 5, 0, 7, 8, 9}));
  EXPECT_EQ(NetFormFromText(written).fields, v.fields);
  struct Case {
    const char* error;
    int field;
  };
  const Case cases[] = {
      {"QUINTARA.NET line 4: the role is \"hub\" or \"member\", not \"boss\"", 4},
      {"QUINTARA.NET line 5: \"1:1\" is not an FTN address (zone:net/node or zone:net/node.point)", 5},
      {"QUINTARA.NET line 5: the link's password is missing (an address, then the password)", 6},
      {"QUINTARA.NET line 6: \"Member\" belongs to the hub's settings; this board is a member", 0},
      {"QUINTARA.NET: no \"bbs\" setting", 3},
      {"QUINTARA.NET: a member needs a \"Hub\" setting", 5},
      {"QUINTARA.NET: the hub needs at least one \"Member\" setting", 0},
      {"QUINTARA.NET: no \"inbound\" setting", 8},
  };
  for (const Case& c : cases) EXPECT_EQ(NetFormFieldOfError(c.error, fields), c.field) << c.error;
}

// A member's settings typed into the form and saved: the file the network
// reads.
TEST_F(NetFormTest, AMembersSettingsAreSaved) {
  Type("QNET").Type("21:1/101").Type("The Crystal Cave").Type("member").Type("21:1/100").Type("Gr33nFelt");
  Type("/spool/out").Type("/spool/in");
  Keys([](KeyScript& s) { s.Esc().Char('Y'); });
  Run();
  std::string error;
  std::optional<NetSettings> s = ParseNetSettings(fake.files.Get(kNetSettingsFileName), error);
  ASSERT_TRUE(s) << error << fake.files.Get(kNetSettingsFileName);
  EXPECT_EQ(s->network, "QNET");
  EXPECT_EQ(FtnAddressText(s->hub.address), "21:1/100");
  EXPECT_EQ(s->hub.password, "Gr33nFelt");
  EXPECT_EQ(s->bbs, "The Crystal Cave");
  // The form on the way: its own screen, each field's help.
  EXPECT_EQ(script.screens[1].RowText(1, 1, 5), Marker(101));
  EXPECT_EQ(script.screens[1].RowText(18, 4, 5), Marker(102));
}

// The hub's members in the list: added, edited, one removed; and a save
// that the network would refuse is refused with the sysop sent to the
// field, nothing written.
TEST_F(NetFormTest, TheHubsMembersAndARefusedSave) {
  Type("QNET").Type("1:1/1").Type("Hub House").Type("hub");
  Keys([](KeyScript& s) {
    s.Repeat(key::kDown, 5);  // to the members
    s.Enter();                // the list, on the new line
    s.Enter().Text("1:1/2").Enter().Text("pw2").Esc();
    s.Key(key::kDown).Enter().Text("1:1/3").Enter().Text("pw3").Esc();
    s.Key(key::kDown).Enter().Text("1:1/4").Enter().Text("pw4").Esc();
    s.Key(key::kDel);  // 1:1/4 goes
    s.Esc();
    s.Esc().Char('Y');  // refused: no outbound yet
  });
  Type("/spool/out").Type("/spool/in");
  Keys([](KeyScript& s) { s.Esc().Char('Y'); });
  Run();
  std::string error;
  std::optional<NetSettings> s = ParseNetSettings(fake.files.Get(kNetSettingsFileName), error);
  ASSERT_TRUE(s) << error << fake.files.Get(kNetSettingsFileName);
  ASSERT_EQ(s->members.size(), 2u);
  EXPECT_EQ(FtnAddressText(s->members[0].address), "1:1/2");
  EXPECT_EQ(s->members[1].password, "pw3");
  bool told = false;
  for (const platform::TextScreen& screen : script.pauses) {
    told = told || screen.RowText(20, 4, 40).find("no \"outbound\" setting") != std::string::npos;
  }
  EXPECT_TRUE(told);
}

// A file that does not read is shown for mending, with what is wrong; every
// field emptied means no network: saving removes the file.
TEST_F(NetFormTest, ABadFileIsShownAndAnEmptyFormRemovesIt) {
  fake.files.Put(kNetSettingsFileName, "Network QNET\r\nRole boss\r\n");
  Keys([](KeyScript& s) {
    s.Key(key::kAltC).Enter();  // network emptied
    s.Key(key::kDown).Key(key::kDown);
    s.Key(key::kAltC).Enter();  // role emptied
    s.Esc().Char('Y');
  });
  Run();
  const std::string told = "QUINTARA.NET line 2: the role is \"hub\" or \"member\", not \"boss\"";
  bool shown = false;
  for (const platform::TextScreen& screen : script.pauses) {
    shown = shown || screen.RowText(20, 5, static_cast<int>(told.size())) == told;
  }
  EXPECT_TRUE(shown);
  EXPECT_FALSE(fake.files.Has(kNetSettingsFileName));
}

}  // namespace
