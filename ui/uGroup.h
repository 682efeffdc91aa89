#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "core/uMaster.h"

// The root of the scene tree: creates the long-lived services, switches screens by code,
// sets the camera and walks the tree after a device reset.
namespace selv {

class TW_Menu;
class TSoundDepot;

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

class TGroup : public TMaster {
 public:
  bool DeviceObjectsRestored = false;
  uint8_t PendingScreen = 0;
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
  void CreateScreen(uint8_t code);
  void SetupCamera();
  // Switches the texture table to a set, reloading its textures.
  virtual void LoadTextureSet(uint8_t set);

 private:
  // Not a child: the root steps it itself and frees it after its children (SoundDepot names it).
  TOwned<TSoundDepot> SoundDepot_;
};

extern TGroup* TheRoot;  // the root as its own class (RootGroup holds it as a TMaster)
extern bool ScreenTransitions;
extern uint8_t HelpMode, HistoryScene, HiScoreMode;

// The texture set a screen code needs; 0 for codes that are not screens.
uint8_t TextureSetOfScreen(uint8_t code);

// Screens register their constructors; the root creates the window of a code through them.
using TScreenFactory = std::function<TW_Menu*()>;
void RegisterScreen(uint8_t code, TScreenFactory factory);
void ClearScreenFactories();

void OpenExitDialog();
void ContinueCampaign();
void SwitchToMainMenu();
void SwitchToGame();
void SwitchToArtefacts();
void SwitchToHelp(uint8_t mode);
void SwitchToHistory(uint8_t scene);
void SwitchToHiScores(uint8_t mode);
std::string CaptureFileName();
void SaveGameOnExit();

// Services of units that plug into the root; an empty entry does nothing.
struct TRootServices {
  void (*CursorMouse)() = nullptr;             // mouse handling of the cursor object
  bool (*CloseAtOnce)() = nullptr;             // resource builder or logo on screen
  bool (*GameCloseRequest)() = nullptr;        // a game screen exists and took the close request
  void (*SaveRunningLevel)() = nullptr;        // a running, unfrozen level into the player record
};
extern TRootServices RootServices;
// Writes the window capture to a file; set by the capture unit.
extern void (*CaptureHook)(const std::string& file);

// Fills the shell's hooks with the root's factory and routing.
void InstallRootHooks();

}  // namespace selv
