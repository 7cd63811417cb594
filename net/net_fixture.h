// Test fixture of the network: boards in memory, each with its own game
// directory, binkd's outbound and inbound, and a mailer that carries the
// attached files from one board's outbound into another's inbound as binkd
// would.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formats/champ_file.h"
#include "formats/player_file.h"
#include "formats/test_league_files.h"
#include "net/league_reader.h"
#include "net/net_settings.h"
#include "net/net_spool.h"
#include "net/network.h"
#include "platform/fake_env.h"
#include "platform/mem_file_system.h"

namespace net_test {

struct Board {
  NetSettings settings;
  platform::MemFileSystem files;
  platform::FakeClock clock{"06-20-2026", 12 * 3600.0};
  platform::FakeWaiter waiter{clock};
  bool down = false;  // its mailer answers no call

  Network Net() { return Network(settings, ".", files, clock, waiter); }

  // The league as the door leaves it in `month`: the champions record naming
  // the month, the players, the month's hands and their mark.
  void League(const std::string& lastMonthDate, const std::vector<PlayerRec>& players) {
    files.Put(league_path::kChamps, EncodeChamps(Champs(1, lastMonthDate)));
    files.Put(league_path::kPlayers, PlayerFile(players));
  }
  // The door's month start: the network's hands for the month when they are
  // here, otherwise hands of its own and the month marked local.
  void BeginMonth(const NetMonth& month) {
    std::optional<std::string> hands = Net().HandsFor(month);
    if (hands) {
      files.Put(league_path::kHands, *hands);
      WriteMonthMark(files, MonthMark{month, true, HandsDigest(*hands)});
    } else {
      files.Put(league_path::kHands, std::string(1166 * 30, '\0'));
      WriteMonthMark(files, MonthMark{month, false, ""});
    }
  }
  std::string Log() const { return files.Get(net_path::kLog); }
  std::vector<std::string> Bad() const {
    std::vector<std::string> out;
    for (const std::string& name : files.FileNames()) {
      if (name.rfind("network/bad/", 0) == 0) out.push_back(name.substr(12));
    }
    return out;
  }
  std::vector<std::string> Inbound() const {
    std::vector<std::string> out;
    for (const std::string& name : files.FileNames()) {
      if (name.rfind("in/", 0) == 0) out.push_back(name.substr(3));
    }
    return out;
  }
};

inline PlayerRec Player(const std::string& name, int64_t points, int days, int wins) {
  PlayerRec p;
  p.PlayerName = name;
  p.MonthScore = points * kScoreUnit;
  p.DaysPlayed = static_cast<int16_t>(days);
  p.Wins = static_cast<int16_t>(wins);
  p.LastPlayed = std::string(10, ' ');
  return p;
}

// A hub (1:1/1) and two members (1:1/2 and 1:1/3) of the network "QNET".
class NetWorld {
 public:
  NetWorld() {
    Add("hub", "Role hub\nAddress 1:1/1\nBBS Hub House\nMember 1:1/2 pw2\nMember 1:1/3 pw3\n");
    Add("two", "Role member\nAddress 1:1/2\nBBS Second Board\nHub 1:1/1 pw2\n");
    Add("three", "Role member\nAddress 1:1/3\nBBS Third Board\nHub 1:1/1 pw3\n");
  }
  Board& operator[](const std::string& name) { return *boards_.at(name); }

  // Everything the boards attached reaches its board, unless that board is
  // down: binkd sends each listed file and removes it ("^"), keeping the
  // file's name; a name already in the inbound gets ".1", ".2" ...
  void Deliver() {
    for (auto& [name, from] : boards_) {
      if (from->down) continue;
      for (const std::string& file : from->files.FileNames()) {
        if (file.rfind("out/", 0) != 0 || file.size() < 4 || file.substr(file.size() - 4) != ".flo") continue;
        Board* to = ByFlo(file);
        if (!to || to->down) continue;
        std::string list = from->files.Get(file);
        size_t pos = 0;
        while (pos < list.size()) {
          size_t end = list.find('\n', pos);
          std::string line = list.substr(pos, end - pos);
          pos = end == std::string::npos ? list.size() : end + 1;
          if (line.empty() || line[0] != '^') continue;
          std::string path = line.substr(1);
          if (!from->files.Has(path)) continue;
          std::string base = path.substr(path.find_last_of('/') + 1);
          std::string target = "in/" + base;
          for (int n = 1; to->files.Has(target); ++n) target = "in/" + base + "." + std::to_string(n);
          to->files.Put(target, from->files.Get(path));
          from->files.Remove(path);
        }
        from->files.Remove(file);
      }
    }
  }
  // Every board's clock.
  void SetDate(const std::string& date) {
    for (auto& [name, board] : boards_) board->clock.Set(date, 12 * 3600.0);
  }

 private:
  void Add(const std::string& name, const std::string& lines) {
    auto board = std::make_unique<Board>();
    std::string error;
    std::optional<NetSettings> s = ParseNetSettings("Network QNET\nOutbound out\nInbound in\n" + lines, error);
    EXPECT_TRUE(s) << error;
    board->settings = *s;
    board->files.AddDirectory("out");
    board->files.AddDirectory("in");
    boards_[name] = std::move(board);
  }
  Board* ByFlo(const std::string& flo) {
    for (auto& [name, board] : boards_) {
      if (flo == FloPath("out", 1, board->settings.address)) return board.get();
    }
    return nullptr;
  }
  platform::FakeEnv env_;
  std::map<std::string, std::unique_ptr<Board>> boards_;
};

// A stop of the program (a reboot, binkd's exec killed) at the n-th write:
// that write and every one after it throw Stopped, which no code of the
// network catches, over the file system of a board.
struct Stopped {};

class StoppingFileSystem : public platform::FileSystem {
 public:
  StoppingFileSystem(platform::FileSystem& inner, int stopAt) : inner_(inner), left_(stopAt) {}
  bool stopped() const { return stopped_; }
  // Writes made before the stop.
  int writes() const { return writes_; }

  std::unique_ptr<platform::File> Open(const std::string& path, platform::Access access, platform::Share share) override {
    return std::make_unique<StoppingFile>(*this, inner_.Open(path, access, share));
  }
  bool Exists(const std::string& path) override { return inner_.Exists(path); }
  bool IsDirectory(const std::string& path) override { return inner_.IsDirectory(path); }
  void Rename(const std::string& from, const std::string& to) override {
    Write();
    inner_.Rename(from, to);
  }
  void Remove(const std::string& path) override {
    Write();
    inner_.Remove(path);
  }
  std::string FollowLinks(const std::string& path) override { return inner_.FollowLinks(path); }
  std::optional<platform::FileAttributes> Attributes(const std::string& path) override { return inner_.Attributes(path); }
  std::vector<std::string> ListFiles(const std::string& dir) override { return inner_.ListFiles(dir); }
  std::vector<std::string> ListEntries(const std::string& dir) override { return inner_.ListEntries(dir); }
  void MakeDirectory(const std::string& path) override {
    Write();
    inner_.MakeDirectory(path);
  }
  bool CreateNew(const std::string& path, std::string_view content) override {
    Write();
    return inner_.CreateNew(path, content);
  }
  platform::TemporaryFile CreateTemporary(const std::string& beside) override {
    Write();
    platform::TemporaryFile temp = inner_.CreateTemporary(beside);
    temp.file = std::make_unique<StoppingFile>(*this, std::move(temp.file));
    return temp;
  }
  std::string CurrentDirectory() override { return inner_.CurrentDirectory(); }

 private:
  class StoppingFile : public platform::File {
   public:
    StoppingFile(StoppingFileSystem& fs, std::unique_ptr<platform::File> inner) : fs_(fs), inner_(std::move(inner)) {}
    uint64_t Size() override { return inner_->Size(); }
    std::string ReadAt(uint64_t offset, size_t n) override { return inner_->ReadAt(offset, n); }
    void WriteAt(uint64_t offset, std::string_view data) override {
      fs_.Write();
      inner_->WriteAt(offset, data);
    }
    void Append(std::string_view data) override {
      fs_.Write();
      inner_->Append(data);
    }
    void Truncate(uint64_t size) override {
      fs_.Write();
      inner_->Truncate(size);
    }
    void Sync() override { inner_->Sync(); }
    bool SetAttributes(const platform::FileAttributes& attributes) override { return inner_->SetAttributes(attributes); }

   private:
    StoppingFileSystem& fs_;
    std::unique_ptr<platform::File> inner_;
  };

  void Write() {
    if (stopped_ || --left_ <= 0) {
      stopped_ = true;
      throw Stopped{};
    }
    ++writes_;
  }

  platform::FileSystem& inner_;
  int left_;
  bool stopped_ = false;
  int writes_ = 0;
};

}  // namespace net_test
