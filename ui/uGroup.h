#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "core/uCoreLinks.h"
#include "core/uCurrent.h"
#include "core/uMaster.h"

// The root of the scene tree: creates the long-lived services, switches screens by code,
// sets the camera and walks the tree after a device reset.
namespace selv {

class TW_Menu;

enum ScreenCode : uint8_t {
  scNone = 0,
  scHelp = 3,
  scGame = 4,
  scHiScores = 5,
  scHistory = 6,
  scArtefacts = 7,
  scGameTextures = 8,
  scResCreator = 9,
  scLogo = 10,
  scMainMenu = 11,
  scOptions = 12,
  scPlayer = 13,
  scMenuTextures = 14,
  scMap = 15,
  scStats = 16,
};

constexpr uint8_t tsGame = 1, tsMenu = 2, tsResCreator = 3;

// What a screen needs when it is made: the switch routines fill it, the root hands it to the
// factory of the screen it creates. Fields a screen does not use stay 0.
struct TScreenArgs {
  uint8_t HelpMode = 0;      // scHelp: the mode SwitchToHelp was given
  uint8_t HistoryScene = 0;  // scHistory: the scene SwitchToHistory was given
  uint8_t HiScoreMode = 0;   // scHiScores: the mode SwitchToHiScores was given
};

class TGroup;
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context
extern TGroup*& TheRoot;  // the root as its own class (RootGroup holds it as a TMaster)

class TGroup : public TMaster, public TCurrent<TMaster>, public TCurrent<TGroup> {
 public:
  bool DeviceObjectsRestored = false;
  uint8_t PendingScreen = 0;
  TScreenArgs PendingArgs;  // handed to the factory of PendingScreen
  uint8_t CurrentTextureSet = 0;
  bool WindowedState = false;
  bool ShakeCamera = false;
  float ShakeAmplitude = 0.1f;

  TGroup();
  ~TGroup() override;

  bool HandleKey(uint16_t key) override;
  void HandleMouse() override;
  int32_t RestoreDeviceObjects() override;
  void InvalidateDeviceObjects() override;
  void Draw() override;
  void StepMe() override;

  void SyncFullScreen();
  // Creates the window of a screen code through its factory, with PendingArgs.
  void CreateScreen(uint8_t code);
  // An exit dialog of the root moves over the screen just made and keeps the input.
  void KeepExitDialogOnTop();
  // The close requests and the running level, asked of the screens among the children.
  bool ScreenClosesAtOnce() const;
  bool ScreenTakesCloseRequest();
  void SaveRunningLevel();
  void SetupCamera();
  // Switches the texture table to a set, reloading its textures.
  virtual void LoadTextureSet(uint8_t set);
  // The sound depot is not a child: the root makes it into the session (core/uContext.h), steps it
  // itself and frees it after its children (SoundDepot names it).
};

// Set: the switch routines capture the window and new screens fade from the capture.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the named views into the open context
extern bool& ScreenTransitions;
// The story scene asked for last; the story window advances it and the transition effect reads it.
extern uint8_t& HistoryScene;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// The texture set a screen code needs; 0 for codes that are not screens.
uint8_t TextureSetOfScreen(uint8_t code);

// A screen's factory creates its window as a child of the root, with Make, and returns it
// (none when it made nothing):
//   RegisterScreen(scHelp, [](TGroup& root, const TScreenArgs& a) { return Make<TW_Help>(root, a.HelpMode); });
using TScreenFactory = std::function<TW_Menu*(TGroup& root, const TScreenArgs& args)>;
void RegisterScreen(uint8_t code, TScreenFactory factory);
void ClearScreenFactories();

void OpenExitDialog();
void SwitchToMainMenu();
void SwitchToGame();
void SwitchToArtefacts();
void SwitchToHelp(uint8_t mode);
void SwitchToHistory(uint8_t scene);
void SwitchToHiScores(uint8_t mode);
void SwitchToMap();
std::string CaptureFileName();
void SaveGameOnExit();

// The shell's root: the root factory and the close, exit and activation routing, registered with
// the shell while it lives (the program block holds one).
class TRootShell : public IShellRoot {
 public:
  TRootShell();
  TOwned<TMaster> CreateRoot() override;
  void SaveGameOnExit() override;
  bool CloseAtOnce() override;
  bool GameCloseRequest() override;
  void OpenExitDialog() override;
  void SoundActivate(bool active) override;

 private:
  TPlugIn<IShellRoot> plug_;
};

}  // namespace selv
