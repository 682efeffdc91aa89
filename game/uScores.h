#pragma once
#include <cstdint>
#include <string>

#include "core/uCurrent.h"
#include "core/uMaster.h"
#include "core/uStater.h"

// The level's score with its rolling display and scoring rules, the clock with its time bar,
// the lives with their hearts, and the floating points of a destroyed chip.
namespace selv {

class TTexLabelEx;
class TTexRect;
class TMaster;

// Points of one chip of a removed run of runLength in cascade step chain (before the multiplier).
int32_t MatchPoints(int32_t runLength, int32_t chain);
// The floating text of such points: "+N", and "+N*M" with a multiplier above 1.
std::string MatchPointsText(int32_t base, int32_t multiplier);
// Lives earned between two scores for a step of lifeScore points; a step of 0 or less grants none.
int32_t LivesEarned(int32_t oldScore, int32_t newScore, int32_t lifeScore);

class TScores;
class TTimer;
class THeartMaster;
// The game screen's panels (non-owning).
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the named views into the open context
extern TScores*& Scores;
extern TTimer*& GameTimer;
extern THeartMaster*& HeartMaster;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

class TScores : public TMaster, public TCurrent<TScores> {
 public:
  int32_t Score = 0;
  TTexLabelEx* ScoreLabel = nullptr;
  int32_t ShownScore = 0;
  float StepAccum = 0;

  // Starts at the current player's score.
  TScores();
  ~TScores() override;
  void StepMe() override;
  // points x the multiplier; lives and coins follow.
  void AddScore(int32_t points);
  // One chip of a removed run; the floating text rises from the cell (a child of the board).
  void AddMatchScore(int32_t col, int32_t row, int32_t runLength, int32_t chain);
  void ShowScore(int32_t n);
  void SetScore(int32_t n) { Score = n; }
  // The time bonus of the board's level: max(0, (Time - ElapsedSeconds) x 10 x M).
  int32_t TimeBonus() const;

 private:
  void Gain(int32_t points);
};

class TTimer : public TMaster, public TCurrent<TTimer> {
 public:
  float Remaining = 0;  // ticks
  float Total = 0;      // ticks
  float Shown = 0;      // ticks, the bar's value
  TTexRect* Bar = nullptr;
  int32_t BarLength = 0, BarHeight = 0, BarFullLength = 0;
  uint8_t LowTimeShown = 0;
  uint8_t Started = 0;
  float FollowRate = 0.005f;
  float ElapsedTicks = 0;

  TTimer();
  ~TTimer() override;
  // The level's time from its header (seconds), or the saved remaining time of a resumed level.
  void StartClock(int32_t levelSeconds, bool resumed, float savedTicks);
  void SetBarLength(int32_t n);
  void UpdateBar();
  void AddSeconds(int32_t n);
  int32_t ElapsedSeconds() const;
  void SetRemaining(float x) { Remaining = x; }
  // Shown / Total, 0 for a level without time.
  double ShownFraction() const { return Total > 0 ? Shown / Total : 0; }
  void StepMe() override;
};

class THeartMaster : public TMaster, public TCurrent<THeartMaster> {
 public:
  int32_t Lives = 0;
  TTexRect* Hearts[3] = {nullptr, nullptr, nullptr};
  TTexRect* SingleHeart = nullptr;
  TTexLabelEx* CountLabel = nullptr;
  float BlinkTime = 0;

  // Starts at the current player's lives.
  THeartMaster();
  ~THeartMaster() override;
  void SetLives(int32_t n);
  void UpdateIcons();
  // Lives earned with the options' score step.
  static int32_t LivesEarned(int32_t oldScore, int32_t newScore);
  void StepMe() override;
};

class TFlyScores : public TStater {
 public:
  TTexLabelEx* ScoreLabel = nullptr;
  float BaseY = 0;
  TFlyScores(float x, float y, const std::string& text);
  void RiseState(TStateEvent e);
};

}  // namespace selv
