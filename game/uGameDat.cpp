/*
 * Turns the options, player profiles and high scores into one fixed-size byte image and back, and
 * keeps that image on disk. VisitPlayer and VisitGameDat name the stored fields and their offsets
 * once, and the Io object passed in decides the direction: Save writes into the string, Load reads
 * from it and notes what it had to correct. LoadGameDat fills the shared GameDat from the file or
 * from DefaultGameDat, and SaveGameDat writes it out unless a refused file still holds the name.
 * The player and high-score functions change GameDat in memory only, so their effect reaches the
 * disk with the next successful SaveGameDat.
 */
#include "game/uGameDat.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/uErrorLog.h"
#include "core/uLanguage.h"
#include "core/uOptions.h"
#include "core/uPaths.h"
#include "core/uUtils.h"
#include "game/uGameContext.h"

namespace selv {

namespace {

// Offsets inside a player record.
constexpr size_t kName = 0x0000, kLevel = 0x000C, kLives = 0x0010, kStartLives = 0x0014, kScore = 0x0018,
                 kStartScore = 0x001C, kBonuses = 0x0020, kStartBonuses = 0x0050, kSavedTime = 0x0080,
                 kSavedXX = 0x0084, kLevelChips = 0x00A4, kLevelChains = 0x00A8, kLevelMaxChain = 0x00AC,
                 kCurrentChain = 0x00B0, kLevelSlices = 0x00B4, kLevelBonuses = 0x00B8, kSavedGame = 0x00BC,
                 kSavedBoard = 0x00C0, kSliceStates = 0x60C0, kHintShown = 0x6140, kTotalChips = 0x6158,
                 kTotalChains = 0x615C, kTotalBonuses = 0x6160, kTotalSlices = 0x6164, kBestChain = 0x6168,
                 kTotalTime = 0x616C, kTotalLives = 0x6170, kShowHelpCopy = 0x6174, kDragNDropCopy = 0x6175;

// These checks tie the hand-written offsets to the sizes they depend on, so a changed board image
// or record count stops the build instead of shifting later fields. Here 0xC0 plus a board image
// of 0x6000 bytes gives 0x60C0.
static_assert(kSavedBoard + kGridImageSize == kSliceStates);
static_assert(kSliceStates + 128 == kHintShown);
// The last flag takes one byte and two unused bytes follow it: 0x6175 + 3 = 0x6178, which is
// 24952.
static_assert(kDragNDropCopy + 3 == kPlayerRecSize);
static_assert(kPlayersOffset + kMaxPlayers * kPlayerRecSize == kHiScoresOffset);
static_assert(kHiScoresOffset + kHiScoreRows * kHiScoreRecSize == kGameDatSize);

constexpr float kDefaultVolume = 0.75f;

const int32_t kDefaultScores[kHiScoreRows] = {250000, 200000, 150000, 120000, 100000,
                                               80000,  60000,  40000,  20000,  10000};

// Header fields of the file.
constexpr size_t kSoundVolume = 0x04, kMusicVolume = 0x08, kFullScreen = 0x0C, kShowHelp = 0x0D, kDragNDrop = 0x0E,
                 kPlayerCount = 0x10, kCurrentPlayer = 0x14;
// Offsets inside a high-score row.
constexpr size_t kHiName = 0, kHiLevel = 12, kHiScore = 16;
// Each SavedXX entry is 8 bytes, Kind first and Time 4 bytes later, so entry 2 has its Kind at
// 0x8C and its Time at 0x90 of the record.
constexpr size_t kSavedXXSize = 8, kSavedXXTime = 4;

// The two directions of the one field table below: Save puts each field at its offset, Load takes
// it from there. Both see the same calls in the same order.
class Save {
 public:
  explicit Save(std::string& b) : b_(b) {}
  void U8(size_t off, uint8_t v) { b_[off] = static_cast<char>(v); }
  // Low byte first on every platform: 250000 is 0x0003D090 and is stored as 90 D0 03 00. The
  // shifts work on the unsigned copy, so negative values keep their bit pattern.
  void I32(size_t off, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) b_[off + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
  }
  void F32(size_t off, float v) { I32(off, std::bit_cast<int32_t>(v)); }
  // Written as it stands; the range is enforced only when loading.
  void Volume(size_t off, float v) { F32(off, v); }
  // A length byte, then at most 11 bytes.
  void Name(size_t off, const std::string& s) {
    // A longer name is cut here, so a 14-byte name is stored as length 11 and its first 11 bytes.
    // After a shorter name the rest of the field keeps the zeros the buffer was created with.
    size_t n = s.size() < kNameLength ? s.size() : kNameLength;
    U8(off, static_cast<uint8_t>(n));
    for (size_t i = 0; i < n; ++i) b_[off + 1 + i] = s[i];
  }
  // The flag is unused when saving; it is in the signature because VisitPlayer makes the same call
  // for Load, which may have to clear it.
  void Board(size_t off, const TNetGrid& grid, uint8_t /*savedGame*/) {
    TGridImage image;
    GridToImage(grid, image);
    std::memcpy(b_.data() + off, image.data(), image.size());
  }

 private:
  // Must already be kGameDatSize bytes long, since the writes go to existing positions and never
  // extend the string.
  std::string& b_;
};

// Where an offset lies, for the notes of the reader.
std::string FieldPlace(size_t off) {
  if (off < kPlayersOffset) return "header";
  // Records count from 1 in the notes: offset 24976 is 24952 bytes past kPlayersOffset, which
  // gives 1 + 1, player 2.
  if (off < kHiScoresOffset) return "player " + IntToText(static_cast<int32_t>((off - kPlayersOffset) / kPlayerRecSize + 1));
  return "high score " + IntToText(static_cast<int32_t>((off - kHiScoresOffset) / kHiScoreRecSize + 1));
}

class Load {
 public:
  Load(const std::string& b, std::vector<std::string>* notes) : b_(b), notes_(notes) {}
  // Does nothing when the caller gave no list, so corrections are made either way.
  void Note(const std::string& text) const {
    if (notes_) notes_->push_back(text);
  }
  void U8(size_t off, uint8_t& v) const { v = static_cast<uint8_t>(b_[off]); }
  void I32(size_t off, int32_t& v) const {
    uint32_t u = 0;
    // The inner cast to uint8_t matters where char is signed: a byte 0x90 would otherwise widen to
    // 0xFFFFFF90 and spoil the higher bytes.
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<uint8_t>(b_[off + i])) << (8 * i);
    v = static_cast<int32_t>(u);
  }
  void F32(size_t off, float& v) const {
    int32_t bits = 0;
    I32(off, bits);
    v = std::bit_cast<float>(bits);
  }
  // Outside 0..1 is brought into range; not a number reads as the default.
  void Volume(size_t off, float& v) const {
    F32(off, v);
    const float read = v;
    // The NaN test has to come first, because clamp compares and a NaN would pass through it
    // unchanged. A stored 1.5 becomes 1.0.
    v = std::isnan(v) ? kDefaultVolume : std::clamp(v, 0.0f, 1.0f);
    // Written as a negated equality so that NaN, which equals nothing, is also noted.
    if (!(v == read)) Note("volume at offset " + IntToText(static_cast<int32_t>(off)) + " brought into 0..1");
  }
  // A length byte above 11 is read as 11.
  void Name(size_t off, std::string& s) const {
    size_t n = static_cast<uint8_t>(b_[off]);
    if (n > kNameLength) {
      Note("name length " + IntToText(static_cast<int32_t>(n)) + " of " + FieldPlace(off) + " cut to 11");
      n = kNameLength;
    }
    s = b_.substr(off + 1, n);
  }
  // A board that the rules cannot hold is dropped with the saved level it belongs to.
  void Board(size_t off, TNetGrid& grid, uint8_t& savedGame) const {
    TGridImage image;
    std::memcpy(image.data(), b_.data() + off, image.size());
    grid = TNetGrid{};
    // The grid is emptied again on failure so that no partly read cells remain. The rest of the
    // player's record is kept, and a note is made only if there was a saved level to lose.
    if (!ImageToGrid(image, grid)) {
      grid = TNetGrid{};
      if (savedGame) Note("saved board of " + FieldPlace(off) + " dropped with its saved level");
      savedGame = 0;
    }
  }

 private:
  const std::string& b_;
  std::vector<std::string>* notes_;
};

// The field table of a player record; P is TPlayerRec, const when saving.
template <class Io, class P>
void VisitPlayer(Io& io, size_t at, P& p) {
  io.Name(at + kName, p.Name);
  io.I32(at + kLevel, p.Level);
  io.I32(at + kLives, p.Lives);
  io.I32(at + kStartLives, p.StartLives);
  io.I32(at + kScore, p.Score);
  io.I32(at + kStartScore, p.StartScore);
  // Index 0 has no place in the file, hence k - 1: bonus 1 lies at 0x20 and bonus 12 at 0x4C of
  // the record.
  for (size_t k = 1; k < p.Bonuses.size(); ++k) {
    io.I32(at + kBonuses + 4 * (k - 1), p.Bonuses[k]);
    io.I32(at + kStartBonuses + 4 * (k - 1), p.StartBonuses[k]);
  }
  io.F32(at + kSavedTime, p.SavedTime);
  for (size_t s = 1; s < p.SavedXX.size(); ++s) {
    io.I32(at + kSavedXX + kSavedXXSize * (s - 1), p.SavedXX[s].Kind);
    io.F32(at + kSavedXX + kSavedXXSize * (s - 1) + kSavedXXTime, p.SavedXX[s].Time);
  }
  io.I32(at + kLevelChips, p.LevelChips);
  io.I32(at + kLevelChains, p.LevelChains);
  io.I32(at + kLevelMaxChain, p.LevelMaxChain);
  io.I32(at + kCurrentChain, p.CurrentChain);
  io.I32(at + kLevelSlices, p.LevelSlices);
  io.I32(at + kLevelBonuses, p.LevelBonuses);
  // Must come before Board: when loading, Board may set SavedGame to 0, and reading the flag
  // afterwards would bring the dropped level back.
  io.U8(at + kSavedGame, p.SavedGame);
  io.Board(at + kSavedBoard, p.SavedBoard, p.SavedGame);
  for (size_t i = 1; i < p.SliceStates.size(); ++i) io.U8(at + kSliceStates + (i - 1), p.SliceStates[i]);
  for (size_t i = 0; i < p.HintShown.size(); ++i) io.U8(at + kHintShown + i, p.HintShown[i]);
  io.I32(at + kTotalChips, p.TotalChips);
  io.I32(at + kTotalChains, p.TotalChains);
  io.I32(at + kTotalBonuses, p.TotalBonuses);
  io.I32(at + kTotalSlices, p.TotalSlices);
  io.I32(at + kBestChain, p.BestChain);
  io.I32(at + kTotalTime, p.TotalTime);
  io.I32(at + kTotalLives, p.TotalLives);
  io.U8(at + kShowHelpCopy, p.ShowHelp);
  io.U8(at + kDragNDropCopy, p.DragNDrop);
}

// The field table of the whole file; D is TGameDat, const when saving. Entries [0] of the player
// and high-score arrays are not stored.
template <class Io, class D>
void VisitGameDat(Io& io, D& d) {
  io.Volume(kSoundVolume, d.SoundVolume);
  io.Volume(kMusicVolume, d.MusicVolume);
  io.U8(kFullScreen, d.FullScreen);
  io.U8(kShowHelp, d.ShowHelp);
  io.U8(kDragNDrop, d.DragNDrop);
  io.I32(kPlayerCount, d.PlayerCount);
  io.I32(kCurrentPlayer, d.CurrentPlayer);
  // Player 2 starts at 0x18 + 24952 = 24976, so its Level is read from 24988.
  for (int k = 1; k <= kMaxPlayers; ++k) VisitPlayer(io, kPlayersOffset + (k - 1) * kPlayerRecSize, d.Players[k]);
  for (int i = 1; i <= kHiScoreRows; ++i) {
    size_t at = kHiScoresOffset + (i - 1) * kHiScoreRecSize;
    io.Name(at + kHiName, d.HiScores[i].Name);
    io.I32(at + kHiLevel, d.HiScores[i].Level);
    io.I32(at + kHiScore, d.HiScores[i].Score);
  }
}

// Cuts by bytes, to the same limit that the file's name field has.
std::string CutName(const std::string& name) { return name.size() > kNameLength ? name.substr(0, kNameLength) : name; }

}  // namespace

std::string GameDatToImage(const TGameDat& d) {
  // Starting from zeros gives every byte that no field covers a fixed value, so equal data gives
  // equal images.
  std::string b(kGameDatSize, '\0');
  Save io(b);
  VisitGameDat(io, d);
  return b;
}

bool ImageToGameDat(const std::string& image, TGameDat& d, std::vector<std::string>* notes) {
  // Tested before d is touched, so a short image leaves the caller's data alone. It also
  // guarantees that all offsets used by Load lie inside the string. Bytes beyond kGameDatSize are
  // ignored.
  if (image.size() < kGameDatSize) return false;
  d = TGameDat{};
  Load io(image, notes);
  VisitGameDat(io, d);
  const int32_t count = d.PlayerCount, current = d.CurrentPlayer;
  d.PlayerCount = std::clamp(d.PlayerCount, 0, kMaxPlayers);
  // A bad player number becomes 0 and is not moved to the nearest valid one, which would select
  // somebody's profile. The count is clamped instead: 7 becomes 4.
  if (d.CurrentPlayer < 0 || d.CurrentPlayer > kMaxPlayers) d.CurrentPlayer = 0;
  if (d.PlayerCount != count) io.Note("player count " + IntToText(count) + " brought to " + IntToText(d.PlayerCount));
  if (d.CurrentPlayer != current)
    io.Note("current player " + IntToText(current) + " brought to " + IntToText(d.CurrentPlayer));
  return true;
}

// Replaces the whole of GameDat, so all profiles are emptied and no player is current afterwards.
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
  GameDat.SoundVolume = kDefaultVolume;
  GameDat.MusicVolume = kDefaultVolume;
  GameDat.FullScreen = 1;
}

namespace {

// Set while a refused Game.dat could not be moved aside: no save may replace it.
bool& RefusedInPlace() { return GameSession().GameDatRefusedInPlace; }
// Set once the player has been told that a save failed; a load starts a new run.
bool& ToldSaveFailed() { return GameSession().GameDatToldSaveFailed; }

// Moves a refused file aside under the first free name of "Game.dat.bad", "Game.dat.bad2", ...
void KeepRefusedFile() {
  // Only a name already in use leads to the next number. A failed rename ends the search, and like
  // running out of numbers it leads to the block on saving below.
  for (int32_t n = 1; n <= 999; ++n) {
    const std::string name = GameDatFile + ".bad" + (n == 1 ? std::string() : IntToText(n));
    if (FileExists(name)) continue;
    if (RenameNoReplace(GameDatFile, name)) {
      LogAndTell("uGameDat.LoadGameDat: The refused file is kept as \"" + name + "\"");
      return;
    }
    break;
  }
  RefusedInPlace() = true;
  LogAndTell("uGameDat.LoadGameDat: The refused file cannot be moved aside and will not be overwritten \"" +
             GameDatFile + "\"");
}

}  // namespace

void LoadGameDat() {
  // Both flags describe the previous load and are cleared first; KeepRefusedFile may set the first
  // one again further down.
  RefusedInPlace() = false;
  ToldSaveFailed() = false;
  if (!FileExists(GameDatFile)) {
    (void)ReadRefused(GameDatFile);  // a folder or a FIFO in its place is named
    DefaultGameDat();
    return;
  }
  std::string image;
  std::vector<std::string> notes;
  // The size check runs only on a file that was read. Either failure takes the same path: defaults
  // in memory, then the file moved out of the way of the next save.
  if (!ReadWholeFile(GameDatFile, image) || !ImageToGameDat(image, GameDat, &notes)) {
    if (!ReadRefused(GameDatFile)) LogAndTell("uGameDat.LoadGameDat: Bad data file, defaults used \"" + GameDatFile + "\"");
    DefaultGameDat();
    KeepRefusedFile();
    return;
  }
  for (const std::string& n : notes) LogLine("uGameDat.LoadGameDat: " + n + " \"" + GameDatFile + "\"");
}

// Creating the folder comes first, and if that fails the file is not attempted, so the reason
// logged belongs to the step that failed.
bool SaveGameDat() {
  std::string why;
  bool ok = false;
  if (RefusedInPlace())
    why = "the refused file is kept in its place \"" + GameDatFile + "\"";
  else
    ok = CreateDirGame(PlayerDataDir, why) && WriteFileAtomic(GameDatFile, GameDatToImage(GameDat), why);
  if (!ok) {
    LogAndTell("uGameDat.SaveGameDat: Cann't save data");
    LogLine("uGameDat.SaveGameDat: " + why);
    // Saves come at every level's end and at exit: the player hears of it once a run.
    if (!ToldSaveFailed()) {
      // Set before the message is shown, so another save failing meanwhile does not open a second
      // one.
      ToldSaveFailed() = true;
      std::string text = "Your progress could not be saved.";
      GetText("TEXT_CannotSaveProgress", text);
      ShowMsg(text);
    }
  }
  return ok;
}

TPlayerRec& CurPlayer() {
  int32_t k = GameDat.CurrentPlayer;
  // Changes made to the spare record are not stored, because VisitGameDat starts at player 1.
  return GameDat.Players[(k >= 1 && k <= kMaxPlayers) ? k : 0];
}

// Clears the name, totals, saved level and shown hints too, and leaves PlayerCount and
// CurrentPlayer alone. A number outside 1..4 is ignored.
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
  // Name and hints are copied out first because ResetPlayer overwrites the record; the totals are
  // not carried over.
  std::string name = GameDat.Players[k].Name;
  auto hints = GameDat.Players[k].HintShown;
  ResetPlayer(k);
  GameDat.Players[k].Name = CutName(name);
  GameDat.Players[k].HintShown = hints;
}

int32_t AddHiScore(const std::string& name, int32_t level, int32_t score) {
  int32_t row = kHiScoreRows;
  for (int32_t i = 1; i <= kHiScoreRows; ++i) {
    // The strict comparison puts a tie below the older entry. With the default table, 130000 takes
    // row 4, while 120000 passes its equal and takes row 5.
    if (GameDat.HiScores[i].Score < score) {
      row = i;
      break;
    }
  }
  // Runs from the bottom up so that each row is copied before it is overwritten. The old row 10
  // falls out, and for row 10 itself nothing moves.
  for (int32_t i = kHiScoreRows; i > row; --i) GameDat.HiScores[i] = GameDat.HiScores[i - 1];
  GameDat.HiScores[row] = THiScoreRec{CutName(name), level, score};
  return row;
}

}  // namespace selv
