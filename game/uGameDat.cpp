#include "game/uGameDat.h"

#include <cmath>
#include <cstring>

#include "core/uErrorLog.h"
#include "core/uLanguage.h"
#include "core/uOptions.h"
#include "core/uPaths.h"

namespace selv {

TGameDat GameDat;
THiScoreRec PendingHiScore;

namespace {

// Offsets inside a player record.
constexpr size_t kName = 0x0000, kLevel = 0x000C, kLives = 0x0010, kStartLives = 0x0014, kScore = 0x0018,
                 kStartScore = 0x001C, kBonuses = 0x0020, kStartBonuses = 0x0050, kSavedTime = 0x0080,
                 kSavedXX = 0x0084, kLevelChips = 0x00A4, kLevelChains = 0x00A8, kLevelMaxChain = 0x00AC,
                 kCurrentChain = 0x00B0, kLevelSlices = 0x00B4, kLevelBonuses = 0x00B8, kSavedGame = 0x00BC,
                 kSavedBoard = 0x00C0, kSliceStates = 0x60C0, kHintShown = 0x6140, kTotalChips = 0x6158,
                 kTotalChains = 0x615C, kTotalBonuses = 0x6160, kTotalSlices = 0x6164, kBestChain = 0x6168,
                 kTotalTime = 0x616C, kTotalLives = 0x6170, kShowHelpCopy = 0x6174, kDragNDropCopy = 0x6175;

static_assert(kSavedBoard + kGridImageSize == kSliceStates);
static_assert(kSliceStates + 128 == kHintShown);
static_assert(kDragNDropCopy + 3 == kPlayerRecSize);
static_assert(kPlayersOffset + kMaxPlayers * kPlayerRecSize == kHiScoresOffset);
static_assert(kHiScoresOffset + kHiScoreRows * kHiScoreRecSize == kGameDatSize);

const int32_t kDefaultScores[kHiScoreRows] = {250000, 200000, 150000, 120000, 100000,
                                               80000,  60000,  40000,  20000,  10000};

class Writer {
 public:
  explicit Writer(std::string& b) : b_(b) {}
  void U8(size_t off, uint8_t v) { b_[off] = static_cast<char>(v); }
  void I32(size_t off, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) b_[off + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
  }
  void F32(size_t off, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    I32(off, static_cast<int32_t>(u));
  }
  void Name(size_t off, const std::string& s) {
    size_t n = s.size() < kNameLength ? s.size() : kNameLength;
    U8(off, static_cast<uint8_t>(n));
    for (size_t i = 0; i < n; ++i) b_[off + 1 + i] = s[i];
  }

 private:
  std::string& b_;
};

class Reader {
 public:
  explicit Reader(const std::string& b) : b_(b) {}
  uint8_t U8(size_t off) const { return static_cast<uint8_t>(b_[off]); }
  int32_t I32(size_t off) const {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(U8(off + i)) << (8 * i);
    return static_cast<int32_t>(u);
  }
  float F32(size_t off) const {
    uint32_t u = static_cast<uint32_t>(I32(off));
    float v;
    std::memcpy(&v, &u, 4);
    return v;
  }
  // A length byte above 11 is read as 11.
  std::string Name(size_t off) const {
    size_t n = U8(off);
    if (n > kNameLength) n = kNameLength;
    return b_.substr(off + 1, n);
  }

 private:
  const std::string& b_;
};

void WritePlayer(Writer& w, size_t base, const TPlayerRec& p) {
  w.Name(base + kName, p.Name);
  w.I32(base + kLevel, p.Level);
  w.I32(base + kLives, p.Lives);
  w.I32(base + kStartLives, p.StartLives);
  w.I32(base + kScore, p.Score);
  w.I32(base + kStartScore, p.StartScore);
  for (int k = 1; k <= 12; ++k) {
    w.I32(base + kBonuses + 4 * (k - 1), p.Bonuses[k]);
    w.I32(base + kStartBonuses + 4 * (k - 1), p.StartBonuses[k]);
  }
  w.F32(base + kSavedTime, p.SavedTime);
  for (int s = 1; s <= 2; ++s) {
    w.I32(base + kSavedXX + 8 * (s - 1), p.SavedXX[s].Kind);
    w.F32(base + kSavedXX + 8 * (s - 1) + 4, p.SavedXX[s].Time);
  }
  w.I32(base + kLevelChips, p.LevelChips);
  w.I32(base + kLevelChains, p.LevelChains);
  w.I32(base + kLevelMaxChain, p.LevelMaxChain);
  w.I32(base + kCurrentChain, p.CurrentChain);
  w.I32(base + kLevelSlices, p.LevelSlices);
  w.I32(base + kLevelBonuses, p.LevelBonuses);
  w.U8(base + kSavedGame, p.SavedGame);
  TGridImage grid;
  GridToImage(p.SavedBoard, grid);
  for (size_t i = 0; i < grid.size(); ++i) w.U8(base + kSavedBoard + i, grid[i]);
  for (int i = 1; i <= 128; ++i) w.U8(base + kSliceStates + (i - 1), p.SliceStates[i]);
  for (int i = 0; i < kHintCount; ++i) w.U8(base + kHintShown + i, p.HintShown[i]);
  w.I32(base + kTotalChips, p.TotalChips);
  w.I32(base + kTotalChains, p.TotalChains);
  w.I32(base + kTotalBonuses, p.TotalBonuses);
  w.I32(base + kTotalSlices, p.TotalSlices);
  w.I32(base + kBestChain, p.BestChain);
  w.I32(base + kTotalTime, p.TotalTime);
  w.I32(base + kTotalLives, p.TotalLives);
  w.U8(base + kShowHelpCopy, p.ShowHelp);
  w.U8(base + kDragNDropCopy, p.DragNDrop);
}

void ReadPlayer(const Reader& r, const std::string& image, size_t base, TPlayerRec& p) {
  p.Name = r.Name(base + kName);
  p.Level = r.I32(base + kLevel);
  p.Lives = r.I32(base + kLives);
  p.StartLives = r.I32(base + kStartLives);
  p.Score = r.I32(base + kScore);
  p.StartScore = r.I32(base + kStartScore);
  p.Bonuses[0] = p.StartBonuses[0] = 0;
  for (int k = 1; k <= 12; ++k) {
    p.Bonuses[k] = r.I32(base + kBonuses + 4 * (k - 1));
    p.StartBonuses[k] = r.I32(base + kStartBonuses + 4 * (k - 1));
  }
  p.SavedTime = r.F32(base + kSavedTime);
  p.SavedXX[0] = TSavedXX{};
  for (int s = 1; s <= 2; ++s) {
    p.SavedXX[s].Kind = r.I32(base + kSavedXX + 8 * (s - 1));
    p.SavedXX[s].Time = r.F32(base + kSavedXX + 8 * (s - 1) + 4);
  }
  p.LevelChips = r.I32(base + kLevelChips);
  p.LevelChains = r.I32(base + kLevelChains);
  p.LevelMaxChain = r.I32(base + kLevelMaxChain);
  p.CurrentChain = r.I32(base + kCurrentChain);
  p.LevelSlices = r.I32(base + kLevelSlices);
  p.LevelBonuses = r.I32(base + kLevelBonuses);
  p.SavedGame = r.U8(base + kSavedGame);
  TGridImage grid;
  std::memcpy(grid.data(), image.data() + base + kSavedBoard, grid.size());
  p.SavedBoard = TNetGrid{};
  if (!ImageToGrid(grid, p.SavedBoard)) {
    // A board that the rules cannot hold is dropped with the saved level it belongs to.
    p.SavedBoard = TNetGrid{};
    p.SavedGame = 0;
  }
  p.SliceStates[0] = 0;
  for (int i = 1; i <= 128; ++i) p.SliceStates[i] = r.U8(base + kSliceStates + (i - 1));
  for (int i = 0; i < kHintCount; ++i) p.HintShown[i] = r.U8(base + kHintShown + i);
  p.TotalChips = r.I32(base + kTotalChips);
  p.TotalChains = r.I32(base + kTotalChains);
  p.TotalBonuses = r.I32(base + kTotalBonuses);
  p.TotalSlices = r.I32(base + kTotalSlices);
  p.BestChain = r.I32(base + kBestChain);
  p.TotalTime = r.I32(base + kTotalTime);
  p.TotalLives = r.I32(base + kTotalLives);
  p.ShowHelp = r.U8(base + kShowHelpCopy);
  p.DragNDrop = r.U8(base + kDragNDropCopy);
}

float VolumeInRange(float v) {
  if (std::isnan(v)) return 0.75f;
  return v < 0 ? 0.0f : (v > 1 ? 1.0f : v);
}

// Logging must not turn a failed file operation into an escaping exception.
void TryLogAndTell(const std::string& text) {
  try {
    LogAndTell(text);
  } catch (const std::exception&) {
  }
}

std::string CutName(const std::string& name) { return name.size() > kNameLength ? name.substr(0, kNameLength) : name; }

}  // namespace

std::string GameDatToImage(const TGameDat& d) {
  std::string b(kGameDatSize, '\0');
  Writer w(b);
  w.F32(0x04, d.SoundVolume);
  w.F32(0x08, d.MusicVolume);
  w.U8(0x0C, d.FullScreen);
  w.U8(0x0D, d.ShowHelp);
  w.U8(0x0E, d.DragNDrop);
  w.I32(0x10, d.PlayerCount);
  w.I32(0x14, d.CurrentPlayer);
  for (int k = 1; k <= kMaxPlayers; ++k) WritePlayer(w, kPlayersOffset + (k - 1) * kPlayerRecSize, d.Players[k]);
  for (int i = 1; i <= kHiScoreRows; ++i) {
    size_t base = kHiScoresOffset + (i - 1) * kHiScoreRecSize;
    w.Name(base, d.HiScores[i].Name);
    w.I32(base + 12, d.HiScores[i].Level);
    w.I32(base + 16, d.HiScores[i].Score);
  }
  return b;
}

bool ImageToGameDat(const std::string& image, TGameDat& d) {
  if (image.size() < kGameDatSize) return false;
  Reader r(image);
  d.SoundVolume = VolumeInRange(r.F32(0x04));
  d.MusicVolume = VolumeInRange(r.F32(0x08));
  d.FullScreen = r.U8(0x0C);
  d.ShowHelp = r.U8(0x0D);
  d.DragNDrop = r.U8(0x0E);
  d.PlayerCount = r.I32(0x10);
  if (d.PlayerCount < 0) d.PlayerCount = 0;
  if (d.PlayerCount > kMaxPlayers) d.PlayerCount = kMaxPlayers;
  d.CurrentPlayer = r.I32(0x14);
  if (d.CurrentPlayer < 0 || d.CurrentPlayer > kMaxPlayers) d.CurrentPlayer = 0;
  d.Players[0] = TPlayerRec{};
  for (int k = 1; k <= kMaxPlayers; ++k) ReadPlayer(r, image, kPlayersOffset + (k - 1) * kPlayerRecSize, d.Players[k]);
  d.HiScores[0] = THiScoreRec{};
  for (int i = 1; i <= kHiScoreRows; ++i) {
    size_t base = kHiScoresOffset + (i - 1) * kHiScoreRecSize;
    d.HiScores[i].Name = r.Name(base);
    d.HiScores[i].Level = r.I32(base + 12);
    d.HiScores[i].Score = r.I32(base + 16);
  }
  return true;
}

void DefaultGameDat() {
  GameDat = TGameDat{};
  GameDat.ShowHelp = 1;
  std::string nobody;
  GetText("TEXT_Nobody", nobody);
  for (int i = 1; i <= kHiScoreRows; ++i) {
    GameDat.HiScores[i].Name = CutName(nobody);
    GameDat.HiScores[i].Level = 0;
    GameDat.HiScores[i].Score = kDefaultScores[i - 1];
  }
  GameDat.SoundVolume = 0.75f;
  GameDat.MusicVolume = 0.75f;
  GameDat.FullScreen = 1;
}

void LoadGameDat() {
  if (!FileExists(GameDatFile)) {
    DefaultGameDat();
    return;
  }
  std::string image;
  if (!ReadWholeFile(GameDatFile, image) || !ImageToGameDat(image, GameDat)) {
    TryLogAndTell("uGameDat.LoadGameDat: Bad data file, defaults used \"" + GameDatFile + "\"");
    DefaultGameDat();
  }
}

bool SaveGameDat() {
  bool ok = false;
  try {
    ok = CreateDirGame(PlayerDataDir) && WriteFileAtomic(GameDatFile, GameDatToImage(GameDat));
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) TryLogAndTell("uGameDat.SaveGameDat: Cann't save data");
  return ok;
}

TPlayerRec& CurPlayer() {
  int32_t k = GameDat.CurrentPlayer;
  return GameDat.Players[(k >= 1 && k <= kMaxPlayers) ? k : 0];
}

void ResetPlayer(int32_t k) {
  if (k < 1 || k > kMaxPlayers) return;
  TPlayerRec& p = GameDat.Players[k];
  p = TPlayerRec{};
  p.Level = 0;
  p.Lives = 3;
  p.ShowHelp = 1;
  p.DragNDrop = 0;
}

void RestartPlayer(int32_t k) {
  if (k < 1 || k > kMaxPlayers) return;
  std::string name = GameDat.Players[k].Name;
  auto hints = GameDat.Players[k].HintShown;
  ResetPlayer(k);
  GameDat.Players[k].Name = CutName(name);
  GameDat.Players[k].HintShown = hints;
}

int32_t AddHiScore(const std::string& name, int32_t level, int32_t score) {
  int32_t row = kHiScoreRows;
  for (int32_t i = 1; i <= kHiScoreRows; ++i) {
    if (GameDat.HiScores[i].Score < score) {
      row = i;
      break;
    }
  }
  for (int32_t i = kHiScoreRows; i > row; --i) GameDat.HiScores[i] = GameDat.HiScores[i - 1];
  GameDat.HiScores[row] = THiScoreRec{CutName(name), level, score};
  return row;
}

}  // namespace selv
