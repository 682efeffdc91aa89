/*
 * Keeps the state of one game session in a single slot and gives its fields the global names the
 * rest of the program uses. Each name is a reference bound to a field of g_game.Value, so reading
 * or assigning Net, for example, works directly on the session's own pointer. TGameContext holds
 * the slot through its session_ member, and GameSession gives access to the whole record,
 * including fields that have no name of their own here.
 */
#include "game/uGameContext.h"

#include "core/uSessionSlot.h"
#include "game/uArtMaster.h"
#include "game/uBonusPanel.h"
#include "game/uBonusXX.h"
#include "game/uFlyChips.h"
#include "game/uGameVis.h"
#include "game/uInteractiveHelp.h"
#include "game/uNet.h"
#include "game/uScores.h"
#include "game/uW_Game.h"
#include "game/uW_MenuGame.h"
#include "game/uW_Stats.h"

namespace selv {

namespace {
// The references below keep the address of this Value for the whole run. A new session must
// therefore be built in the same storage, or every name would refer to a dead object.
SELV_SESSION_SLOT TSessionSlot<TGameSession> g_game;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the session storage its context renews in place; the views name it
}  // namespace

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the named views into the open context
constinit TGameDat& GameDat = g_game.Value.GameDat;
// constinit requires each binding to be a constant expression, so the names are bound before any
// dynamic initialiser runs. A new global needs a field in TGameSession, a matching extern
// declaration and a line here.
constinit THiScoreRec& PendingHiScore = g_game.Value.PendingHiScore;
constinit int32_t& CountryCount = g_game.Value.CountryCount;
// The extra element makes kMaxCountries itself a valid index.
constinit std::array<std::string, kMaxCountries + 1>& CountryNames = g_game.Value.CountryNames;
constinit std::array<int32_t, kMaxCountries + 1>& LevelCount = g_game.Value.LevelCount;
constinit std::array<std::array<TTownCoord, kMaxCountryLevels + 1>, kMaxCountries + 1>& TownCoords =
    g_game.Value.TownCoords;
constinit std::array<std::array<std::string, kMaxCountryLevels + 1>, kMaxCountries + 1>& TownNames =
    g_game.Value.TownNames;
constinit TGameLinks& GameLinks = g_game.Value.Links;
// TBlinkChip sets this to 1 when made and clears it in its last step and its destructor.
constinit uint8_t& BlinkRunning = g_game.Value.BlinkRunning;
constinit TW_Game*& CurrentGame = g_game.Value.CurrentGame;
// From here on most names refer to plain pointers that start as null in a fresh session. The slots
// own nothing: clearing one frees no object.
constinit TNet*& Net = g_game.Value.Net;
constinit TVisNet*& VisNet = g_game.Value.VisNet;
constinit TChipBack*& ChipBack = g_game.Value.ChipBack;
constinit TActiveRects*& ActiveRects = g_game.Value.ActiveRects;
constinit TScores*& Scores = g_game.Value.Scores;
constinit TTimer*& GameTimer = g_game.Value.GameTimer;
constinit THeartMaster*& HeartMaster = g_game.Value.HeartMaster;
constinit TBonusPanel*& BonusPanel = g_game.Value.BonusPanel;
constinit THammer*& ActiveHammer = g_game.Value.ActiveHammer;
constinit TBonusXXMaster*& BonusXXMaster = g_game.Value.BonusXXMaster;
constinit TArtMaster*& ArtMaster = g_game.Value.ArtMaster;
constinit TInteractiveMaster*& InteractiveMaster = g_game.Value.InteractiveMaster;
constinit TInteractiveHelp*& CurrentHint = g_game.Value.CurrentHint;
constinit TW_MenuGame*& PauseMenuWindow = g_game.Value.PauseMenuWindow;
constinit TW_MenuStats*& StatsWindow = g_game.Value.StatsWindow;
constinit TW_Menu*& RestartDialog = g_game.Value.RestartDialog;
// Declared by the screens' headers, which this layer cannot include.
constinit uint8_t& HelpShown = g_game.Value.HelpShown;
// These classes are only forward declared, which is enough to bind a pointer; nothing here can
// look inside them.
constinit TW_Logo*& LogoWindow = g_game.Value.LogoWindow;
constinit TW_ResCreator*& ResCreatorWindow = g_game.Value.ResCreatorWindow;
constinit TMenuBack*& MenuBackground = g_game.Value.MenuBackground;
constinit TSandLight*& SandLight = g_game.Value.SandLight;
constinit TMouseBubbles*& MouseBubbles = g_game.Value.MouseBubbles;
constinit TW_MenuMain*& MainMenuWindow = g_game.Value.MainMenuWindow;
constinit TNameLabel*& NameLabel = g_game.Value.NameLabel;
constinit TW_Menu*& NewGameDialog = g_game.Value.NewGameDialog;
constinit TW_Menu*& DeleteProgressDialog = g_game.Value.DeleteProgressDialog;
constinit TW_MenuOptions*& OptionsWindow = g_game.Value.OptionsWindow;
constinit TW_MenuPlayer*& PlayerWindow = g_game.Value.PlayerWindow;
// New name and rename share one class, so the slot alone tells the two windows apart.
constinit TW_MenuName*& NewNameWindow = g_game.Value.NewNameWindow;
constinit TW_MenuName*& RenameWindow = g_game.Value.RenameWindow;
constinit TW_Menu*& DeletePlayerDialog = g_game.Value.DeletePlayerDialog;
constinit TW_Menu*& InvalidNameDialog = g_game.Value.InvalidNameDialog;
constinit TW_MenuMap*& MapWindow = g_game.Value.MapWindow;
constinit TW_History*& HistoryWindow = g_game.Value.HistoryWindow;
constinit TW_HiScores*& HiScoresWindow = g_game.Value.HiScoresWindow;
constinit TW_Artefacts*& ArtefactsWindow = g_game.Value.ArtefactsWindow;
constinit TW_Help*& HelpWindow = g_game.Value.HelpWindow;
constinit TWin1*& HelpPage1 = g_game.Value.HelpPage1;
constinit TWin2*& HelpPage2 = g_game.Value.HelpPage2;
constinit TWin3*& HelpPage3 = g_game.Value.HelpPage3;
constinit TWin4*& HelpPage4 = g_game.Value.HelpPage4;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

TGameSession& GameSession() { return g_game.Value; }

// The TUiContext base is built before session_ and destroyed after it, so the UI layer's context
// outlasts the hold on the game session.
TGameContext::TGameContext() : session_(g_game, "TGameContext") {}

}  // namespace selv
