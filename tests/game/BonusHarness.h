#pragma once
// A small game around the board for the flights, the bonus panel and the multipliers: a board
// under a root, the screen's hooks as a recorder, recording particle masters, the mouse and the
// current player's record, all put back afterwards.
#include <string>
#include <vector>

#include "core/uBasic.h"
#include "core/uInput.h"
#include "core/uMaster.h"
#include "core/uOptions.h"
#include "core/uRandom.h"
#include "core/uTime.h"
#include "game/uGameLinks.h"
#include "game/uGameDat.h"
#include "game/uNet.h"
#include "platform/win/Window.h"
#include "render/uPartMaster.h"
#include "tests/game/NetTestBoard.h"
#include "tests/render/RenderFixtures.h"
#include "tests/support/TestSupport.h"

namespace bonustest {

using namespace selv;

// Names every emitter it makes: "burst @X.prt x,y" (pixels) or "trail @X.prt".
class RecParts : public TGamePartMaster {
 public:
  std::vector<std::string>* Log = nullptr;
  std::string Name;
  TParticles* AddPointEmitter(const std::string& name, int32_t x, int32_t y) override {
    Log->push_back(Name + " trail " + name);
    return TGamePartMaster::AddPointEmitter(name, x, y);
  }
  TParticles* AddMovingBurst(const std::string& name, float x, float y) override {
    Log->push_back(Name + " burst " + name + " " + std::to_string(WorldToPixelX(x)) + "," +
                   std::to_string(WorldToPixelY(y)));
    return TGamePartMaster::AddMovingBurst(name, x, y);
  }
};

class HookLog : public IBonusHooks {
 public:
  std::vector<std::string> Log;
  TOwned<RecParts> Game = MakeOwned<RecParts>(), Board = MakeOwned<RecParts>();
  int32_t CursorCounter = 0;  // the system's display counter: shown while >= 0
  bool Blinking = false;
  int32_t HoverWishes = 0;

  HookLog() {
    Game->Log = Board->Log = &Log;
    Game->Name = "game";
    Board->Name = "board";
  }
  TGamePartMaster* GameParticles() override { return Game.get(); }
  TGamePartMaster* BoardParticles() override { return Board.get(); }
  void AddScore(int32_t p) override { Log.push_back("score " + std::to_string(p)); }
  void AddSeconds(int32_t s) override { Log.push_back("seconds " + std::to_string(s)); }
  void LastArtLanded() override { Log.push_back("all art"); }
  void ArmDropSliceHint() override { Log.push_back("slice hint"); }
  void ShowVisBonusHint(int32_t k) override { Log.push_back("tool hint " + std::to_string(k)); }
  void ShowBonusXXHint(int32_t s) override { Log.push_back("xx hint " + std::to_string(s)); }
  void AddSapChip(int32_t c, int32_t r) override { Log.push_back("sap " + nettest::At(c, r)); }
  void AddPaintChip(int32_t c, int32_t r, int32_t colour) override {
    Log.push_back("paint " + nettest::At(c, r) + " " + std::to_string(colour));
  }
  void AddBlinkChip(int32_t c, int32_t r) override { Log.push_back("blink " + nettest::At(c, r)); }
  bool BlinkRunning() override { return Blinking; }
  void ShowSystemCursor(bool show) override { CursorCounter += show ? 1 : -1; }
  void WantHoverCursor() override { ++HoverWishes; }

  std::vector<std::string> Only(const std::string& prefix) const {
    std::vector<std::string> r;
    for (const auto& l : Log)
      if (l.rfind(prefix, 0) == 0) r.push_back(l);
    return r;
  }
};

// 800 x 600 on the memory device, a board under a root, the hooks registered, a fixed seed.
struct Harness {
  rendertest::RenderEnv env;
  testsupport::Override<float> tf{TimeFactor, 1.0f};
  testsupport::Override<float> tf2{TimeFactorSq, 1.0f};
  testsupport::Override<float> total{TotalTime, 0.0f};
  testsupport::Override<int32_t> frame{FrameCounter, 0};
  testsupport::Override<TMyMouse*> mouseRef{MyMouse};
  testsupport::Override<TPlayerRec> player{CurPlayer()};
  testsupport::Override<int32_t> money{Options.CONST_BonusMoneyScores, 500};
  TMyMouse mouse;
  HookLog hooks;
  TPlugIn<IBonusHooks> hooksPlug{GameLinks.Bonus, hooks};
  TOwned<TMaster> root = MakeOwned<TMaster>();
  TNet* board = nullptr;

  Harness() {
    MyMouse = &mouse;
    CurPlayer() = TPlayerRec{};
    SetRandSeed(1234);
    board = Make<TNet>(*root);
    board->SetScreenCurrentTest([] { return true; });
    board->AState = NetFrozen;  // the rules stand still; the flights run
  }
  ~Harness() {
    root.reset();
  }
  // Frames of the board (and its flights).
  void Frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      board->Update();
      TotalTime += TimeFactor;
      ++FrameCounter;
    }
  }
  // Frees the dead children of the root, as its update would.
  void FreeDead() {
    for (TBasic* c = root->FirstChild; c;) {
      TBasic* next = c->Next;
      if (c->Dead) root->RemoveChild(c, false);
      c = next;
    }
  }
  // A press in a pass of its own, as the shell's frames give every click.
  void Click(int32_t x, int32_t y, int button = 0) {
    ++FrameCounter;
    mouse.NextFrame();
    mouse.SetPos(x, y);
    mouse.SetButton(button == 0 ? plat::WM_LBUTTONDOWN : plat::WM_RBUTTONDOWN);
  }
  void MoveMouse(int32_t x, int32_t y) {
    mouse.ClearEvents();
    mouse.SetPos(x, y);
  }
};

}  // namespace bonustest
