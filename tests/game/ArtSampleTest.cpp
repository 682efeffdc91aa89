// The artefact pictures of the sample data set: every level of every country builds its pieces
// without a complaint, and one picture half revealed is drawn on the OpenGL device.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/uOptions.h"
#include "core/uTime.h"
#include "core/uV.h"
#include "game/uArtCache.h"
#include "game/uArtMaster.h"
#include "game/uCountries.h"
#include "game/uGameDat.h"
#include "render/uBlocks.h"
#include "render/uDebug.h"
#include "render/uTGA.h"
#include "tests/render/GlFixture.h"
#include "tests/render/RenderFixtures.h"

using namespace selv;
namespace fs = std::filesystem;

namespace {

const fs::path kData = fs::path(SELV_BUILD_DIR) / "data";

// The data set's levels, art folders and brush copied into the test's folder (the cache is
// written there, not into the data set).
void CopyArtData(const std::string& to) {
  fs::copy(kData / "Levels", fs::path(to) / "Levels", fs::copy_options::recursive);
  fs::create_directories(fs::path(to) / "Textures");
  fs::copy(kData / "Textures" / "Arts", fs::path(to) / "Textures" / "Arts", fs::copy_options::recursive);
  fs::copy(kData / "Textures" / "BlurPen.tga", fs::path(to) / "Textures" / "BlurPen.tga");
}

struct LevelGuard {
  int32_t level = CurPlayer().Level;
  ~LevelGuard() {
    CurPlayer().Level = level;
    ClearCountries();
  }
};

TEST(ArtSample, EveryLevelBuildsItsPiecesCleanlyAndTheLastIsWonByItsOwn) {
  if (!fs::exists(kData / "Textures" / "Arts")) GTEST_SKIP() << "no sample data set";
  rendertest::RenderEnv env;
  CopyArtData(env.Dir.Path());
  LevelGuard guard;
  ClearCountries();
  ASSERT_TRUE(LoadCountries());
  TTgaImage pen;
  LoadTga(TexturesDir + "\\BlurPen.tga", pen, 1);
  EXPECT_EQ(pen.Width, 11);
  EXPECT_EQ(pen.Height, 11);
  for (int32_t level = 1; level <= kCampaignLevels; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    CurPlayer().Level = level;
    TArtMaster art;
    ASSERT_GT(art.PieceCount, 0);
    EXPECT_GT(art.PiecesLeft, 0);
    for (int32_t i = 1; i <= art.PieceCount; ++i) {
      ASSERT_NE(art.Pieces[i]->SliceSprite, nullptr) << "piece " << i;
      EXPECT_LE(art.Pieces[i]->SliceSprite->PictureWidth, 246);
      EXPECT_LE(art.Pieces[i]->SliceSprite->PictureHeight, 246);
    }
    // The country's last level shows every piece of its colour list.
    if (IsLastLevelOfCountry(level)) {
      EXPECT_EQ(art.PieceCount, art.MaskColors.Count);
    }
  }
  EXPECT_EQ(env.Log(), "");
}

TEST(ArtSample, ScreenshotOfAPictureHalfRevealed) {
  if (!fs::exists(kData / "Textures" / "Arts")) GTEST_SKIP() << "no sample data set";
  rendertest::RenderEnv env(800, 600, false);
  CopyArtData(env.Dir.Path());
  LevelGuard guard;
  ClearCountries();
  ASSERT_TRUE(LoadCountries());
  rendertest::GlScreen gl;
  ASSERT_TRUE(gl.Open(800, 600)) << gl.Error;
  TStateBlockDepot depot;
  StateBlockDepot = &depot;
  SetDefaultStates();
  depot.RestoreDeviceObjects();
  {
    // The middle level of the first country: earlier pieces in place, this level's glowing.
    CurPlayer().Level = (LevelCount[1] + 1) / 2;
    TArtMaster art;
    std::vector<TSlice*> loose;
    for (int32_t i = 1; i <= art.PieceCount; ++i)
      if (!art.Pieces[i]->Placed) loose.push_back(art.Pieces[i]);
    ASSERT_FALSE(loose.empty());
    ASSERT_LT(loose.size(), static_cast<size_t>(art.PieceCount));
    // Pieces to collect wait on the board at the right.
    for (size_t k = 0; k < loose.size(); ++k)
      loose[k]->MoveTo(PixelX(460 + 90 * static_cast<int32_t>(k % 3)), PixelY(200 + 110 * static_cast<int32_t>(k / 3)));
    TotalTime = 40;
    art.Update();
    gl.Clear(0xFF283848);
    gl.Begin();
    art.Draw();
    gl.End();
    const std::vector<uint32_t> px = gl.Read();
    gl.SaveShot(px, "artefact_half");
    // A placed piece shows its body picture at its home; a loose one is lit where it waits.
    TSlice* placed = art.Pieces[1];
    ASSERT_TRUE(placed->Placed);
    int lit = 0;
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx)
        lit += gl.At(px, art.OffsetX + placed->HomeX + dx, art.OffsetY + placed->HomeY + dy) != 0xFF283848u;
    EXPECT_GT(lit, 30);
    const int lx = WorldToPixelX(loose[0]->X), ly = WorldToPixelY(loose[0]->Y);
    EXPECT_NE(gl.At(px, lx, ly), 0xFF283848u);
    EXPECT_EQ(env.Log(), "");
  }
  StateBlockDepot = nullptr;
}

}  // namespace
