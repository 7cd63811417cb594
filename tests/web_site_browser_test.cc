// The web site of a league made by real visits, shown in headless Chromium:
// the page loads, its standings hold the figures the door's own standings
// screen shows for the same files, the month's race is drawn, the hostile
// names of the callers and the board are text, no script runs, and the
// HTML checkers find nothing. The screenshot stays in the build tree
// (web-standings.png).
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/caller_harness.h"

namespace {

using e2e::Mode;
using e2e::Visit;

const char* const kLeagueFiles[] = {"QUINTARA.CFG", "QUINTARA.DAT", "QUINTARA.CHP", "QUINTARA.HND",
                                    "QUINTARA.OLN", "QUINTARA.LOG"};

// The first program of that name in a directory of PATH; "" when none.
std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (size_t at = 0; at <= dirs.size();) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(at, end - at) + "/" + name;
    if (end > at && access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return "";
}

// A Python that has the HTML5 parser: Debian's, where python3-html5lib
// puts it, before another python3 on PATH.
std::string PythonWithHtml5lib() {
  for (std::string python : {std::string("/usr/bin/python3"), OnPath("python3")}) {
    if (python.empty()) continue;
    std::string command = python + " -c 'import html5lib' 2>/dev/null";
    if (std::system(command.c_str()) == 0) return python;
  }
  return "";
}

// Runs `argv` in a session of its own with its output to `out` and its
// errors to `err`, for at most `seconds`; the whole session is ended
// afterwards, so no helper process of it stays. The exit status, or -1.
int RunProgram(const std::vector<std::string>& argv, const std::string& out, const std::string& err, double seconds) {
  e2e::ChildOptions program;
  program.argv = argv;
  program.stdout_path = out;
  program.stderr_path = err;
  program.end_session_on_exit = true;
  return e2e::RunToEnd(program, seconds).value_or(-1);
}

// A visit at `when` (faketime's "@YYYY-MM-DD hh:mm:ss") for `name`, on the
// league of `before`.
void Begin(Visit& visit, const std::string& when, const std::string& name, const e2e::GameDir* before) {
  if (before) {
    for (const char* file : kLeagueFiles) {
      if (before->Exists(file)) visit.dir.Write(file, before->Read(file));
    }
  }
  visit.Begin(when, name);
}

std::string Trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The rows of the door's standings screen (ShowChampions: from row 10, the
// rank in 5 columns, the name in 21, then the month score 12, the bonus 9,
// the total 11, hands won 4, days played 7 and today's score 10).
std::vector<std::vector<std::string>> StandingsRows(const e2e::Caller& caller, size_t players) {
  static const size_t kWidths[] = {5, 21, 12, 9, 11, 4, 7, 10};
  std::vector<std::vector<std::string>> rows;
  for (size_t i = 0; i < players; ++i) {
    const std::string line = caller.screen.RowText(static_cast<int>(10 + i));
    std::vector<std::string> cells;
    size_t at = 0;
    for (size_t width : kWidths) {
      cells.push_back(Trimmed(line.substr(at, width)));
      at += width;
    }
    if (!cells[0].empty() && cells[0].back() == '.') cells[0].pop_back();
    rows.push_back(cells);
  }
  return rows;
}

TEST(WebSiteInBrowser, ShowsTheDoorsStandingsAndRunsNoCallersScript) {
  const std::string chromium = OnPath("chromium");
  if (chromium.empty()) {
    GTEST_SKIP() << "chromium is not installed (tools/setup-machine.sh installs it): the pages are not rendered";
  }
  const std::string python = PythonWithHtml5lib();
  ASSERT_FALSE(python.empty()) << "no python3 with html5lib (tools/setup-machine.sh installs python3-html5lib)";

  // The league, visit by visit: three callers over three days, two with
  // names that are markup, on a board whose name is markup too.
  const std::string kScript = "<script>alert(1)</script>";
  const std::string kAttribute = "\"><img src=x onerror=alert(2)>";
  const std::string kBoard = "Cove & \"Friends\" <script>document.body.dataset.owned=1</script>";
  const struct Play {
    const char* when;
    std::string name;
    int deals;
  } plays[] = {
      {"2026-06-10 10:00:00", kScript, 13},
      {"2026-06-10 11:00:00", kAttribute, 5},
      {"2026-06-11 10:00:00", "Ada Wren", 9},
      {"2026-06-12 10:00:00", kScript, 13},
  };
  std::vector<std::unique_ptr<Visit>> visits;
  for (const Play& play : plays) {
    SCOPED_TRACE(play.when);
    auto visit = std::make_unique<Visit>(Mode::kFossil);
    if (visits.empty()) visit->dir.SetConfigLine(1, kBoard);
    Begin(*visit, play.when, play.name, visits.empty() ? nullptr : &visits.back()->dir);
    if (HasFatalFailure()) return;
    e2e::PlayAHandAndQuit(*visit, play.deals);
    if (HasFatalFailure()) return;
    ASSERT_FALSE(visit->dir.Exists("QUINTARA.ERR")) << visit->dir.Read("QUINTARA.ERR");
    visits.push_back(std::move(visit));
  }
  const std::vector<std::string> names = {"<SCRIPT>ALERT(1)</SCRIPT>", "\"><IMG SRC=X ONERROR=ALERT(2)>", "ADA WREN"};

  // The door's own standings for the same files, then the pages.
  Visit last(Mode::kFossil);
  Begin(last, "2026-06-12 12:00:00", "Tessa Quill", &visits.back()->dir);
  ASSERT_TRUE(last.Answer("2", "ADA WREN", 10));
  last.caller->Settle(300);
  const std::vector<std::vector<std::string>> door = StandingsRows(*last.caller, names.size());
  last.caller->Send(" ");
  ASSERT_TRUE(last.caller->WaitForScreen(e2e::kMainMenuText, 10)) << last.caller->ScreenText();
  ASSERT_TRUE(last.Answer("7", e2e::kQuitQuestionText));
  last.caller->Send("Y");
  ASSERT_EQ(last.Ended(10), 0) << last.caller->ScreenText();
  for (const auto& row : door) EXPECT_FALSE(row[1].empty()) << "a standings row is empty:\n" << last.caller->ScreenText();

  e2e::DoorProcess web;
  e2e::DoorOptions options;
  options.program = "quintara-web";
  options.args = {"www"};
  options.faketime = "@2026-06-12 12:05:00";
  web.Start(last.dir, options);
  ASSERT_EQ(web.WaitExit(20), 0) << last.dir.Read("door.stderr");
  const std::string page = last.dir.File("www/index.html");
  ASSERT_TRUE(std::filesystem::exists(page));

  // The browser: a profile of its own, no network, the sandbox off only
  // for root (it refuses to start as root with it).
  std::vector<std::string> browser = {chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                                      "--disable-background-networking", "--disable-component-update",
                                      "--disable-sync", "--hide-scrollbars", "--enable-logging=stderr", "--v=0",
                                      "--user-data-dir=" + last.dir.File("profile")};
  if (geteuid() == 0) browser.push_back("--no-sandbox");
  const std::string url = "file://" + page;
  std::vector<std::string> dump = browser;
  dump.push_back("--dump-dom");
  dump.push_back(url);
  ASSERT_EQ(RunProgram(dump, last.dir.File("dom.html"), last.dir.File("dom.log"), 60), 0) << last.dir.Read("dom.log");
  const std::string shot = e2e::BinDir() + "/../web-standings.png";
  std::vector<std::string> picture = browser;
  picture.push_back("--window-size=820,1180");
  picture.push_back("--screenshot=" + shot);
  picture.push_back(url);
  ASSERT_EQ(RunProgram(picture, last.dir.File("shot.out"), last.dir.File("shot.log"), 60), 0) << last.dir.Read("shot.log");
  // The page loaded as it is, with no error: nothing failed to load and no
  // script wrote to the console.
  for (const std::string& log : {last.dir.Read("dom.log"), last.dir.Read("shot.log")}) {
    EXPECT_EQ(log.find(":CONSOLE"), std::string::npos) << log;
    EXPECT_EQ(log.find("net::ERR"), std::string::npos) << log;
  }
  const std::string dom = last.dir.Read("dom.html");
  EXPECT_NE(dom.find("<title>Quintarra standings, June 2026 - Cove &amp; \"Friends\" "
                     "&lt;script&gt;document.body.dataset.owned=1&lt;/script&gt;</title>"),
            std::string::npos)
      << dom.substr(0, 600);

  std::string expected;
  for (const auto& row : door) {
    for (size_t i = 0; i < row.size(); ++i) expected += (i ? "\t" : "") + row[i];
    expected += "\n";
  }
  expected += "names\n";
  for (const std::string& name : names) expected += name + "\n";
  last.dir.Write("expected.tsv", expected);
  std::vector<std::string> check = {python, e2e::SourceDir() + "/tests/web_page_check.py", page,
                                    last.dir.File("dom.html"), shot, last.dir.File("expected.tsv")};
  const int status = RunProgram(check, last.dir.File("check.out"), last.dir.File("check.err"), 60);
  EXPECT_EQ(status, 0) << last.dir.Read("check.out") << last.dir.Read("check.err");
  std::printf("%s", last.dir.Read("check.out").c_str());
  std::printf("screenshot: %s\n", std::filesystem::weakly_canonical(shot).c_str());
}

}  // namespace
