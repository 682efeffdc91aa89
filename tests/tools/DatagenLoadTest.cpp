// The generated folder read by the game's own loaders: the three texture sets and the eighteen fonts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/uOptions.h"
#include "core/uPaths.h"
#include "render/uTex.h"
#include "render/uTexLabels.h"
#include "render/uTGA.h"
#include "render/uTexUV.h"
#include "tests/render/RenderFixtures.h"
#include "tests/tools/DataFiles.h"

using namespace selv;
namespace fs = std::filesystem;

TEST(DatagenLoad, TextureSetsAndFontsLoadWithoutAComplaint) {
  rendertest::RenderEnv env;
  ASSERT_TRUE(datafiles::RunDatagen(env.Dir.Path()));
  fs::remove(env.Dir.Path() + "-preview.png");
  // what the resource builder makes first: its background, then the textures of its list
  JpgToTgaIfMissing(TexturesDir + "\\ResCreator\\Background.jpg", TexturesDir + "\\ResCreator\\Background.tga");
  int built = 0;
  for (const std::string& l : datafiles::Lines(env.Dir.Read("Textures/tga2jpgANDmask.txt"))) {
    if (datafiles::IsComment(l)) continue;
    std::string name = datafiles::Words(l).at(1);
    std::string base = TexturesDir + "\\" + name.substr(0, name.rfind('.'));
    PrepareTexture(base + ".*");
    EXPECT_TRUE(FileExists(base + ".tga")) << l;
    ++built;
  }
  EXPECT_GT(built, 0);
  // an alpha companion became the alpha: the glint is clear at its corner and solid at its centre
  TTgaImage blick;
  LoadTga(TexturesDir + "\\Logo\\Blick.tga", blick, 1);
  EXPECT_LT(blick.At(0, 0) >> 24, 16u);
  EXPECT_GT(blick.At(blick.Width / 2, blick.Height / 2) >> 24, 230u);
  // the glare sheets are the builder's work; stand-ins of the right size let the game set load
  fs::copy_file(env.Dir.Path() + "/Textures/Chips.tga", env.Dir.Path() + "/Textures/Glares1.tga");
  fs::copy_file(env.Dir.Path() + "/Textures/Chips.tga", env.Dir.Path() + "/Textures/Glares2.tga");
  env.ClearLog();

  struct Set {
    uint8_t mode;
    size_t count;
  } sets[] = {{tmResCreator, 1}, {tmMenu, 21}, {tmGame, 22}};
  TTexArr table(tmResCreator);
  for (const Set& s : sets) {
    table.Mode = s.mode;
    table.InvalidateDeviceObjects();
    table.RestoreDeviceObjects();
    size_t loaded = 0;
    for (const TTexSetEntry& e : TextureSetFiles(s.mode)) {
      const TTexRec& r = table.Tex[e.Index];
      EXPECT_NE(r.Texture, nullptr) << e.File;
      loaded += r.Texture != nullptr;
    }
    EXPECT_EQ(loaded, s.count) << "set " << int(s.mode);
  }
  // the particle sprites: every rectangle read, inside the sheet
  EXPECT_GE(ParticleUVCount, 8);
  for (int i = 0; i < ParticleUVCount; ++i) {
    EXPECT_LE(ParticleUV[i].U2, 1.0f);
    EXPECT_LE(ParticleUV[i].V2, 1.0f);
  }

  const char* fonts[] = {"WhiteCourier11",    "BlackCourier11",  "MenuTitle",       "MenuStdButtons",
                         "MenuStdActButtons", "MenuBigButtons",  "MenuBigActButtons", "PlayerFont_Yellow",
                         "PlayerFont_Gray",   "GameScore",       "GameScore_Small", "Welcome",
                         "PlayerFont2",       "History",         "History2",        "GameFont",
                         "InteractiveHelp",   "Arts"};
  for (const char* name : fonts) {
    TIndexedTextureFont f(FontsDir + "\\" + name + ".itf");
    EXPECT_NE(f.Texture, nullptr) << name;
    EXPECT_GT(f.LineHeight, 0) << name;
    // the picture's sides are powers of two, so the glyph fractions are exact texture coordinates
    EXPECT_EQ(f.ImageWidth, f.TexWidth) << name;
    EXPECT_EQ(f.ImageHeight, f.TexHeight) << name;
    for (int c = 0x20; c < 0x7F; ++c) EXPECT_NE(f.GetLetterRec(char(c)), nullptr) << name << " '" << char(c) << "'";
    float w = 0, h = 0;
    f.TextExtent("Level 1?", 0, w, h);
    EXPECT_GT(w, 0) << name;
  }
  EXPECT_EQ(env.Log(), "");
}
