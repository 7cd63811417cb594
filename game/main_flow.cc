#include "game/main_flow.h"

#include <algorithm>
#include <limits>

#include "door/door_session.h"
#include "door/line_editor.h"
#include "door/output.h"
#include "door/run_visit.h"
#include "door/screen_display.h"
#include "door/sharing_retry.h"
#include "door/start_up.h"
#include "door/time_budget.h"
#include "door/utilities.h"
#include "door/view_help.h"
#include "door/visit_end.h"
#include "formats/config_file.h"
#include "formats/file_names.h"
#include "game/board_render.h"
#include "game/game.h"
#include "game/game_state.h"
#include "game/hands_file.h"
#include "game/play_loop.h"
#include "league/league.h"
#include "league/league_network.h"
#include "league/league_text.h"
#include "platform/env.h"
#include "platform/files.h"
#include "screens/screen_names.h"

namespace {

const char* const kMainMenuKeys = "1234567A";
const char* const kStandingsKeys = "12345";
// With a network of boards, key 8 shows its standings.
const char* const kMainMenuNetKeys = "12345678A";
const char* const kStandingsNetKeys = "123458";

void ClearScreen() { DisplayAt("", 1, 1, 16, 0); }

// Shows a menu screen that the menu's keys may cut short; the key that
// stopped it, or an empty text.
std::string ShowMenuScreen(int screen, const char* keys) {
  {
    MenuScreens menu(keys);
    DisplayScreen(screen, true);
  }
  std::string key = Upper(Session.LastKey);
  if (key.size() != 1 || std::string_view(keys).find(key[0]) == std::string_view::npos) return "";
  return key;
}

// The key that cut the screen short, or the next key of class 1.
std::string MenuKey(std::string& pending) {
  std::string key = pending.empty() ? Upper(GetKey(kLettersDigits)) : pending;
  pending.clear();
  return key;
}

// Keys 2 to 5 of the main menu and of the standings menu: a standings
// screen. True when the menu is to be drawn again after it.
bool ShowStandings(const std::string& key, bool network) {
  if (network && key == "8") {
    ShowNetworkStandings();
  } else if (key == "2") {
    ShowChampions();
  } else if (key == "3") {
    return ShowScoreCard();
  } else if (key == "4") {
    ShowMonthlyChamps();
  } else if (key == "5") {
    ShowMonthlySummary();
  } else {
    return false;
  }
  return true;
}

std::string Cut(const std::string& text, size_t width) { return text.substr(0, std::min(text.size(), width)); }

int ExtraDaysPerDay() { return League.Settings.ExtraDaysPerDay; }

// Make-up days this player has already taken today: this call's, or more
// when earlier calls of the same date took some (ExtraDays counts those of
// the date in LastPlayed).
int ExtraDaysTakenToday() {
  int taken = Game.CallExtraDays;
  const PlayerRec& player = League.Player;
  if (Trim(player.LastPlayed) == TodayDate()) taken = std::max<int>(taken, player.ExtraDays);
  return taken;
}

// "C" between hands: back to the board of the hand that was not won.
FlowStep ContinueHand() {
  Game.HandWon = false;
  ClearMessageBox();
  DisplayScreen(screens::kBoardOverlay, false);
  return FlowStep::kPlay;
}

}  // namespace

void SetGameIdentity() {
  DoorSession& s = Session;
  s.GameTitle = "Quintarra";
  s.GameFileName = kGameFileName;
  s.ProgramPrefix = "ZV";
  s.VersionText = std::string("1.3") + static_cast<char>(171) + " E";
  s.CopyrightText = "Copyright (C) 2026 The Quintarra Door Project";
  s.TimeUsedRow = 8;
  s.TimeUsedCol = 14;
  s.TimeLeftRow = 8;
  s.TimeLeftCol = 29;
  s.TimeFieldFg = 14;
  s.TimeFieldBg = 0;
}

void ReadGameSettings() {
  ProcScope proc("ReadGameSettings", ProcScope::kReportOnly);
  platform::FileSystem& files = *platform::env().files;
  // The file start-up has read lines 1 to 11 from.
  std::string path = ConfigFileName(Session.GameFileName);
  PlaySettings read = Guarded([&] { return ReadPlaySettings(files, path, SharedMode()); });
  GameSettings& settings = League.Settings;
  settings.HandsPerDay = read.HandsPerDay;
  settings.ExtraDaysPerDay = static_cast<int>(std::clamp<int64_t>(read.ExtraDaysPerDay, std::numeric_limits<int>::min(),
                                                                   std::numeric_limits<int>::max()));
  settings.PlayAheadDay = read.PlayAheadDay;
  settings.PlayAheadDayRead = read.PlayAheadDay;
}

void QuintaraMain() {
  Hooks.ExitSequence = [] { ExitSequence(); };
  Hooks.ClearMessageBox = [] { ClearMessageBox(); };
  // The one place a visit's end arrives: the exit sequence runs from here.
  RunVisit([] {
    SetGameIdentity();
    StartUp();
    Session.SessionStage = 2;
    Session.ShowTimeFields = false;
    ReadGameSettings();
    DisplayAnsAsc();
    DailyMaintenance();
    FindPlayer();
    MainMenu();
    OpenPlayerDay();
    OnLineLogIn(League.Player, League.Online);
    if (!League.CanPlayToday) Game.MakeUpMode = CheckPlayOptions();
    RunGame(FlowStep::kGamePanel);
  });
}

FlowStep AfterPlay(PlayExit exit) {
  switch (exit) {
    case PlayExit::kHandOver:
      return FlowStep::kBetweenHands;
    case PlayExit::kStandings:
      StandingsMenu();
      Game.RedrawOnly = true;
      Session.ShowTimeFields = true;
      return FlowStep::kGamePanel;
    case PlayExit::kRedrawPanel:
      break;
  }
  return FlowStep::kGamePanel;
}

void RunGame(FlowStep step) {
  for (;;) {
    switch (step) {
      case FlowStep::kGamePanel:
        ShowGamePanel();
        step = Game.MakeUpMode > 0 ? FlowStep::kMakeUpOffer : FlowStep::kStartHand;
        break;
      case FlowStep::kRefreshPanel:
        RefreshGamePanel();
        step = Game.MakeUpMode > 0 ? FlowStep::kMakeUpOffer : FlowStep::kStartHand;
        break;
      case FlowStep::kStartHand:
        StartHand();
        step = FlowStep::kPlay;
        break;
      case FlowStep::kPlay:
        step = AfterPlay(PlayLoop());
        break;
      case FlowStep::kBetweenHands:
        step = BetweenHands();
        break;
      case FlowStep::kMakeUpOffer:
        step = MakeUpOffer();
        break;
      case FlowStep::kLeave:
        LeaveGame();
    }
  }
}

void MainMenu() {
  const bool network = NetworkConfigured();
  for (;;) {
    std::string pending = ShowMenuScreen(screens::kMainMenu, network ? kMainMenuNetKeys : kMainMenuKeys);
    if (network) DisplayScreen(screens::kMainMenuNetwork, false);
    bool showAgain = false;
    while (!showAgain) {
      std::string key = MenuKey(pending);
      if (key == "1") {
        ClearScreen();
        return;
      }
      if (key == "6") {
        ViewHelp(8, screens::kHelp1TheGame);
        showAgain = true;
      } else if (key == "7") {
        ConfirmQuit();
      } else if (key == "A") {
        Session.ColorMode = static_cast<int16_t>(Session.ColorMode == 1 ? 2 : 1);
        showAgain = true;
      } else {
        showAgain = ShowStandings(key, network);
      }
    }
  }
}

void ConfirmQuit() {
  DisplayScreen(screens::kQuitQuestion, false);
  for (;;) {
    std::string key = Upper(GetKey(kLetters));
    if (key == "Y") {
      ClearScreen();
      EndVisit(ExitReason::kQuitBeforePlaying);
    }
    if (key == "N") {
      DisplayScreen(screens::kMenuPrompt, false);
      return;
    }
  }
}

void StandingsMenu() {
  SavePlayer();
  const bool network = NetworkConfigured();
  for (;;) {
    std::string pending = ShowMenuScreen(screens::kStandingsMenu, network ? kStandingsNetKeys : kStandingsKeys);
    if (network) DisplayScreen(screens::kStandingsNetwork, false);
    bool showAgain = false;
    while (!showAgain) {
      std::string key = MenuKey(pending);
      if (key == "1") return;
      showAgain = ShowStandings(key, network);
    }
  }
}

void ShowGamePanel() {
  DisplayScreen(screens::kGamePanel, true);
  DisplayAt(Cut(Session.UserName, 23), 2, 11, 14, 0);
  RefreshGamePanel();
}

void RefreshGamePanel() {
  const PlayerRec& player = League.Player;
  const ChampRec& champs = League.Champs;
  size_t d = PlayDayIndex();
  DisplayAt(MonthName(0) + " " + DaySymbol(League.PlayDay) + " ", 5, 18, 14, 0);
  DisplayAt(Cut(champs.DayChampName[d], 23), 13, 11, 14, 0);
  DisplayAt(std::to_string(player.DaysPlayed), 6, 18, 14, 0);
  // The count shrinks after a make-up day: a blank covers the digit it loses.
  DisplayAt(std::to_string(std::max(League.MissedDays, 0)) + " ", 6, 29, -1, 0);
  DisplayAt(std::to_string(player.Wins), 7, 20, -1, -1);
  DisplayAt(std::to_string(player.FreeHands), 7, 29, -1, -1);
  Session.ShowTimeFields = true;
  UpdateTimeLeft(true, false);
  ShowScores();
  DisplayAt(ScoreText(champs.DayChampScore[d]), 14, 21, 14, 0);
}

void StartHand() {
  HandState& hand = Game.Hand;
  if (!Game.RedrawOnly) {
    PlayerRec& player = League.Player;
    size_t d = PlayDayIndex();
    player.HandsPlayed[d] = static_cast<int16_t>(player.HandsPlayed[d] + 1);
    Game.HandWon = false;
    hand.CursorColumn = 1;
    hand.Discards = 0;
    hand.FreeCardUsed = false;
    hand.StockLeft = 0;
    hand.NextDeal = 0;
    hand.TopCards.fill(0);
    hand.ClearBoard();
    PrepareHand();
  }
  ShowHandCounts();
  DealFirstCards();
  DisplayScreen(screens::kBoardOverlay, false);
  ShowFreeCardLabel();
  Game.RedrawOnly = false;
  OnLineUpDate(League.Player, League.Online);
  DrawCursor();
}

FlowStep BetweenHands() {
  PlayerRec& player = League.Player;
  size_t d = PlayDayIndex();
  if (player.HandsPlayed[d] < player.HandsAllowed[d]) {
    DisplayAt(std::to_string(player.HandsAllowed[d] - player.HandsPlayed[d]), 17, 11, 15, 0);
    DisplayScreen(Game.HandWon ? screens::kWonHandsLeft : screens::kLostHandsLeft, false);
    for (;;) {
      std::string key = Upper(GetKey(kLettersDigits));
      if (key == "P") {
        Game.HandWon = false;
        SavePlayer();
        ClearMessageBox();
        DisplayAt("Preparing Board", 18, 11, 14, 0);
        DisplayHere("...", 15, -1);
        ClearBoardArea();
        DisplayAt(std::string(18, ' '), 18, 11, -1, -1);
        return FlowStep::kStartHand;
      }
      if (key == "Q") {
        SavePlayer();
        UpdateChamps();
        Game.HandWon = false;
        return FlowStep::kLeave;
      }
      if (key == "C" && !Game.HandWon) return ContinueHand();
    }
  }
  DisplayScreen(Game.HandWon ? screens::kWonNoHands : screens::kLostNoHands, false);
  for (;;) {
    std::string key = Upper(GetKey(kLettersDigits));
    if (key == "Q") {
      Game.HandWon = false;
      SavePlayer();
      UpdateChamps();
      return FlowStep::kMakeUpOffer;
    }
    if (key == "C" && !Game.HandWon) return ContinueHand();
  }
}

FlowStep MakeUpOffer() {
  GameSettings& settings = League.Settings;
  PlayerRec& player = League.Player;
  if (League.MissedDays > 0) {
    settings.PlayAheadDay = 32;
  } else {
    if (League.Today < settings.PlayAheadDay) return FlowStep::kLeave;
    if (player.DaysPlayed >= DaysInMonth()) return FlowStep::kLeave;
  }
  if (ExtraDaysTakenToday() >= ExtraDaysPerDay()) return FlowStep::kLeave;
  if (Game.MakeUpMode == 0) {
    ClearMessageBox();
    DisplayScreen(screens::kMakeUpDay, false);
    for (;;) {
      std::string key = Upper(GetKey(kLettersDigits));
      if (key == "Y") break;
      if (key == "N") return FlowStep::kLeave;
    }
  }
  bool aheadAllowed = League.Today >= settings.PlayAheadDay;
  ClearBoardArea();
  ClearMessageBox();
  int day = ShowMakeUpDays(aheadAllowed, ExtraDaysPerDay(), League.Today, player);
  if (day <= 0 || day > 31) return FlowStep::kLeave;

  auto d = static_cast<size_t>(day);
  player.DayPlayed[d] = true;
  // ExtraDays counts the make-up days of the date in LastPlayed: a day
  // opened today starts today's count.
  std::string today = TodayDate();
  if (Trim(player.LastPlayed) != today) {
    player.LastPlayed = today;
    player.ExtraDays = 0;
  }
  ++player.ExtraDays;
  ++Game.CallExtraDays;
  settings.PlayAheadDay = settings.PlayAheadDayRead;
  --League.MissedDays;
  League.PlayDay = day;
  if (player.HandsPlayed[d] == 0) ++player.DaysPlayed;
  SavePlayer();

  Game.HandWon = false;
  Game.RedrawOnly = false;
  Game.MakeUpMode = 0;
  ClearBoardArea();
  DisplayAt(std::string(13, ' '), 10, 21, -1, -1);
  DisplayAt(std::string(13, ' '), 11, 21, -1, -1);
  DisplayAt(std::string(23, ' '), 13, 11, -1, -1);
  DisplayAt(std::string(13, ' '), 14, 21, -1, -1);
  return FlowStep::kRefreshPanel;
}

void LeaveGame() {
  Session.ShowTimeFields = false;
  ClearMessageBox();
  DisplayScreen(screens::kStandingsFirst, false);
  for (;;) {
    std::string key = Upper(GetKey(kLettersDigits));
    if (key == "Y") {
      StandingsMenu();
      break;
    }
    if (key == "N") break;
  }
  ClearScreen();
  EndVisit(ExitReason::kNormalExit);
}
