#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "render/uTGA.h"
#include "tests/e2e/E2eSupport.h"
#include "tests/support/TestSupport.h"

TEST(ExitDialog, CloseAsksNoGoesOnYesEndsWithThePlayerDataSaved) {
  testsupport::TempDataDir d;
  e2e::CopySampleData(d.Path());
  std::filesystem::remove(d.Path() + "/PlayerData/Game.dat");
  // Close: the dialog opens; Right and Enter answer No. Close again: Enter answers Yes.
  d.Write("input.txt",
          "* 0 30 close\n* 0 40 keydown 39\n* 0 41 keyup 39\n* 0 45 keydown 13\n* 0 46 keyup 13\n"
          "* 0 100 close\n* 0 110 keydown 13\n* 0 111 keyup 13\n");
  std::map<std::string, std::string> env = {{"SELV_HEADLESS_BOXES", "1"},
                                            {"SELV_VIEWER_SOCKET", d.Path() + "/no-viewer"},
                                            {"SELV_SCREEN_SCRIPT", d.Path() + "/input.txt"},
                                            {"SELV_SCREENSHOT", "38:" + d.Path() + "/shot.tga,80:" + d.Path() +
                                                                    "/afterNo.tga,105:" + d.Path() + "/again.tga"},
                                            {"SDL_AUDIODRIVER", "dummy"}, {"SELV_SHELL_ONLY", "1"}};
  auto r = e2e::RunGame(d.Path(), env, 90);
  ASSERT_FALSE(r.timedOut) << "the program did not end: No or Yes was not taken";
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(std::filesystem::file_size(d.Path() + "/PlayerData/Game.dat"), 100032u);

  // The dialog over the root: its panel fills the middle of the frame.
  selv::TTgaImage shot;
  selv::LoadTga(d.Path() + "/shot.tga", shot, 1);
  ASSERT_EQ(shot.Width, 800);
  ASSERT_EQ(shot.Height, 600);
  auto rgb = [&](int x, int y) {
    uint32_t c = shot.At(x, y);
    return std::array<int, 3>{int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)};
  };
  auto panel = rgb(300, 340), outside = rgb(20, 20);
  EXPECT_GT(panel[2], panel[0] + 30) << "the panel's blue is not there";
  EXPECT_EQ(outside, (std::array<int, 3>{255, 255, 255})) << "the root shows the white frame of its restore";
  // The golden frame at the panel's left edge, and the caption's gold letters in the title row.
  auto frame = rgb(201, 300);
  EXPECT_GT(frame[0], frame[2] + 40);
  int gold = 0;
  for (int x = 240; x < 560; ++x) {
    auto c = rgb(x, 208);
    gold += c[0] > 180 && c[2] < 120;
  }
  EXPECT_GT(gold, 20) << "no title letters";

  // No kept the program running: it drew frames after the answer, and the second close opened a
  // fresh dialog (a close while one is open opens none), its Yes active again. With nothing under
  // the dialog the root does not clear its frames, so the last picture of the first dialog stays.
  ASSERT_TRUE(std::filesystem::exists(d.Path() + "/afterNo.tga")) << "the program ended on the first answer";
  ASSERT_TRUE(std::filesystem::exists(d.Path() + "/again.tga")) << "the program ended on the first answer";
  auto activeCaptions = [](const e2e::Shot& s) {
    return std::array<bool, 2>{s.Count(290, 370, 365, 395, e2e::Gold) > 50, s.Count(440, 500, 365, 395, e2e::Gold) > 50};
  };
  EXPECT_EQ(activeCaptions(e2e::Shot(d.Path() + "/shot.tga")), (std::array<bool, 2>{true, false}));
  EXPECT_EQ(activeCaptions(e2e::Shot(d.Path() + "/afterNo.tga")), (std::array<bool, 2>{false, true}))
      << "the answer was not No";
  EXPECT_EQ(activeCaptions(e2e::Shot(d.Path() + "/again.tga")), (std::array<bool, 2>{true, false}))
      << "the second close opened no dialog";
  if (const char* keep = std::getenv("SELV_KEEP_SHOT"))
    std::filesystem::copy_file(d.Path() + "/shot.tga", keep, std::filesystem::copy_options::overwrite_existing);
}
