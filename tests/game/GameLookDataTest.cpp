// What the game screen shows around the start and the end of a level, in the whole program on the
// memory device over the sample data set: the pieces to collect after the intro, the bursts of a
// match, and the hint bubbles once the level is over.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/uOptions.h"
#include "game/uArtMaster.h"
#include "game/uBonusPanel.h"
#include "game/uCountries.h"
#include "game/uFallen.h"
#include "game/uGameVis.h"
#include "game/uInteractiveHelp.h"
#include "game/uLevelMap.h"
#include "game/uScores.h"
#include "game/uW_Game.h"
#include "render/uParticles.h"
#include "tests/support/TestWorld.h"

using namespace selv;
using testworld::World;

namespace {

class GameLook : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  }
};

void Click(World& w) {
  World::MouseAt(100, 100);
  World::Button(true);
  w.Frame();
  World::Button(false);
  w.Frame();
}

TEST_F(GameLook, PiecesToCollectGlowInPlayWhetherOrNotTheIntroWasSkipped) {
  enum TClick { kNone, kIntro, kStartFall };
  const struct {
    const char* what;
    TClick click;
  } cases[] = {{"no click", kNone}, {"a click during the intro", kIntro}, {"a click during the start fall", kStartFall}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    World::WritePlayer();
    GameDat.Players[1].HintShown.fill(1);
    SaveGameDat();
    w.Start();
    ASSERT_TRUE(w.RunUntil([] { return CurrentGame && CurrentGame->State == GameStateIntro; }, 5));
    if (c.click == kIntro) {
      for (int i = 0; i < 40; ++i) w.Frame();
      Click(w);
    } else if (c.click == kStartFall) {
      ASSERT_TRUE(w.RunUntil([] { return CurrentGame->State == GameStateStartFall; }, 400));
      // Some columns have landed, one is in the air, the rest still wait.
      for (int i = 0; i < 50; ++i) w.Frame();
      Click(w);
    }
    ASSERT_TRUE(w.RunUntil([&] { return w.InPlay(); }, 1000));
    for (int i = 0; i < 3; ++i) w.Frame();  // the cut-off flights are freed
    ASSERT_NE(ArtMaster, nullptr);
    int toCollect = 0;
    for (int32_t i = 1; i <= ArtMaster->PieceCount; ++i) {
      const TSlice* s = ArtMaster->Pieces[i];
      if (!s || s->Placed || !s->Glow1) continue;
      ++toCollect;
      EXPECT_FLOAT_EQ(s->Alpha, 1) << "piece " << i;
      EXPECT_TRUE(s->Glow1->Visible && s->SliceSprite->Visible && s->Glow2->Visible) << "piece " << i;
      EXPECT_GE(s->Glow1->Color >> 24, 0x7Fu) << "piece " << i << ": the glow under it shows";
    }
    EXPECT_GE(toCollect, 2);
  }
}

// The burst tables of the chip colours' files, to tell a coloured burst from the others.
std::vector<std::array<uint32_t, kAgeSteps>> ColouredBurstTables() {
  std::vector<std::array<uint32_t, kAgeSteps>> t;
  for (int32_t colour = 1; colour <= 10; ++colour) {
    TParticles p;
    p.LoadFromFile(Dir + "\\Particles\\" + ChipExplosionFile(colour));
    p.BuildTables();
    t.push_back(p.ColorByAge);
  }
  return t;
}

int ColouredBursts(const TMaster* master, const std::vector<std::array<uint32_t, kAgeSteps>>& tables) {
  int n = 0;
  for (const TBasic* c = master ? master->FirstChild : nullptr; c; c = c->Next)
    if (auto* e = dynamic_cast<const TParticles*>(c))
      for (const auto& t : tables)
        if (e->ColorByAge == t) {
          ++n;
          break;
        }
  return n;
}

TEST_F(GameLook, AMatchBurstsOnTheBoardsParticlesUnderThePictureNotOnTheScreens) {
  World w;
  World::WritePlayer();
  GameDat.Players[1].HintShown.fill(1);
  SaveGameDat();
  w.Start();
  ASSERT_TRUE(w.RunUntil([&] { return w.InPlay() && CurrentGame->Board->AState == NetIdle; }, 1000));
  TW_Game* g = CurrentGame;
  const auto* board = dynamic_cast<const TMaster*>(g->BoardBursts());
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->Owner, g->Board) << "drawn with the board, before the artefact picture";
  const auto tables = ColouredBurstTables();
  ASSERT_EQ(ColouredBursts(board, tables), 0);
  ASSERT_TRUE(w.PlayOneMove());
  ASSERT_TRUE(w.RunUntil([&] { return ColouredBursts(board, tables) >= 3; }, 100)) << "one burst for each chip of the line";
  EXPECT_EQ(ColouredBursts(g->Particles, tables), 0);
}

// The first level of the campaign with a tool (hammer .. magic lamp) on its board.
int32_t FirstLevelWithATool(int32_t& col, int32_t& row, int32_t& kind) {
  for (int32_t level = 1; level <= kCampaignLevels; ++level) {
    TLevelInfo info;
    TNetGrid grid;
    if (!ReadLevelMap(level, info, grid, false)) continue;
    for (int32_t r = 1; r <= info.Height; ++r)
      for (int32_t c = 1; c <= info.Width; ++c)
        if (const TNetCell& cell = grid.At(c, r); cell.Kind == CellBonus && cell.Value >= BonusHammer &&
                                                  cell.Value <= BonusMagicLamp) {
          col = c, row = r, kind = cell.Value;
          return level;
        }
  }
  return 0;
}

int LiveBubbles() {
  int n = 0;
  for (TBasic* c = InteractiveMaster ? InteractiveMaster->FirstChild : nullptr; c; c = c->Next)
    if (auto* b = dynamic_cast<TInteractiveHelp*>(c); b && !b->Dead) ++n;
  return n;
}

bool ToolInTheAir(const TNet& b) {
  for (const TBasic* c = b.FirstChild; c; c = c->Next)
    if (dynamic_cast<const TFallenVisBonus*>(c)) return true;
  return false;
}

// Two bubbles on screen (one fading out under the new one) and a tool in the air when the time
// runs out: from the end label on no bubble is left, and the tool's hint waits for another level.
TEST_F(GameLook, NoHintBubbleOutlivesTheEndOfTheLevel) {
  World w;
  ClearCountries();
  LoadCountries();
  int32_t col = 0, row = 0, kind = 0;
  const int32_t level = FirstLevelWithATool(col, row, kind);
  ASSERT_GT(level, 0) << "no sample level holds a tool";
  World::WritePlayer(level);
  TPlayerRec& p = GameDat.Players[1];
  p.HintShown.fill(1);
  for (int32_t slot = 1; slot <= 4; ++slot) p.HintShown[HintVisBonusBase + slot] = 0;
  SaveGameDat();
  w.Start();
  ASSERT_TRUE(w.RunUntil([&] { return w.InPlay() && CurrentGame->Board->AState == NetIdle; }, 2000));
  TW_Game* g = CurrentGame;
  TNet& b = *g->Board;
  ASSERT_EQ(b.Grid.At(col, row).Kind, CellBonus);

  // The tool down to the bottom of its column, where it leaves the board.
  int32_t bottom = row;
  while (bottom < b.H() && b.Grid.At(col, bottom + 1).Kind != CellVoid) ++bottom;
  std::swap(b.Grid.At(col, row), b.Grid.At(col, bottom));
  if (bottom < b.H()) b.Grid.At(col, bottom + 1).Kind = CellVoid;
  b.CollectItems();
  for (int i = 0; i < 50; ++i) w.Frame();
  ASSERT_TRUE(ToolInTheAir(b));
  g->Hints->ShowPointHint(HintLowTime, 380, 474, HintDirAbove, "Text_IntHelp_LowTime");
  for (int i = 0; i < 5; ++i) w.Frame();
  CurPlayer().HintShown[HintLowTime] = 0;
  g->Hints->ShowLowTimeHint();  // fades the first bubble out under its own
  ASSERT_EQ(LiveBubbles(), 2);

  g->Timer->Remaining = 0;
  ASSERT_TRUE(w.RunUntil([&] { return g->State == GameStateEndLabel; }, 5));
  ASSERT_TRUE(ToolInTheAir(b)) << "it lands after the level has ended";
  int frames = 0;
  while (CurrentGame == g && g->State != GameStateLeave && frames < 1000) {
    EXPECT_EQ(LiveBubbles(), 0) << "frame " << frames << " of state " << g->State;
    EXPECT_EQ(CurrentHint, nullptr) << "frame " << frames;
    w.Frame();
    ++frames;
  }
  EXPECT_EQ(g->GameResult, ResultLose);
  EXPECT_FALSE(ToolInTheAir(b));
  EXPECT_EQ(CurPlayer().HintShown[HintVisBonusBase + kind], 0) << "never shown, so not marked";
}

TEST_F(GameLook, ADamagedParticleFileIsLoggedOnceOverLongPlay) {
  // Every number of every particle file made 1e308; 25 s of a level in play, a move every second.
  World w;
  namespace fs = std::filesystem;
  const fs::path own = fs::path(w.dir.Path()) / "Particles";
  fs::remove(own);  // the link to the sample data's folder
  fs::create_directory(own);
  int files = 0;
  for (const auto& f : fs::directory_iterator(testworld::SampleData() / "Particles")) {
    std::istringstream in(testworld::ReadFile(f.path().string()));
    std::string out, line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string word, damaged;
      for (bool key = true; words >> word; key = false)
        damaged += (damaged.empty() ? "" : " ") +
                   (!key && word.find_first_not_of("-+.0123456789") == std::string::npos ? std::string("1e308") : word);
      out += damaged + "\r\n";
    }
    w.dir.Write("Particles/" + f.path().filename().string(), out);
    ++files;
  }
  ASSERT_GT(files, 0);
  World::WritePlayer();
  GameDat.Players[1].HintShown.fill(1);
  SaveGameDat();
  w.Start();
  for (int frame = 0; frame < 25 * 60; ++frame) {
    if (frame % 60 == 0 && w.InPlay() && CurrentGame->Board->AState == NetIdle) w.PlayOneMove();
    w.Frame();
  }
  std::map<std::string, int> seen;
  std::set<std::string> named;
  std::istringstream log(w.Log());
  for (std::string line; std::getline(log, line);)
    if (line.find("TParticles.") != std::string::npos) {
      ++seen[line];
      const size_t at = line.find("@");
      if (at != std::string::npos) named.insert(line.substr(at));
    }
  for (const auto& [line, n] : seen) EXPECT_EQ(n, 1) << line;
  EXPECT_GE(named.size(), 3u) << "the files of the level's bursts and trails were read";
}

}  // namespace
