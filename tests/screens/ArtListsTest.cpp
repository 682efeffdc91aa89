// The resource builder and the artefact picture over one country's colour list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/uMaster.h"
#include "game/uArtCache.h"
#include "game/uArtMaster.h"
#include "game/uCountries.h"
#include "game/uGameDat.h"
#include "screens/uW_ResCreator.h"
#include "tests/render/RenderFixtures.h"

using namespace selv;

namespace {

constexpr int kSize = 16;

// A country "Tiny" of one level holding pieces 1 and 2: piece 1 fills the left half of the mask,
// piece 2 the right half.
struct TinyCountry {
  rendertest::RenderEnv env;
  int savedLevel = CurPlayer().Level;

  explicit TinyCountry(const std::string& colors) {
    env.Dir.Write("Levels/Countries.txt", "CountryCount 1\r\nCountryNames Tiny\r\nLevelCount 1\r\n");
    env.Dir.Write("Levels/Tiny/01.map", "Time 100\r\nColorCount 2\r\nColors 1 2\r\nField 2x1\r\nA  1A  2\r\n");
    ClearCountries();
    LoadCountries();
    std::vector<uint32_t> body(kSize * kSize, 0xFF406080), mask(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) mask[y * kSize + x] = 0xFF000000u | (x < kSize / 2 ? 0x12AB34u : 0xC0FFEEu);
    env.Dir.Write("Textures/Arts/Tiny/Body.tga", rendertest::TgaBytes(kSize, kSize, body));
    env.Dir.Write("Textures/Arts/Tiny/Mask.tga", rendertest::TgaBytes(kSize, kSize, mask));
    env.Dir.Write("Textures/Arts/Tiny/Shad.tga", rendertest::TgaBytes(kSize, kSize, body));
    env.Dir.Write("Textures/BlurPen.tga", rendertest::TgaBytes(3, 3, std::vector<uint32_t>(9, 0x80FFFFFF)));
    env.Dir.Write("Textures/Arts/Tiny/!Colors.txt", colors);
    CurPlayer().Level = 1;
  }
  ~TinyCountry() {
    CurPlayer().Level = savedLevel;
    ClearCountries();
  }

  // The builder's piece steps until it has nothing left to cut; the log they wrote.
  std::string RunBuilder() {
    TOwned<TMaster> holder = MakeOwned<TMaster>();
    auto* builder = Make<TW_ResCreator>(*holder);
    env.ClearLog();
    int steps = 0;
    while (steps < 10 && builder->BuildArtSlices()) ++steps;
    EXPECT_LT(steps, 10) << "the builder does not stop";
    std::string log = env.Log();
    env.ClearLog();
    return log;
  }
};

const std::string kList = "Textures\\Arts\\Tiny\\!Colors.txt";

// A colour written with an alpha byte in front is the same piece to both readers: the builder
// cuts it and the picture takes the cut piece without a word.
TEST(ArtColourLists, ThePieceTheBuilderCutsIsThePieceThePictureShows) {
  TinyCountry f("; alpha in front\r\n1 FF12AB34\r\n2 c0ffee\r\n");
  EXPECT_EQ(f.RunBuilder(), "");
  EXPECT_EQ(f.env.Dir.Read("Textures/Arts/Tiny/001/Coords.txt"), "0 0 7 15\r\n");
  EXPECT_EQ(f.env.Dir.Read("Textures/Arts/Tiny/002/Coords.txt"), "8 0 15 15\r\n");
  EXPECT_TRUE(SliceCacheComplete(1, 1));
  EXPECT_TRUE(SliceCacheComplete(1, 2));
  TArtMaster art;
  EXPECT_EQ(art.PiecesLeft, 2);
  EXPECT_NE(art.Pieces[1]->SliceSprite, nullptr);
  EXPECT_NE(art.Pieces[2]->SliceSprite, nullptr);
  EXPECT_EQ(f.env.Log(), "");
}

// A bad entry is bad to both, told once by the builder however many steps it takes, and once by
// the picture at the level's start; the entry's piece is cut by neither.
TEST(ArtColourLists, ABadEntryIsToldOnceByEachAndCutByNeither) {
  TinyCountry f("1 12ab34\r\n2 C0FFEEAA1\r\n");
  const std::string bad = "TArtMaster.ReadMaskColors: bad entry '2 C0FFEEAA1' in '" + kList + "'\r\n";
  EXPECT_EQ(f.RunBuilder(), bad + "TW_ResCreator.BuildArtSlices: no colour for piece 2 in '" + kList + "'\r\n");
  EXPECT_TRUE(SliceCacheComplete(1, 1));
  EXPECT_FALSE(f.env.Dir.Exists("Textures/Arts/Tiny/002"));
  TArtMaster art;
  EXPECT_EQ(f.env.Log(), bad + "TArtMaster.BuildPieces: piece 2 is not in '" + kList + "'\r\n");
}

}  // namespace
