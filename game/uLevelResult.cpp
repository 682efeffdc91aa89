#include "game/uLevelResult.h"

#include <algorithm>

#include "core/uOptions.h"
#include "game/uArtMaster.h"
#include "game/uBonusPanel.h"
#include "game/uBonusXX.h"
#include "game/uCountries.h"
#include "game/uFallen.h"
#include "game/uGameDat.h"
#include "game/uGameLinks.h"
#include "game/uNet.h"
#include "game/uScores.h"
#include "game/uW_Stats.h"
#include "render/uParticles.h"
#include "ui/uGroup.h"

namespace selv {

TLevelResult::TLevelResult(const TLevelParts& parts) : parts_(parts) {}

void TLevelResult::StoreRunningLevel() {
  const TLevelParts& g = parts_;
  TPlayerRec& p = CurPlayer();
  p.SavedTime = g.Timer->Remaining;
  p.Score = g.Score->Score;
  p.Lives = g.Hearts->Lives;
  p.SavedGame = 1;
  p.SavedBoard = g.Board->Grid;
  for (TNetCell& c : p.SavedBoard.Cells) c.Fly = nullptr;
  for (int32_t i = 1; i <= g.Art->PieceCount() && i <= 128; ++i) p.SliceStates[i] = g.Art->Placed(i) ? 1 : 0;
  for (int32_t slot = 1; slot <= 2; ++slot)
    p.SavedXX[slot] = {g.Multipliers->Slots[slot].Multiplier, g.Multipliers->Slots[slot].Remaining};
}

void TLevelResult::SaveRunningLevel(bool leaveEnded) {
  const TLevelParts& g = parts_;
  if (g.GameResult == ResultNone && g.Board && g.Board->AState != NetFrozen && AngryWinPending()) {
    // The angry chip has won the level already (its flight, the shake, the fly-off): the win is
    // booked rather than given up.
    g.GameResult = ResultWin;
    StoreRunningLevel();
    if (TheRoot) TheRoot->ShakeCamera = false;
  }
  if (g.GameResult != ResultNone) {
    // Left during the closing animation: the whole result is booked now, the rest of the time
    // bonus and a game over's high-score row included, so that the next start neither replays it
    // nor scores it again.
    Book();
    if (g.GameResult == ResultGameOver && !leaveEnded && !hiScoreAdded_) {
      hiScoreAdded_ = true;
      AddHiScore(PendingHiScore.Name, PendingHiScore.Level, PendingHiScore.Score);
    }
  } else if (g.Board && g.Board->AState != NetFrozen) {
    // The hammers and the flights in the air count as arrived.
    g.Tools->PutHammerBack();
    LandFlightsInAir();
    StoreRunningLevel();
    StoreFlightsInAir(*g.Board, CurPlayer());
  }
}

bool TLevelResult::AngryWinPending() const {
  if (ArtMaster && (ArtMaster->State == asShake || ArtMaster->State == asFlyOff)) return true;
  for (TBasic* c = parts_.Board ? parts_.Board->FirstChild : nullptr; c; c = c->Next)
    if (!c->Dead && dynamic_cast<TFallenBonusAngryChip*>(c)) return true;
  return false;
}

void TLevelResult::LandFlightsInAir() {
  // Each flight is stopped where it is, so that nothing lands twice.
  auto stop = [](TStater& f, TParticles*& trail) {
    if (trail) trail->Emitting = false;
    trail = nullptr;
    f.Progress = 0;  // no end event: its effect is delivered here
    f.SetState(0);
    f.Visible = false;
    f.Dead = true;
  };
  for (TBasic* c = parts_.Board->FirstChild; c; c = c->Next) {
    if (c->Dead) continue;
    if (auto* v = dynamic_cast<TFallenVisBonus*>(c)) {
      parts_.Tools->ChangeCount(v->Value, +1);
      stop(*v, v->Trail);
    } else if (auto* m = dynamic_cast<TFallenBonusMoney*>(c); m && m->State == 1) {
      parts_.Score->AddScore(Options.CONST_BonusMoneyScores);  // times the multiplier
      stop(*m, m->Trail);
    }
  }
}

void TLevelResult::StartTally() {
  tallyStarted_ = true;
  parts_.TallyScore = parts_.Score->Score;
  parts_.TallyAdded = 0;
}

void TLevelResult::AddRestOfTimeBonus() {
  const TLevelParts& g = parts_;
  if (!tallyStarted_) StartTally();
  const int32_t m = std::max(ScreenLinks().Multiplier(), 1);
  g.Score->AddScore(g.Score->TimeBonus() / m - g.TallyAdded);
  g.TallyAdded = g.Score->TimeBonus() / m;
}

void TLevelResult::Book() {
  if (booked_) return;
  booked_ = true;
  const TLevelParts& g = parts_;
  // What is still on its way arrives first: the hammers, the tools and the money bags in the air,
  // and for a win what the tally has not yet added.
  g.Tools->PutHammerBack();
  LandFlightsInAir();
  if (g.GameResult == ResultWin) AddRestOfTimeBonus();
  TPlayerRec& p = CurPlayer();
  const int32_t score = g.Score->Score, lives = g.Hearts->Lives, elapsed = g.Timer->ElapsedSeconds();
  switch (g.GameResult) {
    case ResultWin:
      if (p.Level == kCampaignLevels) AddHiScore(p.Name, kCampaignLevels, score);
      LevelStats = {p.LevelChips,    p.LevelChains, p.LevelBonuses,        p.LevelSlices, p.LevelMaxChain,
                    lives - p.StartLives, elapsed,  g.Score->TimeBonus(), g.TallyScore,  score};
      p.Level += 1;
      p.SavedGame = 0;
      p.Score = score;
      p.Lives = lives;
      break;
    case ResultLose:
    case ResultRestart:
      p.SavedGame = 0;
      p.Lives = lives - 1;
      p.Score = score;
      for (int i = 1; i <= 12; ++i) p.Bonuses[i] = p.StartBonuses[i];
      break;
    case ResultGameOver:
      PendingHiScore = {p.Name, p.Level, score};
      TotalStats = {p.TotalChips, p.TotalChains, p.TotalBonuses, p.TotalSlices,
                    p.BestChain,  p.TotalTime,   p.TotalLives,   p.Score};
      p.Level = FirstLevelOfCountry(LevelCountry(p.Level));
      p.SavedGame = 0;
      p.Lives = 3;
      p.Score = 0;
      for (int i = 1; i <= 12; ++i) p.Bonuses[i] = 0;
      break;
    default: return;
  }
  p.TotalChips += p.LevelChips;
  p.TotalChains += p.LevelChains;
  p.TotalBonuses += p.LevelBonuses;
  p.TotalSlices += p.LevelSlices;
  p.BestChain = std::max(p.BestChain, p.LevelMaxChain);
  p.TotalTime += elapsed;
  p.TotalLives = THeartMaster::LivesEarned(0, p.Score) + 3;
}

}  // namespace selv
