#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/uCurrent.h"
#include "core/uPlug.h"
#include "game/uGameLinks.h"
#include "game/uLevelResult.h"
#include "game/uNet.h"
#include "game/uNetCell.h"
#include "ui/uW_Menu.h"

// The screen on which one level is played: its page, the game objects as children in drawing
// order, and the level's life cycle as ten timed states that end with a result. The result's
// bookkeeping and the save of a running level are TLevelResult's (game/uLevelResult.h).
namespace plat {
class CursorSystem;
}  // namespace plat

namespace selv {

class TTexRect256;
class TTexLabelEx;
class TColorRect;
class TScores;
class TTimer;
class THeartMaster;
class TChipBack;
class TActiveRects;
class TBurstTarget;
class TGameNetHooks;
class TGameScreenLinks;
class TInteractiveMaster;
class TBonusPanel;
class TBonusXXMaster;

enum TGameState : int32_t {
  GameStatePlay = 1,
  GameStatePause = 2,
  GameStateContinue = 3,
  GameStateIntro = 4,
  GameStateStartFall = 5,
  GameStateLoseWait = 6,
  GameStateEndLabel = 7,
  GameStateTally = 8,
  GameStateFadeOut = 9,
  GameStateLeave = 10,
};

class TW_Game;
// The game screen while one exists (non-owning).
extern TW_Game*& CurrentGame;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context

class TW_Game : public TW_Menu, public TCurrent<TW_Game> {
 public:
  TLevelInfo LevelInfo;
  TTexRect256 *LeftPanel = nullptr, *RightPanel = nullptr, *CountryPicture = nullptr;
  TTexLabelEx *CountryLabel = nullptr, *TownLabel = nullptr;
  TColorRect* Overlay = nullptr;
  TTexLabelEx* MainLabel = nullptr;
  std::array<uint8_t, 32> SweptRows{};
  uint8_t GameResult = ResultNone;
  int32_t TallyScore = 0;
  int32_t TallyAdded = 0;
  uint8_t SkipIntro = 0;
  uint8_t AllArtCollected = 0;

  // The game objects (children of the screen).
  TTimer* Timer = nullptr;
  TScores* Score = nullptr;
  TBonusPanel* Tools = nullptr;
  THeartMaster* Hearts = nullptr;
  TBonusXXMaster* Multipliers = nullptr;
  TChipBack* Back = nullptr;
  TActiveRects* Frames = nullptr;
  TNet* Board = nullptr;
  TArtPieces* Art = nullptr;
  TMaster* Particles = nullptr;  // GameParticles, a TGamePartMaster
  int32_t StartFallPeriod = 0;

  TW_Game();
  ~TW_Game() override;

  bool HandleKey(uint16_t key) override;
  void HandleMouse() override;
  void CreateControls() override;
  void OnButtonUp(TButtonMaster* sender, int32_t index) override;

  // Results: the first one booked stands.
  void WinLevel();
  void LoseLevel();
  void RestartLevel();
  // Stores the running level in the current player's record.
  void StoreRunningLevel();
  // The program ends with the screen up: a level in play (the board not frozen) is stored; a
  // result already booked is carried into the record as the leave state would book it.
  void SaveRunningLevel() override;
  // The window's close box during play presses the Menu button; the window stays either way.
  bool TakeCloseRequest() override;
  void PauseGame();
  void ResumeGame();

  void PlayState(TStateEvent e);
  void PauseState(TStateEvent e);
  void ContinueState(TStateEvent e);
  void IntroState(TStateEvent e);
  void StartFallState(TStateEvent e);
  void LoseWaitState(TStateEvent e);
  void EndLabelState(TStateEvent e);
  void TallyState(TStateEvent e);
  void FadeOutState(TStateEvent e);
  void LeaveState(TStateEvent e);

  void SetLevelTitle();
  // The upper-cased key of the end label for the result (and the player's level, the rating).
  static const char* EndLabelKey(uint8_t result, int32_t level, double shownFraction);
  // The bursts of the board (drawn under the artefact picture, hidden in the pause).
  TBurstTarget* BoardBursts() const;

  // The hint scheduler (a child of the screen).
  TInteractiveMaster* Hints = nullptr;
  // The pointer's display counter the hammer hides and shows; none: the system's.
  static plat::CursorSystem* Cursors;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the system cursors main hands the game screen

 private:
  void SetupBoard();
  void StepIntroFade();
  void SweepRowsDownTo(int32_t r);
  void SetMainLabel(const std::string& text);
  void SetMainAlpha(float a);
  void SetOverlayAlpha(float a);
  std::unique_ptr<TGameNetHooks> hooks_;
  std::unique_ptr<TGameScreenLinks> links_;
  std::unique_ptr<TLevelResult> result_;
  TPlugIn<IScreenLinks> screenPlug_;
  TPlugIn<IBonusHooks> bonusPlug_;
  bool resumed_ = false;
  bool leaveEnded_ = false;
  int32_t lastSwept_ = 0;
};

// Registers the game screen with the root. A level that cannot start opens the map instead.
void RegisterGameScreen();

}  // namespace selv
