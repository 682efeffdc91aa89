/*
 * Runs two TGameContext lifetimes one after the other and checks that each begins and ends with no
 * registration and no slot set. One function packs seven flags into a value that can be compared
 * whole with all false or all true. Handles made in the first context are deliberately kept alive
 * into the second and released there, while newer ones are in place, to show that a late release
 * disturbs nothing.
 */
#include <gtest/gtest.h>

#include <optional>

#include "core/uCoreLinks.h"
#include "core/uPlug.h"
#include "game/uGameContext.h"
#include "game/uGameLinks.h"
#include "game/uGameVis.h"
#include "game/uW_Game.h"
#include "ui/uGroup.h"
#include "ui/uRootServices.h"

using namespace selv;

namespace {

struct TOneRoot final : IShellRoot {
  TOwned<TMaster> CreateRoot() override { return nullptr; }
  void SaveGameOnExit() override {}
  bool CloseAtOnce() override { return true; }
  bool GameCloseRequest() override { return false; }
  void OpenExitDialog() override {}
  void SoundActivate(bool) override {}
};
struct TOneCapture final : IWindowCapture {
  int calls = 0;
  void CaptureWindow(const std::string&) override { ++calls; }
};
struct TPausedScreen final : TNoScreenLinks {
  bool Paused() override { return true; }
};

// What a test sees of every layer's links and of a slot of each: all false in a fresh context.
struct TLeftovers {
  bool shell, capture, screen, rootGroup, theRoot, game, chipBack;
  bool operator==(const TLeftovers&) const = default;
};
// The stubs return true from CloseAtOnce and Paused, so the shell and screen flags catch a link
// that still answers through a stub even when Registered() says false. A clean result therefore
// needs the stand-by twins to answer false.
TLeftovers Leftovers() {
  return {CoreLinks.Shell.Registered() || CoreLinks.Shell().CloseAtOnce(),
          UiLinks.Capture.Registered(),
          GameLinks.Screen.Registered() || ScreenLinks().Paused(),
          RootGroup != nullptr,
          TheRoot != nullptr,
          CurrentGame != nullptr,
          ChipBack != nullptr};
}
constexpr TLeftovers kClean{};
constexpr TLeftovers kAllSet{true, true, true, true, true, true, true};

TEST(GameContext, EachContextStartsWithEveryTwinAndNoSlotAndWhatOutlivesTheLastTouchesNothing) {
  TOneRoot root;
  TOneCapture capture;  // long-lived, as the program's capture is: registered in both contexts
  TPausedScreen paused;
  TMaster master;
  // Registrations and a current instance that outlive the context they were made in.
  std::optional<TPlugIn<IShellRoot>> staleShell;
  std::optional<TPlugIn<IWindowCapture>> staleCapture;
  std::optional<TPlugIn<IScreenLinks>> staleScreen;
  TOwned<TChipBack> staleBack;

  // The stale handles are declared above the context and so are not tied to its lifetime; reset()
  // and emplace() below then control exactly when each context ends and begins.
  std::optional<TGameContext> context(std::in_place);
  EXPECT_EQ(Leftovers(), kClean);
  staleShell.emplace(CoreLinks.Shell, root);
  staleCapture.emplace(UiLinks.Capture, capture);
  staleScreen.emplace(GameLinks.Screen, paused);
  staleBack = MakeOwned<TChipBack>();
  RootGroup = &master;
  // Marks only: the slots are compared, never followed.
  TheRoot = reinterpret_cast<TGroup*>(&master);
  CurrentGame = reinterpret_cast<TW_Game*>(&master);
  EXPECT_EQ(Leftovers(), kAllSet);
  context.reset();
  EXPECT_EQ(Leftovers(), kClean) << "ending the context leaves no link and no slot set";

  context.emplace();
  EXPECT_EQ(Leftovers(), kClean) << "a fresh context starts clean";
  TPlugIn<IWindowCapture> capturePlug(UiLinks.Capture, capture);
  TOwned<TChipBack> back = MakeOwned<TChipBack>();
  // The order matters: the new capture and chip back are already in place when the old handles go,
  // so a release that cleared its link or slot unconditionally would show up in the two checks
  // below.
  staleShell.reset();
  staleCapture.reset();
  staleScreen.reset();
  staleBack.reset();
  WindowCapture().CaptureWindow("x.tga");
  EXPECT_EQ(capture.calls, 1) << "the old context's handle left the new registration in place";
  EXPECT_EQ(ChipBack, back.get()) << "the old context's chip back left the new slot alone";
  back.reset();
  capturePlug.Unplug();
  EXPECT_EQ(Leftovers(), kClean);
}

}  // namespace
