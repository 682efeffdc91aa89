/*
 * Loads the sample pictures, fonts and a sheet descriptor through the classes that draw with them,
 * then checks the loaded records and the error log. The fixture links the data folders into the
 * temporary folder of its RenderEnv, so the tests read shared data but keep the log in a folder of
 * their own. Textures go to the memory device, so no OpenGL screen is opened. Without the data set
 * the tests are skipped.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "render/uTex.h"
#include "render/uTexLabels.h"
#include "render/uVisualRects.h"
#include "tests/render/RenderFixtures.h"

using namespace selv;
using rendertest::RenderEnv;

namespace {

// The sample data set's pictures and fonts, seen from a fresh data folder.
class SampleData : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path data = std::filesystem::path(SELV_BUILD_DIR) / "data";
    if (!std::filesystem::exists(data / "Fonts") || !std::filesystem::exists(data / "Textures"))
      GTEST_SKIP() << "no sample data set in " << data;
    for (const char* sub : {"Textures", "Fonts"})
      std::filesystem::create_directory_symlink(data / sub, std::filesystem::path(env.Dir.Path()) / sub);
  }
  RenderEnv env;
};

// The glare sheets and the pictures shipped only as JPEG are derived by the resource builder;
// everything else is shipped as it loads.
TEST_F(SampleData, EveryTextureSetLoadsItsShippedPictures) {
  // Spelled like the File fields of the texture sets, since the lookup below compares whole
  // strings.
  std::set<std::string> derived = {"\\Textures\\Glares1.tga", "\\Textures\\Glares2.tga"};
  {
    // The second word of a line names the picture and its extension becomes .tga: X.bmp gives
    // \Textures\X.tga. If the list can't be opened, just the two glare sheets count as derived.
    std::ifstream list(std::filesystem::path(SELV_BUILD_DIR) / "data" / "Textures" / "tga2jpgANDmask.txt");
    std::string line;
    while (std::getline(list, line)) {
      std::istringstream words(line);
      std::string tag, name;
      if (line.empty() || line[0] == ';' || !(words >> tag >> name)) continue;
      derived.insert("\\Textures\\" + name.substr(0, name.rfind('.')) + ".tga");
    }
  }
  TTexArr table(0);
  for (uint8_t mode : {tmResCreator, tmMenu, tmGame}) {
    SCOPED_TRACE(static_cast<int>(mode));
    table.Mode = mode;
    table.InvalidateDeviceObjects();
    table.RestoreDeviceObjects();
    for (const TTexSetEntry& e : TextureSetFiles(mode)) {
      if (derived.count(e.File)) continue;
      const TTexRec& r = table.Tex[e.Index];
      EXPECT_NE(r.Texture, nullptr) << e.File;
      EXPECT_GT(r.ImageWidth, 0) << e.File;
    }
  }
  // The only complaints are about the derived pictures.
  std::istringstream log(env.Log());
  for (std::string line; std::getline(log, line);) {
    bool aboutDerived = false;
    // The quotes are part of the search, so a message about a longer path that merely contains a
    // derived one still fails.
    for (const std::string& f : derived) aboutDerived |= line.find("\"" + f + "\"") != std::string::npos;
    EXPECT_TRUE(aboutDerived) << line;
  }
  EXPECT_GT(ParticleUVCount, 0);
  // The sheets whose UV tables divide by a fixed size have exactly that texture size.
  struct Sheet {
    int32_t index, size;
  };
  // The table still holds the game set, the last mode of the loop above. The first element names
  // its type so that the list's type can be deduced.
  for (Sheet s : {Sheet{txChips, 256},
                  {txFields, 256},
                  {txBonuses, 256},
                  {txCursors, 64},
                  {txIHelp, 128},
                  {txIHelpArrows, 128},
                  {txHearts, 64}}) {
    EXPECT_EQ(table.Tex[s.index].TexWidth, s.size) << s.index;
  }
  EXPECT_EQ(table.Tex[txActSel].TexWidth, 64);
  EXPECT_EQ(table.Tex[txActSel].TexHeight, 128);
}

TEST_F(SampleData, EveryFontCoversWhatTheLabelsNeed) {
  TTexArr table(0);  // fonts load through the texture code, with or without a set
  const char* names[] = {"WhiteCourier11",    "BlackCourier11",    "MenuTitle",
                         "MenuStdButtons",    "MenuStdActButtons", "MenuBigButtons",
                         "MenuBigActButtons", "PlayerFont_Yellow", "PlayerFont_Gray",
                         "GameScore",         "GameScore_Small",   "Welcome",
                         "PlayerFont2",       "History",           "History2",
                         "GameFont",          "InteractiveHelp",   "Arts"};
  for (const char* n : names) {
    SCOPED_TRACE(n);
    TIndexedTextureFont f(FontsDir + "\\" + n + ".itf");
    EXPECT_GT(f.LineHeight, 0);
    for (char c : std::string(" ?0123456789")) EXPECT_NE(f.Charset.find(c), std::string::npos) << "'" << c << "'";
    // Charset[i] and LetterRecs[i] belong together. Equal edges pass, so a glyph may be empty.
    for (size_t i = 0; i < f.Charset.size(); ++i) {
      const TLetterRec& g = f.LetterRecs[i];
      EXPECT_TRUE(g.U1 >= 0 && g.U2 <= 1 && g.V1 >= 0 && g.V2 <= 1 && g.U1 <= g.U2 && g.V1 <= g.V2)
          << "glyph " << i << " of " << f.Charset[i];
    }
  }
  EXPECT_EQ(env.Log(), "");
}

TEST_F(SampleData, ArtefactsControlsSheetHasTheScrollBarsRectangles) {
  TTexMultiRect m(7, "Textures\\Artefacts_Controls.dscr");
  // The frame in ScreenshotTest.cpp shows rectangles 1 to 7 of this sheet.
  EXPECT_GE(m.HidRectCount, 7);
  // Rectangles count from 1, so HidRectCount itself is the last index.
  for (int i = 1; i <= m.HidRectCount; ++i) {
    EXPECT_GT(m.PixelRects[i].W, 0) << i;
    EXPECT_LE(m.Rects[i].UV.U2, 1.0f) << i;
    EXPECT_LE(m.Rects[i].UV.V2, 1.0f) << i;
  }
  EXPECT_EQ(env.Log(), "");
}

}  // namespace
