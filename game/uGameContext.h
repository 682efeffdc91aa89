#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/uSessionSlot.h"
#include "game/uCountries.h"
#include "game/uGameDat.h"
#include "game/uGameLinks.h"
#include "ui/uUiContext.h"

// The game layer's session state: the player data, the country catalogue, the game's late links
// and the current instances of the game's and the front-end screens' objects. TGameContext is the
// top context: the program's main and the tests that run the game make it.
namespace selv {

class TActiveRects;
class TArtMaster;
class TBonusPanel;
class TBonusXXMaster;
class TChipBack;
class THammer;
class THeartMaster;
class TInteractiveHelp;
class TInteractiveMaster;
class TNet;
class TScores;
class TTimer;
class TVisNet;
class TW_Game;
class TW_MenuGame;
class TW_MenuStats;
// The front-end screens (screens/) have no context of their own: their slots are kept here and
// their classes only named.
class TMenuBack;
class TMouseBubbles;
class TNameLabel;
class TSandLight;
class TW_Artefacts;
class TW_Help;
class TW_HiScores;
class TW_History;
class TW_Logo;
class TW_MenuMain;
class TW_MenuName;
class TW_MenuMap;
class TW_MenuOptions;
class TW_MenuPlayer;
class TW_ResCreator;
class TWin1;
class TWin2;
class TWin3;
class TWin4;

struct TGameSession {
  TGameDat GameDat;
  THiScoreRec PendingHiScore;
  bool GameDatRefusedInPlace = false;  // a refused Game.dat could not be moved aside: no save may replace it
  bool GameDatToldSaveFailed = false;  // the player has been told that a save failed
  int32_t CountryCount = 0;
  std::array<std::string, kMaxCountries + 1> CountryNames;
  std::array<int32_t, kMaxCountries + 1> LevelCount{};
  std::array<std::array<TTownCoord, kMaxCountryLevels + 1>, kMaxCountries + 1> TownCoords{};
  std::array<std::array<std::string, kMaxCountryLevels + 1>, kMaxCountries + 1> TownNames;
  TGameLinks Links;
  uint8_t BlinkRunning = 0;  // a blink preview is on the board
  // The game screen and its objects.
  TW_Game* CurrentGame = nullptr;
  TNet* Net = nullptr;
  TVisNet* VisNet = nullptr;
  TChipBack* ChipBack = nullptr;
  TActiveRects* ActiveRects = nullptr;
  TScores* Scores = nullptr;
  TTimer* GameTimer = nullptr;
  THeartMaster* HeartMaster = nullptr;
  TBonusPanel* BonusPanel = nullptr;
  THammer* ActiveHammer = nullptr;
  TBonusXXMaster* BonusXXMaster = nullptr;
  TArtMaster* ArtMaster = nullptr;
  TInteractiveMaster* InteractiveMaster = nullptr;
  TInteractiveHelp* CurrentHint = nullptr;
  TW_MenuGame* PauseMenuWindow = nullptr;
  TW_MenuStats* StatsWindow = nullptr;
  TW_Menu* RestartDialog = nullptr;
  // The front-end screens and their objects.
  uint8_t HelpShown = 0;
  TW_Logo* LogoWindow = nullptr;
  TW_ResCreator* ResCreatorWindow = nullptr;
  TMenuBack* MenuBackground = nullptr;
  TSandLight* SandLight = nullptr;
  TMouseBubbles* MouseBubbles = nullptr;
  TW_MenuMain* MainMenuWindow = nullptr;
  TNameLabel* NameLabel = nullptr;
  TW_Menu* NewGameDialog = nullptr;
  TW_Menu* DeleteProgressDialog = nullptr;
  TW_MenuOptions* OptionsWindow = nullptr;
  TW_MenuPlayer* PlayerWindow = nullptr;
  TW_MenuName* NewNameWindow = nullptr;
  TW_MenuName* RenameWindow = nullptr;
  TW_Menu* DeletePlayerDialog = nullptr;
  TW_Menu* InvalidNameDialog = nullptr;
  TW_MenuMap* MapWindow = nullptr;
  TW_History* HistoryWindow = nullptr;
  TW_HiScores* HiScoresWindow = nullptr;
  TW_Artefacts* ArtefactsWindow = nullptr;
  TW_Help* HelpWindow = nullptr;
  TWin1* HelpPage1 = nullptr;
  TWin2* HelpPage2 = nullptr;
  TWin3* HelpPage3 = nullptr;
  TWin4* HelpPage4 = nullptr;
};

// The state of the open session (the idle default while none is open).
TGameSession& GameSession();

class TGameContext : public TUiContext {
 public:
  TGameContext();

 private:
  TSessionHold<TGameSession> session_;
};

}  // namespace selv
