#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "render/uTGA.h"
#include "tests/e2e/E2eSupport.h"
#include "tests/support/TestSupport.h"

// No options file and boxes answered on stderr, as in every whole-program test: the start-up
// dialog is not shown, the log says why, and the game starts with the defaults of a present
// file (a window of 1024 x 768, showing the 800 x 600 picture scaled) without writing one.
TEST(OptionsDialog, HeadlessStartWithoutOptionsFileLogsAndStartsWithTheDefaults) {
  testsupport::TempDataDir d;
  e2e::CopySampleData(d.Path());
  std::filesystem::remove(d.Path() + "/Options.txt");
  d.Write("input.txt", "20 keydown 17\n20 keydown 88\n");
  std::map<std::string, std::string> env = {{"SELV_HEADLESS_BOXES", "1"},
                                            {"SELV_VIEWER_SOCKET", d.Path() + "/no-viewer"},
                                            {"SELV_INPUT_SCRIPT", d.Path() + "/input.txt"},
                                            {"SELV_SCREENSHOT", "10:" + d.Path() + "/shot.tga"},
                                            {"SDL_AUDIODRIVER", "dummy"}, {"SELV_SHELL_ONLY", "1"}};
  auto r = e2e::RunGame(d.Path(), env, 90);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);

  auto log = e2e::ReadLines(d.Path() + "/Error.log");
  auto skipped = std::find(log.begin(), log.end(),
                           "TForm1: the start-up dialog is not shown with headless boxes; the options take their "
                           "defaults");
  auto start = std::find(log.begin(), log.end(), "TD3DApplication.Create_: ----->>start");
  ASSERT_NE(skipped, log.end());
  ASSERT_NE(start, log.end());
  EXPECT_LT(skipped, start) << "the dialog's turn comes before the game window";
  EXPECT_FALSE(d.Exists("Options.txt"));

  selv::TTgaImage shot;
  selv::LoadTga(d.Path() + "/shot.tga", shot, 1);
  EXPECT_EQ(shot.Width, 800);
  EXPECT_EQ(shot.Height, 600);
}
