#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/uNetCell.h"

// The player data file "PlayerData\Game.dat": options, four player profiles and the high-score
// table, one fixed 100,032-byte little-endian image read and written field by field.
namespace selv {

constexpr size_t kGameDatSize = 100032;
constexpr size_t kPlayerRecSize = 24952;
constexpr size_t kHiScoreRecSize = 20;
constexpr size_t kPlayersOffset = 0x18;
constexpr size_t kHiScoresOffset = 0x185F8;
constexpr int32_t kMaxPlayers = 4;
constexpr int32_t kHiScoreRows = 10;
constexpr int32_t kHintCount = 23;
constexpr size_t kNameLength = 11;  // characters of a stored name

struct TSavedXX {
  int32_t Kind = 0;  // 2 = x2, 3 = x3
  float Time = 0;    // remaining ticks
};

struct TPlayerRec {
  std::string Name;  // at most 11 bytes (Windows-1251)
  int32_t Level = 0;
  int32_t Lives = 0;
  int32_t StartLives = 0;
  int32_t Score = 0;
  int32_t StartScore = 0;
  std::array<int32_t, 13> Bonuses{};       // [1..12] by bonus kind
  std::array<int32_t, 13> StartBonuses{};  // [1..12]
  float SavedTime = 0;
  std::array<TSavedXX, 3> SavedXX{};  // [1..2]
  int32_t LevelChips = 0;
  int32_t LevelChains = 0;
  int32_t LevelMaxChain = 0;
  int32_t CurrentChain = 0;
  int32_t LevelSlices = 0;
  int32_t LevelBonuses = 0;
  uint8_t SavedGame = 0;
  TNetGrid SavedBoard;
  std::array<uint8_t, 129> SliceStates{};      // [1..128]
  std::array<uint8_t, kHintCount> HintShown{};  // [0..22]
  int32_t TotalChips = 0;
  int32_t TotalChains = 0;
  int32_t TotalBonuses = 0;
  int32_t TotalSlices = 0;
  int32_t BestChain = 0;
  int32_t TotalTime = 0;  // seconds
  int32_t TotalLives = 0;
  uint8_t ShowHelp = 0;
  uint8_t DragNDrop = 0;
};

struct THiScoreRec {
  std::string Name;
  int32_t Level = 0;
  int32_t Score = 0;
};

struct TGameDat {
  float SoundVolume = 0;  // 0..1
  float MusicVolume = 0;  // 0..1
  uint8_t FullScreen = 0;
  uint8_t ShowHelp = 0;
  uint8_t DragNDrop = 0;  // 1 drag and drop, 0 click swapping
  int32_t PlayerCount = 0;
  int32_t CurrentPlayer = 0;                              // 1..4; 0 none
  std::array<TPlayerRec, kMaxPlayers + 1> Players;        // [1..4]; [0] stands in while no player is current
  std::array<THiScoreRec, kHiScoreRows + 1> HiScores;     // [1..10], best first
};

// Views into the open session's state (game/uGameContext.h).
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the named views into the open context
extern TGameDat& GameDat;
extern THiScoreRec& PendingHiScore;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// The file image of a record (kGameDatSize bytes).
std::string GameDatToImage(const TGameDat& dat);
// Reads the first kGameDatSize bytes of image (false when shorter). Values that would reach outside
// the record are brought into range: player count, current player, name lengths, volumes; a saved
// board with cells out of range drops that player's saved level. Each such change is described in
// notes when given.
bool ImageToGameDat(const std::string& image, TGameDat& dat, std::vector<std::string>* notes = nullptr);

void DefaultGameDat();
// Missing file: defaults. A short or unreadable file is logged, the defaults are used and the file
// is moved aside to the first free name of "Game.dat.bad", "Game.dat.bad2", ... (logged), so that
// no save replaces it; when it cannot be moved, saving is refused until the next load. Values that
// had to be brought into range are logged one line each.
void LoadGameDat();
// Writes a temporary file renamed over Game.dat; false (and one log line) when that fails or when a
// refused file could not be moved aside.
bool SaveGameDat();

// Players[CurrentPlayer]; while no player 1..4 is current, the spare record Players[0].
TPlayerRec& CurPlayer();
void ResetPlayer(int32_t k);
void RestartPlayer(int32_t k);
// Inserts (name, level, score) below the rows with a higher or equal score, or as row 10 when every
// row scores higher; returns the row.
int32_t AddHiScore(const std::string& name, int32_t level, int32_t score);

}  // namespace selv
