// The campaign's screens driven through the real root on the memory device over the sample data.
#include <gtest/gtest.h>

#include "core/uInput.h"
#include "core/uSound.h"
#include "game/uArtMaster.h"
#include "game/uGameRoot.h"
#include "platform/win/Window.h"
#include "render/uParticles.h"
#include "render/uTexLabels.h"
#include "render/uTexUV.h"
#include "render/uVisualTiles.h"
#include "screens/uW_Artefacts.h"
#include "screens/uW_HiScores.h"
#include "screens/uW_History.h"
#include "screens/uW_MenuMap.h"
#include "tests/screens/CampaignWorld.h"
#include "ui/uButtonMaster.h"
#include "ui/uFonts.h"
#include "ui/uPassageEffect.h"
#include "ui/uScrollBar.h"
#include "ui/uW_Dialog.h"

using namespace selv;
using campaignworld::World;

namespace {

// Skipping in SetUp keeps the test bodies from running, so they may take the sample files for
// granted. Tests build their own World, since many of them must write the player, swap files or
// set globals before the root starts.
class Campaign : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!campaignworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  }
  // Presses a button of the current screen and runs its press animation to the end.
  static void Press(World& w, TButtonMaster* b, int32_t index) {
    // The button is pressed directly, so no mouse position is involved. Its action may close the
    // window that owns it, so b must not be touched after the frames, and callers look at the
    // global window pointers instead.
    b->SetButtonPressed(index);
    w.Frames(12);
  }
  // Reads back what was saved rather than the GameDat in memory, so it belongs after Stop, when
  // the root has written the file. An image that does not parse fails the test but still returns
  // d.
  static TGameDat Disk(World& w) {
    TGameDat d;
    EXPECT_TRUE(ImageToGameDat(campaignworld::ReadFile(w.dir.Path() + "/PlayerData/Game.dat"), d));
    return d;
  }
};

// ---- Map ----

TEST_F(Campaign, MapMarksPlayedCurrentAndLaterTownsOfTheLevelsCountry) {
  struct Case {
    // Country 1 has 10 levels and country 2 has 9, so level 15 is town 15 - 10 = 5 of country 2,
    // level 19 is its last town, and level 23 is town 23 - 19 = 4 of country 3.
    int32_t level, country, current;
  } cases[] = {{1, 1, 1}, {15, 2, 5}, {19, 2, 9}, {23, 3, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    World w;
    World::WritePlayer(c.level);
    ASSERT_TRUE(w.Start(scMap));
    TW_MenuMap* map = MapWindow;
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(CurrentWindow, map);
    EXPECT_EQ(map->TownCount, LevelCount[c.country]);
    EXPECT_EQ(map->CurrentIndex, c.current);
    EXPECT_EQ(map->MapPicture->ImageWidth, 766) << "the country's map picture is read";
    for (int32_t i = 1; i <= map->TownCount; ++i) {
      // Two offsets add up here: the table's coordinates move by (13, 69) to give the town's
      // point, and the marker's corner lies (8, 9) up and left of that point. A click is tested
      // against the same box, so marker and click area must move together.
      EXPECT_EQ(map->TownPos[i].X, TownCoords[c.country][i].X + 13);
      EXPECT_EQ(map->TownPos[i].Y, TownCoords[c.country][i].Y + 69);
      EXPECT_EQ(map->Markers[i]->PosX, map->TownPos[i].X - 8);
      EXPECT_EQ(map->Markers[i]->PosY, map->TownPos[i].Y - 9);
      // The current town is left out because its look depends on the tick; the loop further down
      // checks it.
      if (i != c.current) {
        EXPECT_EQ(map->Markers[i]->TexIndex, i < c.current ? txMapMarkDone : txMapMarkVirgin);
      }
    }
    // The current town blinks: 20 ticks of each look.
    std::set<int32_t> looks;
    // Collecting the looks in a set makes the phase at the start unimportant. The comparison also
    // fails if the marker stays on one look or shows the mark of a later town.
    for (int k = 0; k < 45; ++k) {
      w.Frame();
      looks.insert(map->Markers[c.current]->TexIndex);
    }
    EXPECT_EQ(looks, (std::set<int32_t>{txMapMarkDone, txMapMarkCurrent}));
    ASSERT_NE(map->TitleLabel, nullptr);
    std::string title = ScreenText("TEXT_MAP_CountryName_0" + std::to_string(c.country));
    EXPECT_EQ(map->TitleLabel->Text, title);
  }
}

TEST_F(Campaign, MapStartLeadsToTheInstructionsOnceThenToTheGame) {
  struct Case {
    // Help opens when the player's setting is on and it has not been shown yet. The second case
    // has it on but already shown, the third has it off, and both go straight to the game.
    uint8_t showHelp, helpShown, screen;
  } cases[] = {{1, 0, scHelp}, {1, 1, scGame}, {0, 0, scGame}};
  for (const Case& c : cases) {
    World w;
    World::WritePlayer(5, c.showHelp);
    // HelpShown is a global that outlives the World, so it is set for each case and put back to 0
    // after the loop; otherwise the last value would leak into later tests.
    HelpShown = c.helpShown;
    ASSERT_TRUE(w.Start(scMap));
    Press(w, MapWindow->ButtonMaster, 0);
    EXPECT_EQ(MapWindow, nullptr) << "the map is gone";
    ASSERT_EQ(w.LastAsked(), c.screen);
    if (c.screen == scHelp) {
      EXPECT_EQ(w.Asked.back().Args.HelpMode, 1);
    }
  }
  HelpShown = 0;
}

TEST_F(Campaign, MapClickOnTheBlinkingTownStartsButNotUnderTheLeaveDialog) {
  World w;
  World::WritePlayer(3);
  ASSERT_TRUE(w.Start(scMap));
  TW_MenuMap* map = MapWindow;
  const TTownCoord t = map->TownPos[3];
  // A click on a town that is not the current one does nothing.
  w.Click(map->TownPos[2].X, map->TownPos[2].Y);
  // A press acts at the end of its animation, so the frames are needed before concluding that
  // nothing happened. Checking right after the click would pass even if the wrong town had started
  // the level.
  w.Frames(12);
  EXPECT_EQ(MapWindow, map);
  // Esc asks before leaving; with the box open a click on the town does nothing either.
  EXPECT_TRUE(w.root->HandleKey(27));
  w.Frames(12);
  ASSERT_NE(LeaveDialog, nullptr);
  w.Click(t.X, t.Y);
  w.Frames(12);
  EXPECT_EQ(MapWindow, map);
  // Zero means that no screen has been asked for since the start.
  EXPECT_EQ(w.LastAsked(), 0);
  // No keeps the map.
  Press(w, LeaveDialog->ButtonMaster, 1);
  EXPECT_EQ(LeaveDialog, nullptr);
  EXPECT_EQ(MapWindow, map);
  EXPECT_EQ(CurrentWindow, map);
  // The box's edges: the 20 x 20 box from (x - 8, y - 9) holds (x + 11, y + 10) but not (x + 12, y).
  w.Click(t.X + 12, t.Y);
  w.Frames(12);
  EXPECT_EQ(MapWindow, map);
  w.Click(t.X + 11, t.Y + 10);
  w.Frames(12);
  EXPECT_EQ(MapWindow, nullptr);
  EXPECT_EQ(w.LastAsked(), scGame);
}

TEST_F(Campaign, MapEscDuringTheStartPressIsIgnoredAndTheLevelStarts) {
  World w;
  World::WritePlayer(2);
  ASSERT_TRUE(w.Start(scMap));
  KeySet = TKeySet{plat::VK_RETURN};
  EXPECT_TRUE(w.root->HandleKey(plat::VK_RETURN));  // Start is the active button
  // Three frames leave the press animation unfinished, so Esc arrives while Start is still down.
  // With the full twelve the map would already be gone.
  w.Frames(3);
  KeySet = TKeySet{plat::VK_ESCAPE};
  EXPECT_FALSE(w.root->HandleKey(plat::VK_ESCAPE)) << "the map takes no key while Start is pressed";
  KeySet.Clear();
  w.Frames(12);
  // The refused Esc must not be kept for later either: no leave box opens once the press ends, and
  // the level starts as if the key had not come.
  EXPECT_EQ(LeaveDialog, nullptr);
  EXPECT_EQ(MapWindow, nullptr);
  EXPECT_EQ(w.LastAsked(), scGame);
}

TEST_F(Campaign, MapMenuYesLeavesForTheMainMenu) {
  World w;
  World::WritePlayer(2);
  ASSERT_TRUE(w.Start(scMap));
  // On the map button 0 is Start and 1 is the menu; in the leave box 0 is Yes and 1 is No.
  Press(w, MapWindow->ButtonMaster, 1);
  ASSERT_NE(LeaveDialog, nullptr);
  Press(w, LeaveDialog->ButtonMaster, 0);
  w.Frame();
  EXPECT_EQ(MapWindow, nullptr);
  EXPECT_EQ(w.LastAsked(), scMainMenu);
}

TEST_F(Campaign, MapPictureOfTheWrongSizeOrMissingStillShowsTheTowns) {
  for (bool missing : {false, true}) {
    World w;
    TTgaImage small;
    CreateImage(small, 100, 40);
    const std::string bytes = TgaFileBytes(small, 1);
    // A null pointer takes the file away, otherwise the bytes replace it. It has to happen before
    // Start, which opens the map and reads the picture.
    w.Replace("Textures/Maps/Greece.tga", missing ? nullptr : &bytes);
    World::WritePlayer(4);
    ASSERT_TRUE(w.Start(scMap));
    ASSERT_NE(MapWindow, nullptr);
    // A picture of another size is still taken as it is, so its width of 100 shows up, while a
    // missing file leaves 0. The towns come from the tables and not from the picture, so all 10
    // are there in both cases.
    EXPECT_EQ(MapWindow->MapPicture->ImageWidth, missing ? 0 : 100);
    EXPECT_EQ(MapWindow->TownCount, 10);
    w.Frames(5);
    if (missing) {
      EXPECT_NE(w.Log().find("QueryFileFormat failed"), std::string::npos);
    }
  }
}

TEST_F(Campaign, ScreensFadeInFromTheCaptureAndOnlyTheBlinkingTownAnswersMeanwhile) {
  for (uint8_t screen : {scHiScores, scMap}) {
    World w;
    // Fades have to be switched on before Start, because the effect is made when the screen opens.
    testsupport::Override transitions(ScreenTransitions, true);
    TTgaImage frame;
    CreateImage(frame, 800, 600);
    // The picture the fade starts from is read from this file, so it must exist before the screen
    // opens.
    w.dir.Write("Textures/!!!.tga", TgaFileBytes(frame, 1));
    World::WritePlayer(2);
    ASSERT_TRUE(w.Start(screen));
    ASSERT_NE(PassageEffect, nullptr);
    if (screen == scHiScores) {
      w.Click(400, 565);  // Ok, refused during the fade
      w.Frames(12);
      EXPECT_NE(HiScoresWindow, nullptr);
      // The same click is repeated after the fade. That it works now shows that the fade held it
      // back before, and not a wrong position.
      ASSERT_TRUE(w.RunUntil([] { return PassageEffect == nullptr; }, 400));
      w.Click(400, 565);
      w.Frames(12);
      EXPECT_EQ(HiScoresWindow, nullptr);
      EXPECT_EQ(w.LastAsked(), scMainMenu);
    } else {
      // The map differs from the table here: its keys are refused during the fade, but a click on
      // the current town is taken and starts the level.
      EXPECT_FALSE(w.root->HandleKey(27)) << "keys wait for the fade";
      const TTownCoord t = MapWindow->TownPos[2];
      w.Click(t.X, t.Y);
      w.Frames(12);
      EXPECT_EQ(MapWindow, nullptr);
      EXPECT_EQ(w.LastAsked(), scGame);
    }
  }
}

// ---- Story pages ----

TEST_F(Campaign, StoryPrologueRunsItsThreePagesThenTheCampaignGoesOnToTheMap) {
  World w;
  World::WritePlayer(0);
  ASSERT_TRUE(w.Start(scMap));  // any screen: the campaign is asked to go on from it
  // With the record at level 0 the campaign opens the prologue and moves the record to level 1, so
  // the map that follows has a first town to show.
  ContinueCampaign();
  w.Frame();
  ASSERT_NE(HistoryWindow, nullptr);
  EXPECT_EQ(CurPlayer().Level, 1);
  // One window runs all three pages and changes HistoryScene and State as it goes, so h stays
  // valid through the loop. The last click closes the window, and h is not read after it.
  TW_History* h = HistoryWindow;
  const uint8_t scenes[] = {0, 1, 2};
  const int32_t states[] = {hsTwoPictures, hsLargePicture, hsTwoPictures};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(HistoryScene, scenes[k]);
    EXPECT_EQ(h->State, states[k]);
    ASSERT_NE(h->Picture1, nullptr);
    EXPECT_GT(h->Picture1->ImageWidth, 0) << "the page's picture is read";
    EXPECT_FALSE(h->Text1Lines.empty());
    EXPECT_EQ(h->LastChild, h->ButtonMaster) << "the buttons are drawn over the page";
    // A click off the buttons completes the page; the next goes on.
    w.Click(400, 250);
    w.Frame();
    EXPECT_EQ(h->State, hsWaitClick);
    w.Click(400, 250);
  }
  w.Frame();
  EXPECT_EQ(HistoryWindow, nullptr);
  ASSERT_NE(MapWindow, nullptr) << "level 1 without a saved game opens the map";
}

TEST_F(Campaign, StoryPageFadesItsElementsInOneAfterAnother) {
  World w;
  World::WritePlayer(11);
  ASSERT_TRUE(w.Start(scHistory, {.HistoryScene = 3}));
  TW_History* h = HistoryWindow;
  // Progress counts down from 1 over 600 ticks, so tick n is reached at 1 - n / 600; tick 30 is
  // 0.95. The elements fade by the alpha in the top byte of their colour.
  ASSERT_EQ(h->State, hsTwoPictures);
  auto alpha = [](uint32_t c) { return int(c >> 24); };
  // Tick 30 of 600: the first picture half in, no text yet.
  while (h->Progress > 1 - 30.0f / 600) w.Frame();
  // The loop stops at the first frame at or past the wanted tick, so the alpha may lie a little
  // beyond half of 255; the tolerance of 10 allows for that.
  EXPECT_NEAR(alpha(h->Picture1->Color), 128, 10);
  EXPECT_EQ(alpha(h->Text1Lines[0]->Color), 0);
  EXPECT_EQ(alpha(h->Picture2->Color), 0);
  // Tick 84: the first line half in.
  while (h->Progress > 1 - 84.0f / 600) w.Frame();
  EXPECT_EQ(alpha(h->Picture1->Color), 255);
  EXPECT_NEAR(alpha(h->Text1Lines[0]->Color), 255, 15);
  // Tick 330: the second picture half in.
  while (h->Progress > 1 - 330.0f / 600) w.Frame();
  EXPECT_NEAR(alpha(h->Picture2->Color), 128, 10);
  // The natural end waits, keeping the fade blocks.
  w.RunUntil([&] { return h->State == hsWaitClick; }, 400);
  EXPECT_EQ(h->Picture1->StateBlock1, sbBlend_T_D);
  // A key goes on: between countries the campaign continues (level 11 has no saved game: the map).
  EXPECT_TRUE(w.root->HandleKey('A'));
  w.Frame();
  EXPECT_EQ(HistoryWindow, nullptr);
  EXPECT_NE(MapWindow, nullptr);
}

TEST_F(Campaign, StoryEpilogueLeadsThroughItsLargePagesToTheMainMenu) {
  World w;
  // Level 77 is one past the last level, 76, as the record stands once the whole campaign is won.
  World::WritePlayer(77);
  ASSERT_TRUE(w.Start(scHistory, {.HistoryScene = 10}));
  TW_History* h = HistoryWindow;
  // A press takes far fewer frames than a page's fade, so at the top of the loop the new page is
  // still fading and State tells its kind. Had the press merely completed the page, State would be
  // hsWaitClick and the scene unchanged.
  for (uint8_t scene = 10; scene <= 13; ++scene) {
    EXPECT_EQ(HistoryScene, scene);
    EXPECT_EQ(h->State, scene == 10 ? hsTwoPictures : hsLargePicture);
    ASSERT_NE(h->Picture1, nullptr);
    EXPECT_GT(h->Picture1->ImageWidth, 0);
    // Next during the fade drops the page and starts the next at once.
    Press(w, h->ButtonMaster, 1);
  }
  w.Frame();
  EXPECT_EQ(HistoryWindow, nullptr);
  EXPECT_EQ(w.LastAsked(), scMainMenu);
  EXPECT_EQ(HistoryScene, 13) << "the main menu's slow fade reads it";
}

TEST_F(Campaign, StorySkipContinuesBetweenCountriesAndEndsTheEpilogue) {
  struct Case {
    uint8_t scene;
    bool toMenu;
  } cases[] = {{0, false}, {5, false}, {10, true}};
  for (const Case& c : cases) {
    World w;
    // The record has to fit the way out: skipping the first two scenes opens the map, which needs
    // a level with a town, here 24. The epilogue belongs to 77 and ends in the main menu.
    World::WritePlayer(c.scene == 10 ? 77 : 24);
    ASSERT_TRUE(w.Start(scHistory, {.HistoryScene = c.scene}));
    Press(w, HistoryWindow->ButtonMaster, 0);
    w.Frame();
    EXPECT_EQ(HistoryWindow, nullptr);
    if (c.toMenu)
      EXPECT_EQ(w.LastAsked(), scMainMenu);
    else
      EXPECT_NE(MapWindow, nullptr);
  }
}

TEST_F(Campaign, StoryPressAndMoveInOneFrameCountOnce) {
  World w;
  World::WritePlayer(0);
  ASSERT_TRUE(w.Start(scHistory, {.HistoryScene = 0}));
  TW_History* h = HistoryWindow;
  // The page must still be fading when the press comes, because a press on a finished page would
  // go on to the next one.
  w.Frames(3);
  // The press completes the page; the move that follows in the same frame does not go on.
  World::MouseAt(400, 250);
  World::Button(true);
  World::MouseAt(402, 251);
  // Press and move are both handed over before this frame runs, so they are handled together. If
  // the move counted as a second click, it would go on from the page that the press has just
  // completed.
  w.Frame();
  World::Button(false);
  w.Frame();
  EXPECT_EQ(h->State, hsWaitClick);
  EXPECT_EQ(HistoryScene, 0);
  // The second round starts from the waiting page, so here the press goes on. Now the danger is
  // the other way round: a move that counted would complete the new page at once and leave State
  // at hsWaitClick.
  World::MouseAt(400, 250);
  World::Button(true);
  World::MouseAt(401, 250);
  w.Frame();
  World::Button(false);
  w.Frame();
  EXPECT_EQ(HistoryScene, 1) << "one page on";
  EXPECT_EQ(h->State, hsLargePicture);
  EXPECT_GT(h->Progress, 0.9f) << "the new page fades in: the move did not complete it";
}

TEST_F(Campaign, StoryEveryPageBetweenCountriesShowsItsPicturesAndTexts) {
  for (uint8_t scene = 3; scene <= 9; ++scene) {
    SCOPED_TRACE(int(scene));
    World w;
    World::WritePlayer(40);
    ASSERT_TRUE(w.Start(scHistory, {.HistoryScene = scene}));
    TW_History* h = HistoryWindow;
    // Scenes 3 to 9 are two-picture pages, so both pictures and both borders must exist. On a
    // large page Picture2 has no file name in kStoryTable, which is why scenes 1 and 11 to 13 are
    // not in this loop.
    for (TTexRect256* pic : {h->Picture1, h->Picture2, h->Border1, h->Border2}) {
      ASSERT_NE(pic, nullptr);
      EXPECT_GT(pic->ImageWidth, 0);
    }
    EXPECT_FALSE(h->Text1Lines.empty());
    EXPECT_FALSE(h->Text2Lines.empty());
    // Labels hold lower-case text, so the expected line goes through the same split and the same
    // lower-casing as the page's own.
    EXPECT_EQ(h->Text1Lines[0]->Text, LowerCase1251(StoryLines(ScreenText(kStoryTable[scene].Text1))[0]));
  }
}

TEST_F(Campaign, StoryTextsCloseUpAroundAnEmptyLineAndKeepOneRowPerLineFeed) {
  World w;
  World::WritePlayer(40);
  ASSERT_TRUE(w.Start(scHistory, {.HistoryScene = 3}));
  // Keys lead to their texts through Slot, so both texts of scene 3 are found by key and
  // overwritten in place. The labels on the page were built from the old texts and do not change
  // until the state is set again.
  for (const TLang::TKeyItem& k : Lang->Keys)
    if (k.Key == kStoryTable[3].Text1 || k.Key == kStoryTable[3].Text2) Lang->Texts[size_t(k.Slot)] = "Aa\n\nBb\n";
  TW_History* h = HistoryWindow;
  h->SetState(hsTwoPictures);  // the page again, with the new texts
  // Three rows: the lines close up and the third stays empty. The first text runs down from row 90,
  // the second is anchored on row 483.
  const struct {
    const std::vector<TTexLabelEx*>& lines;
    int32_t tops[2];
  } texts[] = {{h->Text1Lines, {90, 108}}, {h->Text2Lines, {483 - 54, 483 - 36}}};
  for (const auto& t : texts) {
    ASSERT_EQ(t.lines.size(), 3u);
    ASSERT_NE(t.lines[0], nullptr);
    ASSERT_NE(t.lines[1], nullptr);
    EXPECT_EQ(t.lines[0]->Text, "aa");
    EXPECT_EQ(t.lines[1]->Text, "bb");
    // An empty row is a null entry, not a label without text, so code that walks the lines must
    // check for null.
    EXPECT_EQ(t.lines[2], nullptr);
    for (int i = 0; i < 2; ++i) EXPECT_FLOAT_EQ(t.lines[size_t(i)]->CentreY, PixelCornerY(t.tops[i])) << i;
  }
}

// The campaign's frame in one run: the prologue, the map of level 1, a won country's gallery and
// its story page, the map mid-country, a game over entering the table, and Game.dat at the end.
TEST_F(Campaign, WalkThroughTheCampaignsScreens) {
  World w;
  World::WritePlayer(0);
  ASSERT_TRUE(w.Start(scMap));
  ContinueCampaign();
  w.Frame();
  for (int page = 0; page < 3; ++page) {
    ASSERT_NE(HistoryWindow, nullptr) << page;
    Press(w, HistoryWindow->ButtonMaster, 1);
  }
  w.Frame();
  ASSERT_NE(MapWindow, nullptr);
  EXPECT_EQ(MapWindow->CurrentIndex, 1);
  EXPECT_EQ(MapWindow->TownCount, 10);
  // Level 10 won: the game screen books it and asks for the gallery.
  MapWindow->Dead = true;
  CurPlayer().Level = 11;
  SwitchToArtefacts();
  w.Frame();
  ASSERT_NE(ArtefactsWindow, nullptr);
  EXPECT_EQ(ArtefactsWindow->State, gsAssemble);
  // Level 10 ends its country, so the gallery assembles the artefact first and its buttons take no
  // press until it is idle.
  ASSERT_TRUE(w.RunUntil([] { return ArtefactsWindow->State == gsIdle; }, 400));
  Press(w, ArtefactsWindow->ButtonMaster, 1);
  w.Frame();
  ASSERT_NE(HistoryWindow, nullptr);
  // The page after a country is its number plus 2, so country 1 leads to scene 3.
  EXPECT_EQ(HistoryScene, 3);
  Press(w, HistoryWindow->ButtonMaster, 1);
  w.Frame();
  ASSERT_NE(MapWindow, nullptr);
  EXPECT_EQ(MapWindow->CurrentIndex, 1) << "the first town of country 2";
  // Mid-country: level 15 won, the gallery without an assembly leads to the map of town 6.
  MapWindow->Dead = true;
  CurPlayer().Level = 16;
  SwitchToArtefacts();
  w.Frame();
  // Level 15 is in the middle of country 2, so there is nothing to assemble and the button can be
  // pressed at once. The map then opens on town 16 - 10 = 6.
  ASSERT_EQ(ArtefactsWindow->State, gsIdle);
  Press(w, ArtefactsWindow->ButtonMaster, 1);
  w.Frame();
  ASSERT_NE(MapWindow, nullptr);
  EXPECT_EQ(MapWindow->CurrentIndex, 6);
  // Game over on level 16 with 130000 points: row 4 of the table, then the campaign goes on.
  MapWindow->Dead = true;
  // The result keeps level 16 while the player's record goes back to 11, the first level of the
  // country. They are separate values, and the saved file is checked for both.
  PendingHiScore = {CurPlayer().Name, 16, 130000};
  CurPlayer().Level = 11;
  SwitchToHiScores(1);
  w.Frame();
  ASSERT_NE(HiScoresWindow, nullptr);
  EXPECT_EQ(HiScoresWindow->NewRow, 4);
  Press(w, HiScoresWindow->ButtonMaster, 0);
  w.Frame();
  ASSERT_NE(MapWindow, nullptr);
  // Stopping the root writes Game.dat, so the file is read after this and not before.
  w.Stop();
  TGameDat d = Disk(w);
  EXPECT_EQ(d.HiScores[4].Name, "Tester");
  EXPECT_EQ(d.HiScores[4].Level, 16);
  EXPECT_EQ(d.HiScores[4].Score, 130000);
  // The new row went in below 150000, and the old row 4 with 120000 moved down to row 5.
  EXPECT_EQ(d.HiScores[3].Score, 150000);
  EXPECT_EQ(d.HiScores[5].Score, 120000);
  EXPECT_EQ(d.Players[1].Level, 11);
}

TEST_F(Campaign, StoryPictureMissingLeavesAnEmptyFrameAndALogLine) {
  World w;
  w.Replace("Textures/History/Art_Babylon.tga", nullptr);
  World::WritePlayer(20);
  ASSERT_TRUE(w.Start(scHistory, {.HistoryScene = 4}));
  ASSERT_NE(HistoryWindow, nullptr);
  // The picture object exists even without its file; it just has no tiles, so the page can go on
  // using it without a null check.
  EXPECT_EQ(HistoryWindow->Picture1->TileCount, 0);
  // 700 frames are more than the page's 600 ticks, so the page must get to its waiting state by
  // itself even without the picture.
  w.Frames(700);
  EXPECT_EQ(HistoryWindow->State, hsWaitClick);
  EXPECT_NE(w.Log().find("QueryFileFormat failed"), std::string::npos);
}

// ---- High-score table ----

TEST_F(Campaign, HiScoresEnterAFinishedGameWhereAddHiScorePlacesIt) {
  // The default table scores 250000 down to 10000, row 3 150000.
  struct Case {
    // A result goes above the first row that scores less. 150000 equals row 3, so it lands below
    // it in row 4. 5000 is less than all ten rows and still takes row 10.
    int32_t score, row;
  } cases[] = {{300000, 1}, {150000, 4}, {5000, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    World w;
    World::WritePlayer(12);
    // The result is handed over through this global, so it must be set before the screen opens in
    // mode 1.
    PendingHiScore = {"Winner", 12, c.score};
    ASSERT_TRUE(w.Start(scHiScores, {.HiScoreMode = 1}));
    TW_HiScores* t = HiScoresWindow;
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->HasNewRow);
    EXPECT_EQ(t->NewRow, c.row);
    EXPECT_EQ(GameDat.HiScores[c.row].Score, c.score);
    EXPECT_EQ(t->NewRowLabels[0]->Text, (c.row < 10 ? "0" : "") + std::to_string(c.row));
    EXPECT_EQ(t->NewRowLabels[1]->Text, "winner");
    EXPECT_EQ(t->NewRowLabels[2]->Text, "babylon");
    // Level 12 is town 12 - 10 = 2 of country 2, hence both indexes are 2.
    EXPECT_EQ(t->NewRowLabels[3]->Text, LowerCase1251(TownNames[2][2]));
    EXPECT_EQ(t->NewRowLabels[4]->Text, std::to_string(c.score));
    EXPECT_EQ(t->NewRowLabels[0]->Font, FontPlayerYellow);
    // An old row is needed for comparison: row 1, unless the new result took it, then row 2.
    EXPECT_EQ(t->RowLabels[c.row == 1 ? 2 : 1][0]->Font, FontPlayerGray);
    for (int32_t i = 1; i <= 10; ++i) EXPECT_EQ(t->RowLabels[i][0]->Text.size(), 2u);
    // The new row pulses between half and full opacity.
    int lo = 255, hi = 0;
    // The extremes start the wrong way round, so the first frame sets both. The pulse may begin at
    // any point, as the lowest and highest alpha are collected over the whole run.
    for (int k = 0; k < 60; ++k) {
      w.Frame();
      int a = int(t->NewRowLabels[1]->Color >> 24);
      lo = std::min(lo, a), hi = std::max(hi, a);
    }
    EXPECT_NEAR(lo, 128, 6);
    EXPECT_NEAR(hi, 255, 6);
    // Ok goes on with the campaign (level 12, no saved game: the map); at the end the root saves.
    Press(w, t->ButtonMaster, 0);
    w.Frame();
    EXPECT_NE(MapWindow, nullptr);
    w.Stop();
    TGameDat d = Disk(w);
    EXPECT_EQ(d.HiScores[c.row].Name, "Winner");
    EXPECT_EQ(d.HiScores[c.row].Score, c.score);
    EXPECT_EQ(d.HiScores[c.row].Level, 12);
    if (c.row < 10) {
      // The default table ends with 20000 and 10000. An entry higher up pushes row 9 into row 10,
      // while a result placed in row 10 replaces it, so that case is left out.
      EXPECT_EQ(d.HiScores[10].Score, 20000) << "the old tenth row dropped out";
    }
  }
}

TEST_F(Campaign, HiScoresViewShowsTheTableUnchangedAndOkGoesToTheMainMenu) {
  World w;
  World::WritePlayer(1);
  // This score would take row 1 if it were entered, so the unchanged 250000 there proves that mode
  // 0 does not use the pending result.
  PendingHiScore = {"Ignored", 5, 999999};
  ASSERT_TRUE(w.Start(scHiScores, {.HiScoreMode = 0}));
  TW_HiScores* t = HiScoresWindow;
  EXPECT_FALSE(t->HasNewRow);
  EXPECT_EQ(GameDat.HiScores[1].Score, 250000);
  const std::string none = ScreenText("TEXT_CountryName_None");
  // Names are cut to 11 characters, so the expected text is cut the same way before it is
  // lower-cased.
  EXPECT_EQ(t->RowLabels[1][1]->Text, LowerCase1251(ScreenText("TEXT_Nobody").substr(0, 11)));
  EXPECT_EQ(t->RowLabels[1][2]->Text, LowerCase1251(none));
  EXPECT_EQ(t->RowLabels[1][3]->Text, LowerCase1251(none));
  EXPECT_EQ(t->RowLabels[10][0]->Text, "10");
  EXPECT_EQ(t->RowLabels[1][4]->Text, "250000");
  Press(w, t->ButtonMaster, 0);
  w.Frame();
  EXPECT_EQ(HiScoresWindow, nullptr);
  EXPECT_EQ(w.LastAsked(), scMainMenu);
}

TEST_F(Campaign, HiScoresFromADamagedTableShowAndEnterWithoutHarm) {
  World w;
  World::WritePlayer(7);
  std::string image = campaignworld::ReadFile(w.dir.Path() + "/PlayerData/Game.dat");
  // Row 1 scores less than row 2, and row 5's name claims 200 bytes with no end in its 11.
  auto put32 = [&](size_t at, int32_t v) {
    // Writes the lowest byte first, as the file stores its numbers: 100 becomes 100, 0, 0, 0.
    for (int b = 0; b < 4; ++b) image[at + b] = char(uint32_t(v) >> (8 * b) & 255);
  };
  // Table rows count from 1 but the records lie from offset 0, so row 5 starts after four records.
  const size_t row1 = kHiScoresOffset, row5 = kHiScoresOffset + 4 * kHiScoreRecSize;
  put32(row1 + 16, 100);
  // A name is a length byte followed by 11 characters. A reader that believed the 200 would run on
  // into the fields and records behind it.
  image[row5] = char(200);
  for (int b = 1; b < 12; ++b) image[row5 + b] = 'Z';
  w.dir.Write("PlayerData/Game.dat", image);
  PendingHiScore = {"Next", 7, 50000};
  ASSERT_TRUE(w.Start(scHiScores, {.HiScoreMode = 1}));
  TW_HiScores* t = HiScoresWindow;
  ASSERT_NE(t, nullptr);
  // 50000 beats the damaged 100 in row 1, although the rows below score more. The rest moves down
  // by one, so the 100 is now in row 2 and the damaged name of row 5 is looked for in row 6.
  EXPECT_EQ(t->NewRow, 1) << "the first row scoring less takes the result";
  EXPECT_LE(t->RowLabels[6][1]->Text.size(), kNameLength);
  EXPECT_EQ(t->RowLabels[2][4]->Text, "100");
  w.Frames(5);
}

// ---- Artefacts gallery ----

TEST_F(Campaign, GalleryRowsFramesAndStateFollowTheWonLevel) {
  struct Case {
    int32_t won, rows;
    bool assemble, art, scroll;
    const char* right;
  } cases[] = {{1, 1, false, true, false, "artefacts_right.tga"},
               {19, 2, true, true, true, "artefacts_right2.tga"},
               {23, 3, false, false, true, "artefacts_right2.tga"},
               {30, 4, false, true, true, "artefacts_right2.tga"},
               {76, 8, true, true, true, "artefacts_right2.tga"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.won);
    World w;
    // The gallery shows the won level, which is one below the level in the record.
    World::WritePlayer(c.won + 1);
    ASSERT_TRUE(w.Start(scArtefacts));
    TW_Artefacts* g = ArtefactsWindow;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(CurPlayer().Level, c.won + 1) << "the record keeps its level";
    EXPECT_EQ(g->Count, c.rows);
    EXPECT_EQ(g->State, c.assemble ? gsAssemble : gsIdle);
    EXPECT_EQ(g->Art != nullptr, c.art);
    // The global points to the gallery's own picture, and both are null when the won level has
    // none, as in the case of level 23.
    EXPECT_EQ(ArtMaster, g->Art);
    if (c.art) {
      EXPECT_EQ(g->Art->Country, c.rows) << "the picture is built for the won level";
      EXPECT_GT(g->Art->PieceCount, 0);
      EXPECT_EQ(g->Art->OffsetY, WorldToPixelY(0) - 141) << "the pieces lie over the current row at y 0";
    }
    EXPECT_EQ(g->ScrollBar->Visible, c.scroll);
    EXPECT_NE(g->FrameRight->FileName.find(c.right), std::string::npos);
    for (int32_t i = 1; i <= c.rows; ++i) {
      const TArtRow& r = g->Rows[i];
      ASSERT_NE(r.ShadOrBroken, nullptr);
      EXPECT_GT(r.ShadOrBroken->ImageWidth, 0) << "row " << i;
      // The newest country lies in the middle at 0 and the older ones are stacked above it: with 4
      // rows, row 1 is at 3 steps and row 4 at 0.
      EXPECT_NEAR(r.ShadOrBroken->CentreY, (c.rows - i) * kGalleryRowStep, 1e-4);
      // Row 3 turns to its broken picture once level 23 is won and stays so for later levels. Such
      // a row has no Norm, which is why it is checked before Norm is read.
      const bool broken = i == 3 && c.won >= 23;
      EXPECT_EQ(r.Norm == nullptr, broken);
      if (broken) {
        EXPECT_NE(r.ShadOrBroken->FileName.find("broken.tga"), std::string::npos);
      }
      if (!broken) {
        // In the current row the whole picture starts hidden; the older countries show theirs.
        EXPECT_EQ(r.Norm->Visible, i != c.rows);
      }
    }
    // The buttons wait for the assembly.
    if (c.assemble) {
      EXPECT_FALSE(g->CanInput());
      w.Frames(361);
    }
    EXPECT_TRUE(g->CanInput());
    Press(w, g->ButtonMaster, 1);
    w.Frame();
    EXPECT_EQ(ArtefactsWindow, nullptr);
    if (IsLastLevelOfCountry(c.won)) {
      ASSERT_NE(HistoryWindow, nullptr);
      // Country 2 leads to scene 4 and country 8 to scene 10, where the epilogue begins.
      EXPECT_EQ(HistoryScene, c.rows + 2) << "after the last country: the epilogue";
    } else {
      EXPECT_NE(MapWindow, nullptr);
    }
  }
}

TEST_F(Campaign, GalleryAssemblesTheLastCountrysArtefactWithOneBurst) {
  World w;
  World::WritePlayer(11);  // level 10 won, the last of country 1
  ASSERT_TRUE(w.Start(scArtefacts));
  TW_Artefacts* g = ArtefactsWindow;
  ASSERT_EQ(g->State, gsAssemble);
  const TArtRow& r = g->Rows[1];
  // First half: the crack overlay flickers additively; the whole picture is still hidden.
  std::set<uint32_t> flicker;
  // 170 frames stay inside the first half of the assembly. Two colours must come up and no third:
  // one at half alpha and one at alpha 0, which makes the overlay blink on and off.
  for (int k = 0; k < 170; ++k) {
    w.Frame();
    flicker.insert(r.Split->Color);
  }
  EXPECT_EQ(flicker, (std::set<uint32_t>{0x80AAFFFFu, 0x00AAAAFFu}));
  EXPECT_EQ(r.Split->StateBlock2, sbAdditiveBlend);
  EXPECT_FALSE(r.Norm->Visible);
  EXPECT_EQ(g->Magic, nullptr);
  // Second half: one burst, the picture fades in over the overlay.
  w.Frames(40);
  TParticles* burst = g->Magic;
  ASSERT_NE(burst, nullptr);
  EXPECT_TRUE(burst->OneShot);
  EXPECT_TRUE(r.Norm->Visible);
  EXPECT_EQ(r.Norm->StateBlock1, sbBlend_T_TD);
  w.Frames(60);
  // The burst belongs to the second half as a whole, not to a frame of it. The same pointer after
  // 60 more frames shows that it was not made anew.
  EXPECT_EQ(g->Magic, burst) << "made once";
  w.RunUntil([&] { return g->State == gsIdle; }, 200);
  EXPECT_EQ(r.Norm->Color >> 24, 255u);
  // The blend during the fade takes the colour's alpha into account; when the fade is over, the
  // picture goes back to the plain blend of the other finished rows.
  EXPECT_EQ(r.Norm->StateBlock1, sbBlend_T_T);
  EXPECT_EQ(r.ShadOrBroken->StateBlock1, sbBlend_T_T);
}

TEST_F(Campaign, GalleryScrollBarBringsTheFirstCountryToTheMiddle) {
  World w;
  World::WritePlayer(30);  // country 4
  ASSERT_TRUE(w.Start(scArtefacts));
  TW_Artefacts* g = ArtefactsWindow;
  ASSERT_EQ(g->Count, 4);
  // Position 0 brings row 1 to height 0, where row 4 was when the gallery opened. The rows move
  // together, so row i is at (1 - i) steps and row 4 at -3.
  g->ScrollBar->SetPosition(0);
  EXPECT_NEAR(g->Rows[1].ShadOrBroken->CentreY, 0, 1e-5);
  EXPECT_NEAR(g->Rows[4].Norm->CentreY, -3 * kGalleryRowStep, 1e-5);
  // Labels beside their row: 95 pixels left of the middle, 140 (title) and 90 (text) above the row, snapped.
  for (auto [label, dy] : {std::pair{g->Rows[1].TitleLabel, 140}, std::pair{g->Rows[1].TextLabel, 90}}) {
    float x = PixelsToUnits(-95), y = PixelsToUnits(dy);
    SnapToPixel(x, y);
    EXPECT_FLOAT_EQ(label->CentreX, x);
    EXPECT_FLOAT_EQ(label->CentreY, y);
  }
  // Menu, then No keeps the gallery; Yes leaves.
  Press(w, g->ButtonMaster, 0);
  ASSERT_NE(LeaveDialog, nullptr);
  Press(w, LeaveDialog->ButtonMaster, 1);
  EXPECT_EQ(ArtefactsWindow, g);
  Press(w, g->ButtonMaster, 0);
  Press(w, LeaveDialog->ButtonMaster, 0);
  w.Frame();
  EXPECT_EQ(ArtefactsWindow, nullptr);
  EXPECT_EQ(w.LastAsked(), scMainMenu);
}

}  // namespace
