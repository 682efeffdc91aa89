/*
 * Builds the screen of one level and runs it as a chain of states. The constructor makes the page,
 * the panels and the board, and SetupBoard loads the level or resumes the saved one. A new level
 * then goes through intro and start fall into play, a resumed one through a single short state. A
 * result leads on through the end label, the tally after a win, the fade-out and, after a loss, a
 * wait, until LeaveState books it and picks the next screen. The state handlers update the
 * children they need themselves, and GameResult, once set, is not replaced by a later result.
 */
#include "game/uW_Game.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "core/uErrorLog.h"
#include "core/uInput.h"
#include "core/uOptions.h"
#include "core/uLanguage.h"
#include "core/uPaths.h"
#include "core/uRandom.h"
#include "core/uSound.h"
#include "core/uTime.h"
#include "core/uUtils.h"
#include "core/uV.h"
#include "game/uArtMaster.h"
#include "game/uBonusPanel.h"
#include "game/uBonusXX.h"
#include "game/uCountries.h"
#include "game/uFallen.h"
#include "game/uFlyChips.h"
#include "game/uGameDat.h"
#include "game/uGameHooks.h"
#include "game/uGameLinks.h"
#include "game/uGameVis.h"
#include "game/uInteractiveHelp.h"
#include "game/uLevelMap.h"
#include "game/uLevelResult.h"
#include "game/uScores.h"
#include "game/uW_MenuGame.h"
#include "game/uW_Stats.h"
#include "platform/win/Cursor.h"
#include "render/uPartMaster.h"
#include "render/uParticles.h"
#include "render/uTex.h"
#include "render/uTexLabels.h"
#include "render/uVisualRects.h"
#include "render/uVisualTiles.h"
#include "ui/uButtonMaster.h"
#include "ui/uCursorWish.h"
#include "ui/uFonts.h"
#include "ui/uGroup.h"
#include "ui/uPassageEffect.h"

namespace selv {

plat::CursorSystem* TW_Game::Cursors = nullptr;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the system cursors main hands the game screen

namespace {

// One hour at 60 ticks a second. The states that use it also put Progress back to 0.5 at each
// tick, so they end only when something ends them.
constexpr float kHeldOpen = 216000;

std::string Text(const std::string& key) {
  std::string t;
  GetText(key, t);
  return t;
}

TSoundDepot* Snd() { return SoundDepot; }

struct TCountrySounds {
  TSample Jingle, Music;
};

// Jingle and music of a country; none for a country outside the campaign.
std::optional<TCountrySounds> CountrySounds(int32_t country) {
  switch (country) {
    case 1: case 5: case 8: return TCountrySounds{TSample::Music_Game10, TSample::Music_Game11};
    case 2: case 6: return TCountrySounds{TSample::Music_Game20, TSample::Music_Game21};
    case 3: case 4: case 7: return TCountrySounds{TSample::Music_Game30, TSample::Music_Game31};
    default: return std::nullopt;
  }
}

int32_t CurrentCountry() { return LevelCountry(CurPlayer().Level); }

void PlayCountryJingle() {
  if (auto s = CountrySounds(CurrentCountry()); s && Snd()) Snd()->PlaySample(s->Jingle);
}
void StopCountryJingle() {
  if (auto s = CountrySounds(CurrentCountry()); s && Snd()) Snd()->StopSample(s->Jingle);
}
void PlayCountryMusic() {
  if (auto s = CountrySounds(CurrentCountry()); s && Snd()) Snd()->PlayMusic(s->Music, 1, true);
}

bool ClickedThisFrame() { return MyMouse && MyMouse->Pressed(0); }

// The page, in pixels of the 800 x 600 layout: a picture by its top-left corner, a label by its
// centre. The pictures stand in the order they are made, which is their drawing order.
struct TPicturePlace {
  // A pointer to the member, so that the constructor's loop can fill the screen's fields straight
  // from the table.
  TTexRect256* TW_Game::*Field;
  const char* File;  // none: the picture of the level's country
  int32_t X, Y, Tile, Block;
};
const TPicturePlace kPictures[] = {
    {&TW_Game::CountryPicture, nullptr, 294, 0, 128, sbColor_T},
    {&TW_Game::LeftPanel, "Textures\\Game_PanelLeft.tga", 0, 0, 128, sbColor_T},
    {&TW_Game::RightPanel, "Textures\\Game_PanelRight.tga", 298, 0, 32, sbBlend_T_T},
};

struct TButtonPlace {
  const char* Caption;
  int32_t X, Y, W, H, Texture;
};
constexpr TButtonPlace kMenuButton = {"TEXT_Menu", 56, 480, 186, 64, txGameMenuButton};
// The menu button's caption in each of its states, all in FontMenuTitle.
constexpr struct {
  TButtonState State;
  int32_t Spacing, Dx, Dy;
} kMenuLooks[] = {{bsNormal, -2, 0, 2}, {bsActive, -2, 0, 2}, {bsPressed, -2, 2, 6}, {bsDisabled, -1, 0, -2}};

struct TLabelPlace {
  TTexLabelEx* TW_Game::*Field;
  // The address of the font pointer, not the font: it is read when the label is made, so the table
  // can be built before the fonts are loaded.
  TIndexedTextureFont* const* Font;
  int32_t Spacing, LineSpacing, X, Y;
};
// The names of the level's country and town.
constexpr TLabelPlace kPlaceLabels[] = {
    {&TW_Game::CountryLabel, &FontMenuStdActButtons, -2, -6, 148, 17},
    {&TW_Game::TownLabel, &FontMenuStdActButtons, -2, -6, 148, 346},
};
// The centre message, over the board, and the dimmer over the whole page.
constexpr TLabelPlace kMainLabel = {&TW_Game::MainLabel, &FontGame, 0, 2, 545, 300};
constexpr int32_t kPageWidth = 800, kPageHeight = 600;

void Label(TW_Game& owner, const TLabelPlace& place, const std::string& text) {
  TTexLabelExParams p;
  p.Font = *place.Font;
  p.LetterSpacing = place.Spacing;
  p.LineSpacing = place.LineSpacing;
  p.Text = text;
  auto* l = Make<TTexLabelEx>(owner, p);
  l->CentreX = PixelXAny(place.X);
  l->CentreY = PixelYAny(place.Y);
  owner.*place.Field = l;
}

}  // namespace

// ---- construction ----

TW_Game::TW_Game() : TCurrent<TW_Game>(CurrentGame, this) {
  CurrentHint = nullptr;
  AllArtCollected = 0;
  hooks_ = std::make_unique<TGameNetHooks>(*this);
  result_ = std::make_unique<TLevelResult>(
      TLevelParts{Timer, Score, Tools, Hearts, Multipliers, Board, Art, GameResult, TallyScore, TallyAdded});
  TPlayerRec& player = CurPlayer();
  const int32_t level = player.Level;

  const std::string countryPicture = "Textures\\Countries\\" + LevelCountryName(level) + ".tga";
  for (const TPicturePlace& place : kPictures) {
    auto* picture = Make<TTexRect256>(*this, place.X, place.Y, place.File ? place.File : countryPicture, false, place.Tile);
    picture->StateBlock1 = place.Block;
    this->*place.Field = picture;
  }
  Panel = LeftPanel;
  if (SoundDepot) SoundDepot->StopMusic();

  CreateControls();
  // Filled as country, then town, which has to match the order of kPlaceLabels.
  std::string names[std::size(kPlaceLabels)];
  GetLevelPlaceNames(level, names[0], names[1]);
  for (size_t i = 0; i < std::size(kPlaceLabels); ++i) Label(*this, kPlaceLabels[i], names[i]);

  Timer = Make<TTimer>(*this);
  Score = Make<TScores>(*this);
  Tools = Make<TBonusPanel>(*this);
  Tools->HammerOwner = this;
  Hearts = Make<THeartMaster>(*this);
  Multipliers = Make<TBonusXXMaster>(*this);
  Back = Make<TChipBack>(*this);
  Frames = Make<TActiveRects>(*this, nullptr);
  Board = Make<TNet>(*this);
  Randomize();  // each level's colours and glares from the clock
  // Decides resumed_, on which the start flights, the clock and the first state below depend, so
  // it has to run before them.
  SetupBoard();
  Art = Make<TGameArt>(*this, *this);

  // The links answer from here on, once the parts they reach exist.
  links_ = std::make_unique<TGameScreenLinks>(*this);
  screenPlug_ = TPlugIn<IScreenLinks>(GameLinks.Screen, *links_);
  bonusPlug_ = TPlugIn<IBonusHooks>(GameLinks.Bonus, *hooks_);

  Board->CreateVisuals(resumed_);
  Back->CreateTiles(Board->Grid, LevelInfo.Width, LevelInfo.Height, Board->OriginX(), Board->OriginY());
  Timer->StartClock(LevelInfo.Time, resumed_, player.SavedTime);

  Particles = Make<TGameBursts>(*this);
  {
    THintLinks links;
    links.CellCorner = [this](int32_t col, int32_t row, int32_t& x, int32_t& y) {
      x = Board->OriginX() + (col - 1) * TNet::kCellPixels;
      y = Board->OriginY() + (row - 1) * TNet::kCellPixels;
    };
    links.PiecesLeft = [this] { return Art->PiecesLeft(); };
    links.AddHintGlare = [this](TMaster& owner, int32_t col, int32_t row) { Make<TGlare>(owner, *Board, col, row, true); };
    Hints = Make<TInteractiveMaster>(*this, Board, std::move(links));
  }
  // Made after the board and the hints so that it lies over them. The centre message is made later
  // still and stays bright on top.
  Overlay = Make<TColorRect>(*this);
  Overlay->SetRect(0, 0, kPageWidth, kPageHeight);
  Overlay->SetVerticesColor(ColorWithAlpha(0x000000, 0.5f));
  Overlay->UploadVertices();
  Overlay->StateBlock1 = sbBlend_D_D;
  Overlay->Visible = false;
  Label(*this, kMainLabel, "1");
  MainLabel->StateBlock1 = sbBlend_T_TD;
  MainLabel->SetColor(0xFFFFFFFF);
  MainLabel->Visible = false;

  // The last column's chips wait 20 ticks per column and then fly for 30, as TNet::StartFlights
  // sets it. A board 9 columns wide takes 210 ticks.
  StartFallPeriod = LevelInfo.Width * 20 + 30;
  SetStateInfo(GameStatePlay, kHeldOpen, &TW_Game::PlayState);
  SetStateInfo(GameStatePause, kHeldOpen, &TW_Game::PauseState);
  SetStateInfo(GameStateContinue, 1, &TW_Game::ContinueState);
  SetStateInfo(GameStateIntro, 300, &TW_Game::IntroState);
  SetStateInfo(GameStateStartFall, static_cast<float>(std::max(StartFallPeriod, 1)), &TW_Game::StartFallState);
  SetStateInfo(GameStateLoseWait, 300, &TW_Game::LoseWaitState);
  SetStateInfo(GameStateEndLabel, 60, &TW_Game::EndLabelState);
  SetStateInfo(GameStateTally, 300, &TW_Game::TallyState);
  SetStateInfo(GameStateFadeOut, 60, &TW_Game::FadeOutState);
  SetStateInfo(GameStateLeave, kHeldOpen, &TW_Game::LeaveState);
  // Children are not stepped on their own while a state runs. A new part that moves has to be
  // updated in the handler of each state in which it should move; PlayState updates them all.
  UpdateChildrenInState = false;
  AddPassageEffect(*this);
  SetState(resumed_ ? GameStateContinue : GameStateIntro);
}

TW_Game::~TW_Game() {
  // The game objects go first, while the level header and the board's hooks still exist; what
  // they call on their way out reaches nothing of the screen.
  screenPlug_.Unplug();
  FreeChildren();
  bonusPlug_.Unplug();
}

void TW_Game::SetupBoard() {
  TPlayerRec& p = CurPlayer();
  Board->BindLevelInfo(&LevelInfo);
  TNetCounterRefs refs;
  // The board counts straight into the player's record through these pointers, so the record has
  // to stay in place as long as the board lives.
  refs.LevelChips = &p.LevelChips;
  refs.LevelChains = &p.LevelChains;
  refs.LevelMaxChain = &p.LevelMaxChain;
  refs.CurrentChain = &p.CurrentChain;
  refs.LevelSlices = &p.LevelSlices;
  refs.LevelBonuses = &p.LevelBonuses;
  Board->BindCounters(refs);
  Board->SetHooks(hooks_->All());
  Board->SetLevel(p.Level);
  if (!Board->Setup()) {
    // The level was read before the screen was made; a board that holds a layout gave up drawing.
    if (LevelInfo.Width > 0)
      LogLine("TW_Game.Create: Level " + IntToText(p.Level) +
              ": the board gave up drawing a layout with two moves; the last layout drawn is played");
    else
      LogLine("TW_Game.Create: Level " + IntToText(p.Level) + " could not be read");
  }
  resumed_ = false;
  if (p.SavedGame) {
    TGridImage image;
    GridToImage(p.SavedBoard, image);
    // An empty cell has kind 0, so a blank record could pass as a board full of holes. Counting
    // chips, art and bonuses first refuses a save with nothing to play.
    int32_t items = 0;
    for (int32_t c = 1; c <= LevelInfo.Width; ++c)
      for (int32_t r = 1; r <= LevelInfo.Height; ++r) {
        const TCellKind k = p.SavedBoard.At(c, r).Kind;
        items += k == CellChip || k == CellArt || k == CellBonus;
      }
    if (items > 0 && Board->ResumeBoard(image)) {
      resumed_ = true;
    } else {
      // A damaged save: the level starts afresh on the board just read.
      LogLine("TW_Game.Create: The saved level is damaged; the level starts afresh");
      p.SavedGame = 0;
    }
  }
  if (!resumed_) {
    // Only a fresh start sets these. A resumed level keeps the lives, score and bonuses noted when
    // it was first started. Bonuses count from 1, so entry 0 is left out.
    Board->ResetLevelCounters();
    p.StartLives = p.Lives;
    p.StartScore = p.Score;
    for (int i = 1; i <= 12; ++i) p.StartBonuses[i] = p.Bonuses[i];
  }
}

void TW_Game::CreateControls() {
  ButtonMaster = Make<TButtonMaster>(*this, 0, 0);
  ButtonMaster->SetStandardLooks(-2);
  for (const auto& look : kMenuLooks) ButtonMaster->Looks[look.State] = {FontMenuTitle, look.Spacing, look.Dx, look.Dy};
  // The button gets index 0, the one OnButtonUp, HandleKey and TakeCloseRequest use for the menu.
  const TButtonPlace& b = kMenuButton;
  ButtonMaster->CreateButton(0, b.X, b.Y, b.W, b.H, b.Texture, Text(b.Caption));
}

TBurstTarget* TW_Game::BoardBursts() const { return hooks_->BoardBursts(); }

// ---- input ----

bool TW_Game::HandleKey(uint16_t key) {
  // The bonus panel's F keys come first.
  if (Tools && Tools->HandleKey(key)) return true;
  // 27 is Escape. It presses the menu button instead of pausing directly, so the pause takes the
  // same way as a click, through OnButtonUp to PauseGame. A frozen board, as in the intro and
  // after a result, ignores the key.
  if (key == 27 && Board && Board->AState != NetFrozen && ButtonMaster && !ButtonMaster->Busy)
    ButtonMaster->SetButtonPressed(0);
  return false;
}

void TW_Game::HandleMouse() {
  if (!ButtonMaster) return;
  if (!CurrentHint) ButtonMaster->HandleMouse();
  ButtonMaster->ClearHover();
  if (Tools) Tools->HandleMouse();
}

bool TW_Game::TakeCloseRequest() {
  // A request to close opens the pause menu by way of the menu button. The answer is true even
  // when nothing could be pressed.
  if (!PauseMenuWindow && Board && Board->AState != NetFrozen && ButtonMaster) ButtonMaster->SetButtonPressed(0);
  return true;
}

void TW_Game::OnButtonUp(TButtonMaster*, int32_t index) {
  if (index == 0) PauseGame();
}

void TW_Game::PauseGame() {
  // Pausing works from play alone, so a press that arrives in the start fall or after a result
  // does nothing.
  if (State != GameStatePlay || PauseMenuWindow) return;
  TPausedLevel level;
  level.Resume = [this] { ResumeGame(); };
  level.Restart = [this] { RestartLevel(); };
  level.Lose = [this] { LoseLevel(); };
  level.SaveRunningLevel = [this] { SaveRunningLevel(); };
  level.Leave = [this] { Dead = true; };
  Make<TW_MenuGame>(*this, std::move(level));
  SetState(GameStatePause);
  Overlay->Visible = true;
  Overlay->SetVerticesColor(ColorWithAlpha(0x000000, 0.3f));
  Overlay->UploadVertices();
  // What is hidden from here on is shown again line by line in ResumeGame; a part added to one of
  // the two methods has to be added to the other.
  if (VisNet) VisNet->Visible = false;
  Back->Visible = false;
  Art->HidePieces();
  Frames->Visible = false;
  Tools->SetHammersPaused(true);  // the one in hand and one flying back
  if (Particles) Particles->Visible = false;
  Hints->Visible = false;  // every bubble: one check may have stacked several
  // BoardBursts returns an interface, so the cast finds the drawable object behind it, and gives
  // null when there is none.
  if (auto* b = dynamic_cast<TMaster*>(BoardBursts())) b->Visible = false;
}

void TW_Game::ResumeGame() {
  SetState(GameStatePlay);
  Overlay->Visible = false;
  if (VisNet) VisNet->Visible = true;
  Back->Visible = true;
  Art->ShowPieces();
  PauseMenuWindow = nullptr;
  Frames->Visible = true;
  Tools->SetHammersPaused(false);
  if (Particles) Particles->Visible = true;
  Hints->Visible = true;
  if (auto* b = dynamic_cast<TMaster*>(BoardBursts())) b->Visible = true;
}

// ---- labels and overlay ----

void TW_Game::SetMainLabel(const std::string& text) { MainLabel->SetText(text); }

void TW_Game::SetMainAlpha(float a) { MainLabel->SetColor(ColorWithAlpha(0xFFFFFF, a)); }

void TW_Game::SetOverlayAlpha(float a) {
  Overlay->SetVerticesColor(ColorWithAlpha(0x000000, a));
  Overlay->UploadVertices();
}

void TW_Game::SetLevelTitle() {
  // Two lines: the country and town in capitals, then the level as country and index, such as 2-3.
  int32_t country = 0, index = 0;
  SplitLevel(CurPlayer().Level, country, index);
  SetMainLabel(UpperCase1251(CountryLabel->Text) + ", " + UpperCase1251(TownLabel->Text) + "\n" +
               Text("TEXT_MainLabel_Level") + " " + IntToText(country) + "-" + IntToText(index));
}

const char* TW_Game::EndLabelKey(uint8_t result, int32_t level, double shownFraction) {
  switch (result) {
    case ResultWin: {
      if (level == 23) return "TEXT_MainLabel_AngryChip";
      // The time left picks the praise in five steps. A fraction of 0.05 gives 0.25 and rounds to
      // 0, 0.5 gives 2.5 and rounds to the even 2, and 0.7 gives 3.5, which rounds to 4 and falls
      // to the default, as does a full bar with 5.
      switch (RoundHalfEven(shownFraction * 5)) {
        case 0: return "TEXT_MainLabel_Congratulations_Bad";
        case 1: return "TEXT_MainLabel_Congratulations_Ok";
        case 2: return "TEXT_MainLabel_Congratulations_Norm";
        case 3: return "TEXT_MainLabel_Congratulations_Good";
        default: return "TEXT_MainLabel_Congratulations_Best";
      }
    }
    case ResultLose: return "TEXT_MainLabel_YouLoseTheGame";
    case ResultGameOver: return "TEXT_MainLabel_GameOver";
    case ResultRestart: return "TEXT_MainLabel_Restart";
    default: return "";
  }
}

// ---- results ----

void TW_Game::WinLevel() {
  // The first result stands. Calls can come again: the clock at 0 reports the loss at each of its
  // steps, and a win is looked for both by PlayState and by the board.
  if (GameResult != ResultNone) return;
  GameResult = ResultWin;
  // Stored before the end label state starts, because that state sweeps the board away.
  StoreRunningLevel();
  SetState(GameStateEndLabel);
}

void TW_Game::LoseLevel() {
  if (GameResult != ResultNone) return;
  // Lives counts the spare ones, so a level may be played with 0 left; losing that one is the end
  // of the game.
  GameResult = Hearts->Lives <= 0 ? ResultGameOver : ResultLose;
  StoreRunningLevel();
  SetState(GameStateEndLabel);
}

void TW_Game::RestartLevel() {
  if (GameResult != ResultNone) return;
  GameResult = ResultRestart;
  StoreRunningLevel();
  SetState(GameStateEndLabel);
}

void TW_Game::StoreRunningLevel() { result_->StoreRunningLevel(); }

void TW_Game::SaveRunningLevel() { result_->SaveRunningLevel(leaveEnded_); }

// ---- states ----

void TW_Game::PlayState(TStateEvent e) {
  if (e == seStart) {
    PlayCountryMusic();
    return;
  }
  if (e != seTick) return;
  Progress = 0.5f;
  // The win waits until the board is idle, so that a running fall or cascade finishes first and
  // its points still count.
  if (!ScreenLinks().PassageRunning() && Art->PiecesLeft() == 0 && Board->AState == NetIdle) WinLevel();
  if (!Dead) UpdateChildren();
}

void TW_Game::PauseState(TStateEvent e) {
  switch (e) {
    case seStart: Overlay->Visible = true; break;
    case seTick:
      Progress = 0.5f;
      // Only the menu and the particles are stepped here. The clock, the board and the hints stand
      // still because nothing updates them.
      if (PauseMenuWindow) PauseMenuWindow->Update();
      if (Particles) Particles->Update();
      break;
    case seEnd: Overlay->Visible = false; break;
  }
}

void TW_Game::ContinueState(TStateEvent e) {
  if (e != seEnd) return;
  // The intro fades the chip background in; a resumed level has no intro, so the background is set
  // to full here at once.
  Back->SetBackColor(0xFFFFFFFF);
  Board->SetAState(NetIdle);
  Board->StartGlares();
  SetState(GameStatePlay);
  CurrentWindow = this;
}

// The children do not run in the intro and the start fall: the fade from the previous screen is
// stepped here, and a click skips what is left of both.
void TW_Game::StepIntroFade() {
  // The fade is stepped only while it belongs to this screen, and is taken out once it has run
  // down.
  if (PassageEffect && PassageEffect->Owner == this) {
    if (PassageEffect->Progress > 0)
      PassageEffect->Update();
    else
      RemoveChild(PassageEffect, false);
  }
  if (ClickedThisFrame()) {
    // Remembered beyond this state: a click in the intro also makes StartFallState finish at its
    // start.
    SkipIntro = 1;
    Progress = 0;
    StopCountryJingle();
  }
}

void TW_Game::IntroState(TStateEvent e) {
  switch (e) {
    case seStart:
      Overlay->Visible = true;
      MainLabel->Visible = true;
      SetLevelTitle();
      // Frozen, the board only rebuilds its sprites: no input, no hints and no falling until play
      // begins.
      Board->SetAState(NetFrozen);
      Board->Visible = false;
      Art->HidePieces();
      CurrentWindow = nullptr;
      PlayCountryJingle();
      break;
    case seTick: {
      StepIntroFade();
      // Progress falls from 1 to 0 in four equal parts: the title stands, the title fades out, the
      // line with the lives fades in, and that line fades out while the chip background appears.
      // At 0.625 the title has alpha 0.5; at 0.3 the lives line has 0.8.
      const float p = Progress;
      if (p > 0.75f) {
        SetMainAlpha(1);
      } else if (p > 0.5f) {
        SetMainAlpha((p - 0.5f) / 0.25f);
      } else if (p > 0.25f) {
        const int32_t n = Hearts->Lives;
        const std::string line = n >= 1 ? UpperCase1251(IntToText(n) + " " + Text("TEXT_MainLabel_LivesLeft"))
                                        : UpperCase1251(Text("TEXT_MainLabel_LastLife"));
        if (MainLabel->Text != line) SetMainLabel(line);
        SetMainAlpha(1 - (p - 0.25f) / 0.25f);
      } else if (p > 0) {
        // Runs from 1 to 0 within the last quarter. At a Progress of 0.125 it is 0.5, which gives
        // the dimmer 0.25 and both the text and the background 0.5.
        const float a = p / 0.25f;
        SetOverlayAlpha(0.5f * a);
        SetMainAlpha(a);
        Back->SetBackColor(ColorWithAlpha(0xFFFFFF, 1 - a));
      }
      break;
    }
    case seEnd:
      Overlay->Visible = false;
      MainLabel->Visible = false;
      SetState(GameStateStartFall);
      Back->StateBlock1 = sbBlend_T_T;
      break;
  }
}

void TW_Game::StartFallState(TStateEvent e) {
  switch (e) {
    case seStart:
      Board->Visible = true;
      Board->Update();
      if (SkipIntro) Progress = 0;
      break;
    case seTick: {
      StepIntroFade();
      Board->Update();
      Art->Update();
      Timer->SetBarLength(RoundHalfEven((1 - Progress) * static_cast<double>(Timer->BarFullLength)));
      Timer->UpdateBar();
      break;
    }
    case seEnd:
      Board->SetAState(NetIdle);
      // After a skip some chips are still on their way. With their flights cleared they are drawn
      // at rest in their cells.
      Board->ClearFlyers();
      Board->StartGlares();
      SetState(GameStatePlay);
      CurrentWindow = this;
      if (SoundDepot) SoundDepot->PlaySample(TSample::StartLevel_Go);
      break;
  }
}

void TW_Game::SweepRowsDownTo(int32_t r) {
  // Every row between the last one swept and r, so that a long frame skips none.
  for (int32_t row = lastSwept_ - 1; row >= r && row >= 1; --row) {
    // SweptRows counts from 0 and lets each row burst only once. With lastSwept_ at 9 and r at 6,
    // rows 8, 7 and 6 are swept, from the bottom up; EndLabelState starts lastSwept_ one below the
    // last row.
    if (row <= 32 && !SweptRows[row - 1]) {
      Board->SweepRow(row);
      SweptRows[row - 1] = 1;
    }
    lastSwept_ = row;
  }
}

void TW_Game::EndLabelState(TStateEvent e) {
  const int32_t h = std::clamp(LevelInfo.Height, 0, 32);
  switch (e) {
    case seStart:
      Hints->RemoveBubbles();
      Board->SetAState(NetFrozen);
      Multipliers->FreezeSlots();
      // A hammer in hand goes back into its slot, and the system cursor shows again.
      Tools->PutHammerBack();
      CurrentWindow = nullptr;
      MainLabel->Visible = true;
      SetMainLabel(UpperCase1251(Text(EndLabelKey(GameResult, CurPlayer().Level, Timer->ShownFraction()))));
      SetMainAlpha(0);
      Frames->HideHover();
      Frames->HideSelection();
      lastSwept_ = h + 1;
      break;
    case seTick:
      // For 8 rows, a Progress of 1 gives row 8, 0.5 gives 3.5, which rounds to the even 4 and so
      // row 5, and 0 gives row 1.
      if (h >= 1) SweepRowsDownTo(RoundHalfEven((h - 1) * static_cast<double>(Progress)) + 1);
      SetMainAlpha(std::min((1 - Progress) * 2, 1.0f));
      Board->Update();
      if (Particles) Particles->Update();
      Hints->Update();
      break;
    case seEnd:
      // The last tick may have stopped short of the top, so the rows that are left are swept here.
      if (h >= 1) SweepRowsDownTo(1);
      SetState(GameResult == ResultWin ? GameStateTally : GameStateFadeOut);
      break;
  }
}

void TW_Game::TallyState(TStateEvent e) {
  // The multiplier is a divisor below, so it must not be 0.
  const int32_t m = std::max(ScreenLinks().Multiplier(), 1);
  switch (e) {
    case seStart:
      if (Timer->BarLength > 0) {
        // Replaces the 300 ticks set for this state, so that the bar empties at about the same
        // pace whatever its length: 280 pixels take 280 * 1.35 / 1.4 = 270 ticks.
        Speed = static_cast<float>(1.0 / (Timer->BarLength * 1.35 / 1.4));
      } else {
        Progress = 0;  // no bar left: the whole bonus at the next step
      }
      result_->StartTally();
      if (SoundDepot) {
        SoundDepot->PlayMusic(TSample::EndLevel_GameWin1, 1, false);
        SoundDepot->PlayLoop(TSample::Scores);
      }
      break;
    case seTick: {
      Board->Update();
      Timer->SetBarLength(
          RoundHalfEven(Progress * Timer->ShownFraction() * static_cast<double>(Timer->BarFullLength)));
      Timer->UpdateBar();
      // TimeBonus already contains the multiplier and AddScore applies it again, so it is divided
      // out here. With a bonus of 600, a multiplier of 3 and Progress at 0.5, 300 / 3 = 100 points
      // are due so far, and only what exceeds TallyAdded is added. The timer is not stepped in
      // this state, so the bonus does not shrink meanwhile.
      const int32_t added = RoundHalfEven(Score->TimeBonus() * (1.0 - Progress)) / m;
      Score->AddScore(added - TallyAdded);
      TallyAdded = added;
      Score->ShowScore(Score->Score);
      Score->StepMe();
      Hearts->StepMe();
      Multipliers->Update();
      if (MyMouse && MyMouse->ButtonChanged()) Progress = 0;
      break;
    }
    case seEnd:
      Timer->SetBarLength(0);
      result_->AddRestOfTimeBonus();
      Score->ShowScore(Score->Score);
      // The hearts are not stepped in the states that follow. Ending the blink and stepping once
      // more keeps the last heart from staying hidden.
      Hearts->BlinkTime = 0;
      Hearts->StepMe();
      SetState(GameStateFadeOut);
      if (SoundDepot) SoundDepot->StopLoop(TSample::Scores);
      break;
  }
}

void TW_Game::FadeOutState(TStateEvent e) {
  const bool leaves = GameResult == ResultWin || GameResult == ResultRestart;
  switch (e) {
    case seStart:
      Overlay->Visible = true;
      SetOverlayAlpha(0);
      if (SoundDepot) SoundDepot->PlayMusic(GameResult == ResultWin ? TSample::EndLevel_GameWin2 : TSample::EndLevel_GameWin1, 1, false);
      break;
    case seTick:
      Board->Update();
      SetOverlayAlpha(std::min(1 - Progress, 0.5f));
      Back->SetBackColor(ColorWithAlpha(0xFFFFFF, Progress));
      // After a win or a restart the message fades out with the screen, from about 0.9 to 0 in the
      // last quarter. After a loss it stays for LoseWaitState, which fades it itself.
      if (leaves && Progress < 0.25f) SetMainAlpha(std::max((Progress - 0.02f) * 4, 0.0f));
      break;
    case seEnd:
      if (leaves) {
        SetState(GameStateLeave);
        MainLabel->Visible = false;
        Back->Visible = false;
      } else {
        SetState(GameStateLoseWait);
      }
      break;
  }
}

void TW_Game::LoseWaitState(TStateEvent e) {
  switch (e) {
    case seStart: break;
    case seTick:
      Board->Update();
      if (Progress < 0.1f) SetMainAlpha(std::max(9 * Progress, 0.0f));
      break;
    case seEnd:
      MainLabel->Visible = false;
      Back->Visible = false;
      SetState(GameStateLeave);
      break;
  }
}

void TW_Game::LeaveState(TStateEvent e) {
  switch (e) {
    case seStart:
      // Booked before the statistics window is made and before LeaveState's end saves the game
      // data.
      result_->Book();
      // After a win or the end of the game the statistics window keeps the state open, and its
      // callback runs the end branch. A plain loss or a restart has no window and ends at the next
      // step.
      if (GameResult == ResultWin || GameResult == ResultGameOver)
        Make<TW_MenuStats>(*this, GameResult, [this] { LeaveState(seEnd); });
      else
        Progress = 0;
      break;
    case seTick:
      Progress = 0.5f;
      if (StatsWindow && Contains(StatsWindow)) StatsWindow->Update();
      break;
    case seEnd:
      // The end can arrive twice, from the window's callback and from the state itself; the flag
      // lets the save and the change of screen happen once.
      if (leaveEnded_) return;
      leaveEnded_ = true;
      SaveGameDat();
      switch (GameResult) {
        case ResultWin: SwitchToArtefacts(); break;
        case ResultGameOver: SwitchToHiScores(1); break;
        default:
          // A lost life or a restart opens the game screen again, for the level in the player's
          // record.
          if (TheRoot) TheRoot->PendingScreen = scGame;
          break;
      }
      Dead = true;
      break;
  }
}

// ---- registration ----

namespace {

// The level's map file reads as a playable level; else logged and told, naming the file.
bool LevelCanStart(int32_t level) {
  TLevelInfo info;
  auto grid = std::make_unique<TNetGrid>();
  // A trial read: the header and grid are thrown away, and the screen reads nothing from them. It
  // tells only whether the level can be opened.
  if (ReadLevelMap(level, info, *grid, false)) return true;
  const std::string file = LevelFileName(level);
  if (!ReadRefused(file)) LogLine("TW_Game.Create: Level " + IntToText(level) + " could not be read from \"" + file + "\"");
  ShowMsg("The level file \"" + ResolvePath(file) + "\" could not be read.");
  return false;
}

}  // namespace

void RegisterGameScreen() {
  RegisterScreen(scGame, [](TGroup& root, const TScreenArgs&) -> TW_Menu* {
    // A level that cannot be read is not played: a board with no time would cost a life and
    // throw the saved level away. The record stays as it is and the map comes back.
    if (!LevelCanStart(CurPlayer().Level)) {
      root.CreateScreen(scMap);
      return nullptr;
    }
    return Make<TW_Game>(root);
  });
}

}  // namespace selv
