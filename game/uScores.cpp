/*
 * Keeps the score, the clock, the lives and the floating points of the running level and shows
 * them on the panel. Points enter through AddScore or AddMatchScore and pass Gain, which applies
 * the multiplier, hands extra lives to HeartMaster and starts the coins; the shown number then
 * rolls after the real one step by step. The clock lets its bar follow the remaining time and
 * reports its end through ScreenLinks(). StartClock has to run before the timer's first step,
 * since a Remaining of 0 counts as a lost level.
 */
#include "game/uScores.h"

#include <algorithm>
#include <cmath>

#include "core/uInput.h"
#include "core/uOptions.h"
#include "core/uSound.h"
#include "core/uTime.h"
#include "core/uUtils.h"
#include "core/uV.h"
#include "game/uGameDat.h"
#include "game/uGameLinks.h"
#include "game/uNet.h"
#include "render/uTex.h"
#include "render/uTexLabels.h"
#include "ui/uFonts.h"

namespace selv {


namespace {

void Play(TSample s) {
  if (SoundDepot) SoundDepot->PlaySample(s);
}

TTexLabelEx* MakeLabel(TMaster* owner, TIndexedTextureFont* font, int32_t spacing, int32_t lineSpacing, uint8_t h,
                       uint8_t v, const std::string& text, int32_t block) {
  TTexLabelExParams p;
  p.Font = font;
  p.LetterSpacing = spacing;
  p.LineSpacing = lineSpacing;
  p.HorzAlign = h;
  p.VertAlign = v;
  p.Text = text;
  auto* l = Make<TTexLabelEx>(*owner, p);
  l->StateBlock1 = block;
  return l;
}

void PlaceLabelPx(TTexLabelEx* l, int32_t x, int32_t y) {
  l->CentreX = PixelXAny(x);
  l->CentreY = PixelYAny(y);
}

TTexRect* Heart(TMaster* owner, int32_t x, int32_t y) {
  auto* h = Make<TTexRect>(*owner);
  h->TexIndex = txHearts;
  h->StateBlock1 = sbBlend_T_T;
  h->Color = 0xFF000000;
  h->SetRect(x, y, x + 18, y + 16);
  h->SetUVRect(HeartUV[0]);
  h->UploadVertices();
  return h;
}

}  // namespace

// A run of 3 in chain step 1 gives 5 + 15 - 10 = 10 for each chip, a run of 4 in step 2 gives 20.
int32_t MatchPoints(int32_t runLength, int32_t chain) { return 5 * chain + 5 * runLength - 10; }

std::string MatchPointsText(int32_t base, int32_t multiplier) {
  std::string t = "+" + IntToText(base);
  if (multiplier > 1) t += "*" + IntToText(multiplier);
  return t;
}

int32_t LivesEarned(int32_t oldScore, int32_t newScore, int32_t lifeScore) {
  // A missing or zero step in the options grants no extra lives (it would divide by zero).
  if (lifeScore <= 0) return 0;
  // Counts the steps passed, not the points: from 9,500 to 20,100 with a step of 10,000 gives 2 -
  // 0 = 2 lives.
  return newScore / lifeScore - oldScore / lifeScore;
}

// ---- TScores ----

TScores::TScores() : TCurrent<TScores>(Scores, this) {
  ScoreLabel = MakeLabel(this, FontGameScore, -2, 0, 0, 0, "0", sbBlend_T_T);
  PlaceLabelPx(ScoreLabel, 148, 394);
  SetScore(CurPlayer().Score);
  ShowScore(Score);
}

TScores::~TScores() = default;

void TScores::Gain(int32_t points) {
  const int32_t old = Score;
  Score += points * ScreenLinks().Multiplier();
  // SetLives returns at once when the count has not changed, so a gain that passes no step makes
  // no sound and no blink.
  if (HeartMaster) HeartMaster->SetLives(HeartMaster->Lives + THeartMaster::LivesEarned(old, Score));
  ScreenLinks().EmitCoins();
}

void TScores::AddScore(int32_t points) { Gain(points); }

void TScores::AddMatchScore(int32_t col, int32_t row, int32_t runLength, int32_t /*chain*/) {
  // The chain is taken from the player record, not from the parameter.
  const int32_t base = MatchPoints(runLength, CurPlayer().CurrentChain);
  Gain(base);
  if (Net) {
    float x, y;
    Net->CellCenter(col, row, x, y);
    Make<TFlyScores>(*Net, x, y, MatchPointsText(base, ScreenLinks().Multiplier()));
  }
}

void TScores::ShowScore(int32_t n) {
  ShownScore = n;
  ScoreLabel->SetText(IntToText(n));
}

int32_t TScores::TimeBonus() const {
  const int32_t time = Net ? Net->Info().Time : 0;
  const int32_t elapsed = GameTimer ? GameTimer->ElapsedSeconds() : 0;
  // The limit of 0 is needed: AddSeconds raises Remaining but not the level's Time, so the elapsed
  // seconds can pass it. With 15 seconds left and a multiplier of 2 the bonus is 300.
  return std::max(0, (time - elapsed) * 10 * ScreenLinks().Multiplier());
}

void TScores::StepMe() {
  StepAccum += TimeFactor;
  if (StepAccum < 1) return;
  // A step closes a tenth of the gap at a TimeFactor of 1, and at least one point: a gap of 100
  // moves by 10, while a gap of 4 rounds to no move and takes the + 1 below.
  const float sum = static_cast<float>((Score - ShownScore) * 0.1 * TimeFactor + ShownScore);
  const int32_t c = RoundHalfEven(sum);
  if (c > ShownScore)
    ShowScore(std::min(c, Score));
  else
    ShowScore(std::min(c + 1, Score));
  StepAccum = 0;
}

// ---- TTimer ----

TTimer::TTimer() : TCurrent<TTimer>(GameTimer, this) {
  Bar = Make<TTexRect>(*this);
  Bar->TexIndex = txGameTimer;
  Bar->StateBlock1 = sbBlend_T_T;
}

TTimer::~TTimer() = default;

void TTimer::StartClock(int32_t levelSeconds, bool resumed, float savedTicks) {
  Total = static_cast<float>(levelSeconds * 60.0);
  // A saved time outside 0 to Total is pulled back into range, so the bar cannot grow longer than
  // its picture.
  Remaining = resumed ? std::clamp(savedTicks, 0.0f, Total) : Total;
  Shown = Remaining;
  BarFullLength = TexArr ? TexArr->Entry(txGameTimer).ImageWidth : 0;
  // The picture holds two bars, one above the other; UpdateBar switches to the lower one to blink
  // when time is low.
  BarHeight = TexArr ? TexArr->Entry(txGameTimer).ImageHeight / 2 : 0;
  SetBarLength(0);
  UpdateBar();
  FollowRate = 0.005f;
}

void TTimer::SetBarLength(int32_t n) {
  BarLength = n;
  // The quad is as long as the bar's texels, one to one.
  Bar->SetRect(338, 504, 338 + n, 504 + BarHeight);
  Bar->UploadVertices();
}

void TTimer::UpdateBar() {
  const int32_t x1 = BarFullLength - BarLength, x2 = BarFullLength;
  // Testing Total first sends a level without time to the low-time branch instead of dividing by
  // zero.
  if (Total > 0 && Remaining / Total > 0.15f) {
    Bar->SetUVFromPixels(x1, 0, x2, BarHeight);
    LowTimeShown = 0;
  } else {
    if (RoundHalfEven(Age) % 32 < 16)
      Bar->SetUVFromPixels(x1, BarHeight, x2, 2 * BarHeight);
    else
      Bar->SetUVFromPixels(x1, 0, x2, BarHeight);
    // The flag lets the hint and the sound come once; it is cleared above when won seconds lift
    // the time over 15 percent again.
    if (!LowTimeShown) {
      ScreenLinks().ShowLowTimeHint();
      Play(TSample::LowTime);
    }
    LowTimeShown = 1;
  }
  Bar->UploadVertices();
}

void TTimer::AddSeconds(int32_t n) {
  // At 0.005 a full bar takes 200 ticks to run through, at this rate about 600, so won time flows
  // in slowly.
  FollowRate = 0.001665f;
  Remaining = std::min(static_cast<float>(Remaining + n * 60.0), Total);
  Play(TSample::ClockUsed);
}

int32_t TTimer::ElapsedSeconds() const { return RoundHalfEven(ElapsedTicks / 60.0); }

void TTimer::StepMe() {
  UpdateBar();
  const int32_t n = RoundHalfEven(ShownFraction() * BarFullLength);
  if (n != BarLength) SetBarLength(n);
  // The exact comparison works because the countdown below stops at 0 itself.
  if (Remaining == 0) {
    ScreenLinks().LoseLevel();
    return;
  }
  if (ScreenLinks().HintBubble() || ScreenLinks().AllArtCollected()) return;
  // The clock stands until a mouse button changes for the first time.
  if (!Started) {
    if (!MyMouse || !MyMouse->ButtonChanged()) return;
    Started = 1;
  }
  ElapsedTicks += TimeFactor;
  Remaining = std::max(Remaining - TimeFactor, 0.0f);
  const float step = static_cast<float>(Total * FollowRate * TimeFactor);
  if (Shown >= Remaining)
    Shown = std::max(Shown - step, Remaining);
  else
    Shown = std::min(Shown + step, Remaining);
}

// ---- THeartMaster ----

THeartMaster::THeartMaster() : TCurrent<THeartMaster>(HeartMaster, this) {
  Hearts[0] = Heart(this, 116, 425);
  Hearts[1] = Heart(this, 138, 425);
  Hearts[2] = Heart(this, 160, 425);
  SingleHeart = Heart(this, 127, 425);
  CountLabel = MakeLabel(this, FontMenuTitle, -4, 0, 1, 2, "*1", sbBlend_T_T);
  PlaceLabelPx(CountLabel, 145, 418);
  Lives = CurPlayer().Lives;
  UpdateIcons();
}

THeartMaster::~THeartMaster() = default;

int32_t THeartMaster::LivesEarned(int32_t oldScore, int32_t newScore) {
  return selv::LivesEarned(oldScore, newScore, Options.CONST_BonusLifeScore);
}

void THeartMaster::SetLives(int32_t n) {
  if (n == Lives) return;
  Lives = n;
  UpdateIcons();
  BlinkTime = 300;
  Play(TSample::ExtraLife);
}

void THeartMaster::UpdateIcons() {
  for (TTexRect* h : Hearts) h->Visible = false;
  if (Lives >= 4) {
    SingleHeart->Visible = true;
    CountLabel->Visible = true;
    CountLabel->SetText("*" + IntToText(Lives));
  } else {
    SingleHeart->Visible = false;
    CountLabel->Visible = false;
    for (int32_t i = 0; i < Lives && i < 3; ++i) Hearts[i]->Visible = true;
  }
}

void THeartMaster::StepMe() {
  BlinkTime = std::max(BlinkTime - TimeFactor, 0.0f);
  const bool v = BlinkTime > 0 ? RoundHalfEven(BlinkTime) % 30 < 15 : true;
  if (Lives >= 4) {
    SingleHeart->Visible = v;
    CountLabel->Visible = v;
  } else if (Lives >= 1) {
    // Of up to three hearts only the last one blinks, 15 ticks on and 15 off.
    Hearts[Lives - 1]->Visible = v;
  }
}

// ---- TFlyScores ----

TFlyScores::TFlyScores(float x, float y, const std::string& text) {
  ScoreLabel = MakeLabel(this, FontGameScoreSmall, -2, -6, 0, 0, text, sbBlend_T_TD);
  ScoreLabel->CentreX = x;
  ScoreLabel->CentreY = y;
  BaseY = y;
  SetStateInfo(3, 60, &TFlyScores::RiseState);
  SetState(3);
}

void TFlyScores::RiseState(TStateEvent e) {
  switch (e) {
    case seStart: ScoreLabel->SetColor(0xFFFFFFFF); break;
    case seTick:
      ScoreLabel->SetColor(ColorWithAlpha(0xFFFFFF, Progress));
      // The text moves by 12 pixels in all; at a Progress of 0.25 it has covered 9 of them.
      ScoreLabel->CentreY = BaseY + (1 - Progress) * PixelsToUnits(12);
      break;
    case seEnd: Dead = true; break;
  }
}

}  // namespace selv
