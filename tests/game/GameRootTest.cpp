/*
 * Drives the root group with the game's data plugged into it, and checks where continuing a
 * campaign leads and what passes between memory and disk as a root is destroyed and created. The
 * fixture holds the plug, and the tests share the global player data and the fixture's root. A
 * test that frees the root creates another before it ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/uOptions.h"
#include "game/uCountries.h"
#include "game/uGameDat.h"
#include "game/uGameRoot.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/RootFixture.h"
#include "ui/uGroup.h"
#include "ui/uRootServices.h"

using namespace selv;

namespace {

using uitest::CountingGroup;

// The root with the game's data plugged in, as main plugs it.
class Root : public uitest::RootFixture {
 protected:
  void SetUp() override {
    // The plug goes in before the base set-up and comes out after the base tear-down, so the
    // fixture's root finds the data throughout.
    rootDataPlug = TPlugIn<IRootData>(UiLinks.Data, gameData);
    RootFixture::SetUp();
  }
  void TearDown() override {
    RootFixture::TearDown();
    rootDataPlug.Unplug();
  }
  TGameRootData gameData;
  TPlugIn<IRootData> rootDataPlug;
};

}  // namespace

// Levels 0 and 77 restart at 1 with the history screen. Level 5 is kept: a saved game leads to
// help or straight into play, as ShowHelp says, and without one the map opens even with ShowHelp
// set.
TEST_F(Root, ContinueCampaignDecisions) {
  struct Case {
    int32_t level;
    uint8_t saved, showHelp;
    uint8_t screen;
    int32_t levelAfter;
  } cases[] = {{0, 0, 0, scHistory, 1}, {77, 0, 0, scHistory, 1}, {5, 1, 1, scHelp, 5}, {5, 1, 0, scGame, 5},
               {5, 0, 1, scMap, 5}};
  for (const auto& c : cases) {
    CurPlayer().Level = c.level;
    CurPlayer().SavedGame = c.saved;
    GameDat.ShowHelp = c.showHelp;
    // The 99s make sure that a zero found afterwards was written by the call.
    HistoryScene = 99;
    root->PendingArgs = {99, 99, 99};
    ContinueCampaign();
    EXPECT_EQ(root->PendingScreen, c.screen) << c.level;
    EXPECT_EQ(CurPlayer().Level, c.levelAfter);
    EXPECT_EQ(root->PendingArgs.HistoryScene, 0);
    EXPECT_EQ(root->PendingArgs.HelpMode, c.screen == scHelp ? 1 : 0);
    if (c.screen == scHistory) {
      EXPECT_EQ(HistoryScene, 0);
    }
  }
  root->PendingScreen = 0;
}

TEST_F(Root, DestructionSavesThePlayerData) {
  GameDat.SoundVolume = 0.25f;
  FreeObject(root);
  root = nullptr;
  EXPECT_EQ(dir.Read("PlayerData/Game.dat").size(), kGameDatSize);
  root = new CountingGroup();
  EXPECT_FLOAT_EQ(GameDat.SoundVolume, 0.25f);
}

TEST_F(Root, TheCatalogueAndGameDatOnDiskAreReadAndTheWindowFollowsTheirFullScreen) {
  FreeObject(root);
  root = nullptr;
  dir.Write("Levels/Countries.txt", "CountryCount 2\r\nCountryNames Alpha Beta\r\nLevelCount 3 4\r\n");
  ClearCountries();
  testsupport::Override keepWindowed(Options.Windowed, uint8_t(1));
  for (uint8_t fullScreen : {0, 1}) {
    DefaultGameDat();
    GameDat.FullScreen = fullScreen;
    GameDat.MusicVolume = 0.75f;
    ASSERT_TRUE(SaveGameDat());
    // Wipes the values just saved from memory, so the new root can only get them from the file.
    DefaultGameDat();
    root = new CountingGroup();
    EXPECT_EQ(CountryCount, 2);
    EXPECT_EQ(GameDat.FullScreen, fullScreen);
    EXPECT_FLOAT_EQ(GameDat.MusicVolume, 0.75f);
    EXPECT_EQ(root->WindowedState, fullScreen == 0);
    FreeObject(root);
    root = nullptr;
  }
  ClearCountries();
  root = new CountingGroup();
}
