#include "ui/uGroup.h"

#include <cmath>
#include <cstring>
#include <map>

#include "core/D3DApp.h"
#include "core/uApp.h"
#include "core/uClassName.h"
#include "core/uContext.h"
#include "core/uErrorLog.h"
#include "core/uLanguage.h"
#include "core/uOptions.h"
#include "core/uRandom.h"
#include "core/uSound.h"
#include "core/uUtils.h"
#include "core/uV.h"
#include "render/uBlocks.h"
#include "render/uDebug.h"
#include "render/uTex.h"
#include "render/uTexLabels.h"
#include "render/uWindowCapture.h"
#include "ui/uFonts.h"
#include "ui/uRootServices.h"
#include "ui/uVisMouse.h"
#include "ui/uW_Dialog.h"

namespace selv {


namespace {

std::map<uint8_t, TScreenFactory>& Factories() {
  static std::map<uint8_t, TScreenFactory> f;
  return f;
}

// The root's fonts, made as its first children in this order.
const struct {
  TIndexedTextureFont** Font;
  const char* File;
} kFonts[] = {
    {&FontWhiteCourier11, "\\WhiteCourier11.itf"},
    {&FontBlackCourier11, "\\BlackCourier11.itf"},
    {&FontMenuTitle, "\\MenuTitle.itf"},
    {&FontMenuStdButtons, "\\MenuStdButtons.itf"},
    {&FontMenuStdActButtons, "\\MenuStdActButtons.itf"},
    {&FontMenuBigButtons, "\\MenuBigButtons.itf"},
    {&FontMenuBigActButtons, "\\MenuBigActButtons.itf"},
    {&FontPlayerYellow, "\\PlayerFont_Yellow.itf"},
    {&FontPlayerGray, "\\PlayerFont_Gray.itf"},
    {&FontGameScore, "\\GameScore.itf"},
    {&FontGameScoreSmall, "\\GameScore_Small.itf"},
    {&FontWelcome, "\\Welcome.itf"},
    {&FontPlayer2, "\\PlayerFont2.itf"},
    {&FontHistory, "\\History.itf"},
    {&FontHistory2, "\\History2.itf"},
    {&FontGame, "\\GameFont.itf"},
    {&FontInteractiveHelp, "\\InteractiveHelp.itf"},
    {&FontArts, "\\Arts.itf"},
};

void Capture() {
  if (ScreenTransitions) WindowCapture().CaptureWindow(CaptureFileName());
}

// Calls Visit on every screen window among the root's children, in order, until it answers true.
template <class F>
bool AnyScreen(const TGroup& root, F visit) {
  for (TBasic* c = root.FirstChild; c; c = c->Next)
    if (auto* w = dynamic_cast<TW_Menu*>(c); w && visit(*w)) return true;
  return false;
}

}  // namespace

void TBackBufferCapture::CaptureWindow(const std::string& file) { CaptureWindowToTga(file); }

uint8_t TextureSetOfScreen(uint8_t code) {
  switch (code) {
    case scHelp: case scGame: case scGameTextures: case scStats: return tsGame;
    case scHiScores: case scHistory: case scArtefacts: case scLogo: case scMainMenu: case scOptions: case scPlayer:
    case scMenuTextures: case scMap: return tsMenu;
    case scResCreator: return tsResCreator;
    default: return 0;
  }
}

void RegisterScreen(uint8_t code, TScreenFactory factory) { Factories()[code] = std::move(factory); }
void ClearScreenFactories() { Factories().clear(); }

TGroup::TGroup() : TCurrent<TMaster>(RootGroup, this), TCurrent<TGroup>(TheRoot, this) {
  LoadLanguageTable();
  CoreSession().SoundDepotOwner = MakeOwned<TSoundDepot>(RootData().SoundVolume(), RootData().MusicVolume());
  ShakeAmplitude = 0.1f;
  DeviceObjectsRestored = false;
  if (Device) CheckResult(Device->Clear(plat::gfx::CLEAR_TARGET, 0x00000000u, 0, 0));
  RootData().Load();
  // The player's mode is taken before any device object is made: the switch has nothing to
  // release, and each font and texture is loaded once, in the mode the game starts in.
  WindowedState = Options.Windowed != 0;
  SyncFullScreen();
  for (const auto& f : kFonts) *f.Font = Make<TIndexedTextureFont>(*this, FontsDir + f.File);
  FontMenuSubtitle = FontMenuStdButtons;
  Make<TTexArr>(*this, 0)->RestoreDeviceObjects();
  StateBlockDepot = Make<TStateBlockDepot>(*this);
  StateBlockDepot->RestoreDeviceObjects();
  // The children above were restored as they were made, so a later mode switch releases them first.
  DeviceObjectsRestored = true;
  PendingScreen = scResCreator;
}

TGroup::~TGroup() {
  InvalidateDeviceObjects();
  FreeChildren();
  // The fonts were children: no global may name them once they are gone.
  for (const auto& f : kFonts) *f.Font = nullptr;
  FontMenuSubtitle = nullptr;
  CoreSession().SoundDepotOwner.reset();
  RootData().Save();
}

void TGroup::SyncFullScreen() {
  if (RootData().FullScreen() != WindowedState) return;
  if (!AppSelf) {
    WindowedState = !WindowedState;
    return;
  }
  AppSelf->ToggleFullscreenIfReady(true);
  // A display mode the device refused leaves the game in the window.
  WindowedState = AppSelf->Windowed != 0;
}

void TGroup::LoadTextureSet(uint8_t set) {
  if (!TexArr) return;
  TexArr->Mode = set;
  TexArr->InvalidateDeviceObjects();
  TexArr->RestoreDeviceObjects();
}

void TGroup::CreateScreen(uint8_t code) {
  uint8_t set = TextureSetOfScreen(code);
  if (set == 0) {
    // Not a screen code: dropped, so that no key stays locked out.
    LogLine("TGroup.CreateScreen: Unknown screen code " + IntToText(code));
    PendingScreen = 0;
    return;
  }
  if (set != CurrentTextureSet) {
    LoadTextureSet(set);
    CurrentTextureSet = set;
  }
  if (code != scGameTextures && code != scMenuTextures) {
    auto it = Factories().find(code);
    if (it != Factories().end() && it->second) {
      it->second(*this, PendingArgs);
      KeepExitDialogOnTop();
    } else {
      LogLine("TGroup.CreateScreen: No window for screen code " + IntToText(code));
    }
  }
  PendingScreen = 0;
  PendingArgs = {};
}

void TGroup::KeepExitDialogOnTop() {
  // A screen that opens under the exit dialog (a press that ended while the dialog was opening)
  // goes beneath it: the dialog stays drawn on top and current, and gives the input to the new
  // screen when it closes.
  if (!ExitDialog || !Contains(ExitDialog)) return;
  if (CurrentWindow && CurrentWindow != ExitDialog) ExitDialog->PreviousWindow = CurrentWindow;
  MoveToEnd(ExitDialog);
  CurrentWindow = ExitDialog;
}

bool TGroup::ScreenClosesAtOnce() const {
  return AnyScreen(*this, [](TW_Menu& w) { return w.ClosesAtOnce(); });
}

bool TGroup::ScreenTakesCloseRequest() {
  return AnyScreen(*this, [](TW_Menu& w) { return w.TakeCloseRequest(); });
}

void TGroup::SaveRunningLevel() {
  AnyScreen(*this, [](TW_Menu& w) {
    w.SaveRunningLevel();
    return false;
  });
}

void TGroup::StepMe() {
  if (PendingScreen != 0) CreateScreen(PendingScreen);
  if (!VisMouse) Make<TVisMouse>(*this);
  if (SoundDepot) {
    ++SoundDepot->FrameCount;
    SoundDepot->Update();
  }
  if (VisMouse) VisMouse->ApplyCursor();
}

bool TGroup::HandleKey(uint16_t key) {
  // The root never forwards to itself (it is current between two screens).
  if (!CurrentWindow || PendingScreen != 0 || CurrentWindow == this) return false;
  return CurrentWindow->HandleKey(key);
}

void TGroup::HandleMouse() {
  CursorService().HandleMouse();
}

void TGroup::SetupCamera() {
  if (!Device) return;
  TMatrix proj, view;
  MatrixPerspectiveFovLH(proj, 1.5707964f, WorldHeight / WorldWidth, 0, 1000);
  plat::gfx::Matrix m;
  std::memcpy(m.m, proj.m, sizeof m.m);
  Device->SetTransform(plat::gfx::TS_PROJECTION, m);
  float s = ShakeCamera ? static_cast<float>((RandomFloat() - 0.5) * 0.1 * ShakeAmplitude) : 0.0f;
  MatrixLookAtLH(view, MakeVector(s, 0, -1), MakeVector(0, 0, 0), MakeVector(0, 1, 0));
  std::memcpy(m.m, view.m, sizeof m.m);
  Device->SetTransform(plat::gfx::TS_VIEW, m);
}

void TGroup::Draw() {
  SetupCamera();
  TMaster::Draw();
}

int32_t TGroup::RestoreDeviceObjects() {
  if (Device) {
    CheckResult(Device->SetRenderTarget(DefaultRenderTarget));
    CheckResult(Device->Clear(plat::gfx::CLEAR_TARGET, 0xFFFFFFFFu, 0, 0));
    CheckResult(Device->Present());
  }
  LogLine("TGroup.RestoreDeviceObjects: ----->>start");
  TLight light;
  InitDirectionalLight(MakeVector(0, 0, 1), light, 1, 1, 1, 0);
  plat::gfx::Light l;
  l.Type = plat::gfx::LIGHT_DIRECTIONAL;
  l.Diffuse = {light.Diffuse.r, light.Diffuse.g, light.Diffuse.b, light.Diffuse.a};
  l.Direction = {light.Direction.X, light.Direction.Y, light.Direction.Z};
  l.Range = light.Range;
  bool lit = Device && Device->SetLight(0, l) >= 0;
  LogLine(std::string("TGroup.RestoreDeviceObjects: CreateLights ") + (lit ? "succeeded" : "failed"));
  SetDefaultStates();
  int32_t result = 0, firstFailure = 0;
  TBasic* node = this;
  while (NextInTree(node)) {
    int32_t r = node->RestoreDeviceObjects();
    if (r < 0) {
      LogLine("TGroup.RestoreDeviceObjects: " + ClassNameOf(node) + ".RestoreDeviceObjects failed");
      if (firstFailure == 0) firstFailure = r;
    }
    result = r;
  }
  DeviceObjectsRestored = true;
  LogLine("TGroup.RestoreDeviceObjects: <<-----end");
  // An earlier failure is not hidden by a later success.
  return firstFailure < 0 ? firstFailure : result;
}

void TGroup::InvalidateDeviceObjects() {
  ClearTextureCache();  // the bind cache holds a texture reference of the device
  if (!DeviceObjectsRestored) return;
  TBasic* node = this;
  while (NextInTree(node)) node->InvalidateDeviceObjects();
  DeviceObjectsRestored = false;
}

std::string CaptureFileName() { return TexturesDir + "\\!!!.tga"; }

void OpenExitDialog() {
  if (TheRoot) Make<TW_ExitDialog>(*TheRoot);
}

static void Pending(uint8_t code, TScreenArgs args = {}) {
  if (!TheRoot) return;
  TheRoot->PendingScreen = code;
  TheRoot->PendingArgs = args;
}

void SwitchToMainMenu() {
  Pending(scMainMenu);
  Capture();
}
void SwitchToGame() {
  Pending(scGame);
  Capture();
}
void SwitchToArtefacts() {
  Pending(scArtefacts);
  Capture();
}
void SwitchToHelp(uint8_t mode) {
  Pending(scHelp, {.HelpMode = mode});
  Capture();
}
void SwitchToHistory(uint8_t scene) {
  Pending(scHistory, {.HistoryScene = scene});
  HistoryScene = scene;
  Capture();
}
void SwitchToHiScores(uint8_t mode) {
  Pending(scHiScores, {.HiScoreMode = mode});
  Capture();
}
void SwitchToMap() {
  Pending(scMap);
  Capture();
}

void SaveGameOnExit() {
  if (TheRoot) TheRoot->SaveRunningLevel();
}

TRootShell::TRootShell() : plug_(CoreLinks.Shell, *this) {}

TOwned<TMaster> TRootShell::CreateRoot() { return MakeOwned<TGroup>(); }
void TRootShell::SaveGameOnExit() { selv::SaveGameOnExit(); }
bool TRootShell::CloseAtOnce() { return TheRoot && TheRoot->ScreenClosesAtOnce(); }
bool TRootShell::GameCloseRequest() { return TheRoot && TheRoot->ScreenTakesCloseRequest(); }

void TRootShell::OpenExitDialog() {
  if (!ExitDialog && !LeaveDialog) selv::OpenExitDialog();
}

void TRootShell::SoundActivate(bool on) {
  if (!SoundDepot) return;
  if (on)
    SoundDepot->ResumeSound();
  else
    SoundDepot->PauseSound();
}

}  // namespace selv
