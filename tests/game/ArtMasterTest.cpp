// The artefact picture: its slice cache, piece states, placement, pulse, shake and fly-off.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <string>
#include <vector>

#include "core/uOptions.h"
#include "core/uPaths.h"
#include "core/uRandom.h"
#include "core/uTime.h"
#include "core/uV.h"
#include "game/uArtCache.h"
#include "game/uArtMaster.h"
#include "game/uCountries.h"
#include "game/uGameDat.h"
#include "render/uTGA.h"
#include "render/uVisual.h"
#include "tests/render/RenderFixtures.h"

using namespace selv;
using rendertest::RenderEnv;
using rendertest::TgaBytes;

namespace {

// Below 256, so that a pixel's x and y each fit into one colour byte of the test picture.
constexpr int kSize = 64;
// Indexed by piece number; entry 0 is a filler, as pieces count from 1.
const uint32_t kColours[5] = {0, 0x12AB34, 0xC0FFEE, 0x00FF80, 0xFA0102};

// Piece rectangles (inclusive) in the 64 x 64 mask.
struct Box {
  int x1, y1, x2, y2;
};
// Entry 0 is empty here too. The rectangles do not overlap, so the order in which PieceAt tries
// them does not matter. Both ends count: piece 1 is 49 - 10 + 1 = 40 pixels wide.
const Box kBoxes[5] = {{}, {10, 20, 49, 59}, {0, 0, 40, 9}, {50, 0, 63, 63}, {0, 20, 9, 63}};

int PieceAt(int x, int y) {
  for (int i = 1; i <= 4; ++i)
    if (x >= kBoxes[i].x1 && x <= kBoxes[i].x2 && y >= kBoxes[i].y1 && y <= kBoxes[i].y2) return i;
  // 0 stands for no piece, and leaves the mask pixel fully transparent.
  return 0;
}

// A country "Tiny" of three levels: pieces 1..2, pieces 3..4, no art.
struct ArtFixture {
  RenderEnv env;
  // The player is global state, so the level is kept here and put back by the destructor;
  // otherwise a test's level would carry over into the next one.
  int savedLevel = CurPlayer().Level;

  // Writes a complete small data set, then resets the clocks. The cells marked A name pieces 2 and
  // 1 in the first map, 4 and 3 in the second, and none in the third. A test sets
  // CurPlayer().Level before it constructs a TArtMaster, which picks its pieces by that level.
  ArtFixture() {
    env.Dir.Write("Levels/Countries.txt", "CountryCount 1\r\nCountryNames Tiny\r\nLevelCount 3\r\n");
    const char* head = "Time 100\r\nColorCount 3\r\nColors 1 2 3\r\nField 3x2\r\n";
    env.Dir.Write("Levels/Tiny/01.map", std::string(head) + "C  0A  2C  0\r\nA  1C  0C  0\r\n");
    env.Dir.Write("Levels/Tiny/02.map", std::string(head) + "C  0A  4C  0\r\nC  0C  0A  3\r\n");
    env.Dir.Write("Levels/Tiny/03.map", std::string(head) + "C  0C  0C  0\r\nC  0C  0C  0\r\n");
    // The country list is global as well and is emptied before the test's own is loaded.
    ClearCountries();
    LoadCountries();
    std::vector<uint32_t> norm(kSize * kSize), split(kSize * kSize, 0), mask(kSize * kSize, 0);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        // Red holds x and green holds y, so a colour found in a slice tells which picture pixel it
        // came from.
        norm[y * kSize + x] = 0xFF000000u | (x << 16) | (y << 8) | 0x40;
        if (x == 30) split[y * kSize + x] = 0xFF000000;  // a crack
        // The left column of each piece gets alpha 0x80 and the rest 0xFF, which shows whether a
        // slice takes its alpha from the mask or from the opaque picture.
        if (int p = PieceAt(x, y)) mask[y * kSize + x] = ((x == kBoxes[p].x1 ? 0x80u : 0xFFu) << 24) | kColours[p];
      }
    env.Dir.Write("Textures/Arts/Tiny/Norm.tga", TgaBytes(kSize, kSize, norm));
    env.Dir.Write("Textures/Arts/Tiny/Split.tga", TgaBytes(kSize, kSize, split));
    env.Dir.Write("Textures/Arts/Tiny/Mask.tga", TgaBytes(kSize, kSize, mask));
    env.Dir.Write("Textures/Arts/Tiny/Shad.tga", TgaBytes(kSize, kSize, std::vector<uint32_t>(kSize * kSize, 0x80000000)));
    env.Dir.Write("Textures/Arts/Tiny/!Colors.txt",
                  "; piece and colour\r\n1 12ab34\r\n// upper case\r\n2 C0FFEE\r\n\r\n3 00ff80\r\n4 FA0102\r\n");
    // A soft 11 x 11 pen: alpha is 200 in the middle and drops by 30 per step across or down. Six
    // steps away it is 20; at seven it would be -10, which max holds at 0 before the cast to
    // unsigned.
    std::vector<uint32_t> pen(11 * 11);
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 11; ++x) pen[y * 11 + x] = (static_cast<uint32_t>(std::max(0, 200 - 30 * (std::abs(x - 5) + std::abs(y - 5)))) << 24) | 0xFFFFFF;
    env.Dir.Write("Textures/BlurPen.tga", TgaBytes(11, 11, pen));
    // Globals that the animation reads; fixed values make one Update one tick in every test.
    TimeFactor = TimeFactorSq = 1;
    TotalTime = 0;
  }
  ~ArtFixture() {
    CurPlayer().Level = savedLevel;
    ClearCountries();
  }
  std::string Read(const std::string& rel) const { return env.Dir.Read("Textures/Arts/Tiny/" + rel); }
};

// Records what the picture reports to the game, and answers from inPlace which pieces a resumed
// level already has.
struct Hooks : TArtHooks {
  std::vector<int32_t> inPlace;
  int wins = 0;
  std::vector<std::string> events;
  bool SavedSliceInPlace(int32_t piece) override {
    return std::find(inPlace.begin(), inPlace.end(), piece) != inPlace.end();
  }
  void WinLevel() override {
    ++wins;
    events.push_back("win");
  }
  void CameraShake(bool on, float) override {
    // The shake is reported in every tick, so a repeat of the last event is dropped and the list
    // holds only the changes.
    if (events.empty() || events.back() != (on ? "shake on" : "shake off")) events.push_back(on ? "shake on" : "shake off");
  }
};

TEST(ArtCache, BuildsEachPieceFromBodyAndMaskAndRebuildsOnlyWhatIsMissing) {
  ArtFixture f;
  CurPlayer().Level = 2;
  { TArtMaster art; }
  EXPECT_EQ(f.env.Log(), "");
  EXPECT_TRUE(f.env.Dir.Exists("Textures/Arts/Tiny/Body.tga"));
  EXPECT_EQ(f.Read("001/Coords.txt"), "10 20 49 59\r\n");
  EXPECT_EQ(f.Read("002/Coords.txt"), "0 0 40 9\r\n");
  EXPECT_EQ(f.Read("003/Coords.txt"), "50 0 63 63\r\n");
  EXPECT_EQ(f.Read("004/Coords.txt"), "0 20 9 63\r\n");
  // The slice: mask alpha, body colour (the crack blended over the picture), 0 outside the piece.
  TTgaImage slice, glow;
  LoadTga("Textures/Arts/Tiny/001/Slice.tga", slice, 1);
  ASSERT_EQ(slice.Width, 40);
  ASSERT_EQ(slice.Height, 40);
  // Slice pixel (0, 0) is picture pixel (10, 20), the piece's upper left corner: red 10, green 20,
  // and the mask's alpha 0x80 from the left column.
  EXPECT_EQ(slice.At(0, 0), 0x80000000u | (10 << 16) | (20 << 8) | 0x40);
  // (5, 7) lies at (10 + 5, 20 + 7) = (15, 27) in the picture.
  EXPECT_EQ(slice.At(5, 7), 0xFF000000u | (15 << 16) | (27 << 8) | 0x40);
  EXPECT_EQ(slice.At(20, 3), 0xFF000000u);  // column 30: the crack
  LoadTga("Textures/Arts/Tiny/002/Slice.tga", slice, 1);
  EXPECT_EQ(slice.At(12, 5), 0xFF000000u | (12 << 16) | (5 << 8) | 0x40);
  LoadTga("Textures/Arts/Tiny/003/Slice.tga", slice, 1);
  EXPECT_EQ(slice.Width, 14);
  LoadTga("Textures/Arts/Tiny/003/Glow.tga", glow, 1);
  // The glow is 5 pixels larger than the slice on each side, 14 + 10 = 24 wide. Glow column 12 is
  // therefore slice column 7, well inside, and glow column 5 is slice column 0, the left edge.
  EXPECT_EQ(glow.Width, 14 + 10);
  EXPECT_EQ(glow.Height, 64 + 10);
  EXPECT_EQ(glow.At(12, 37) >> 24, 0u) << "inside the piece nothing glows";
  EXPECT_NE(glow.At(5, 37) >> 24, 0u) << "its left edge glows";

  // One folder gone, one half built, one marked: only the first two are built again.
  std::filesystem::remove_all(f.env.Dir.Path() + "/Textures/Arts/Tiny/002");
  std::filesystem::remove(f.env.Dir.Path() + "/Textures/Arts/Tiny/004/Glow.tga");
  // The extra line marks the file: a rebuild of piece 3 would write Coords.txt anew and lose it.
  f.env.Dir.Write("Textures/Arts/Tiny/003/Coords.txt", "50 0 63 63\r\n; kept\r\n");
  { TArtMaster art; }
  EXPECT_EQ(f.Read("002/Coords.txt"), "0 0 40 9\r\n");
  EXPECT_TRUE(f.env.Dir.Exists("Textures/Arts/Tiny/004/Glow.tga"));
  EXPECT_EQ(f.Read("003/Coords.txt"), "50 0 63 63\r\n; kept\r\n");
  EXPECT_EQ(f.env.Log(), "");
}

// Each case builds a picture for one level and checks which pieces exist and in which state.
// PieceCount covers the pieces up to this level, PiecesLeft those still to collect: in the second
// level 4 and 2, and with piece 3 saved as placed 4 and 1.
TEST(ArtMaster, PiecesOfEarlierLevelsInPlaceThisLevelsToCollectLaterOnesAbsent) {
  ArtFixture f;
  struct Case {
    const char* what;
    int level;
    std::vector<int32_t> saved;
    int pieceCount, piecesLeft;
    std::vector<bool> placed;  // pieces 1..pieceCount
  };
  const Case cases[] = {
      {"first level", 1, {}, 2, 2, {false, false}},
      {"second level: the first level's pieces in place", 2, {}, 4, 2, {true, true, false, false}},
      {"resumed with piece 3 in place", 2, {3}, 4, 1, {true, true, true, false}},
      {"no art cells: only the shadow, never won by collection", 3, {}, INT_MIN, INT_MIN, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CurPlayer().Level = c.level;
    Hooks hooks;
    hooks.inPlace = c.saved;
    TArtMaster art(&hooks);
    EXPECT_EQ(ArtMaster, &art);
    EXPECT_EQ(art.Country, 1);
    EXPECT_EQ(art.PieceCount, c.pieceCount);
    EXPECT_EQ(art.PiecesLeft, c.piecesLeft);
    EXPECT_EQ(art.FirstChild, art.Shadow);
    // The shadow is the first child, followed by one child per piece.
    EXPECT_EQ(art.ChildCount, 1 + static_cast<int>(c.placed.size()));
    for (size_t i = 0; i < c.placed.size(); ++i) {
      TSlice* s = art.Pieces[i + 1];
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->Placed, c.placed[i]) << "piece " << i + 1;
      // A piece still to collect has its slice and two glows, three children; a placed one has the
      // slice alone.
      EXPECT_EQ(s->Glow1 != nullptr, !c.placed[i]);
      EXPECT_EQ(s->SliceSprite->StateBlock1, c.placed[i] ? sbBlend_T_TD : sbBlend_TpD_TD);
      EXPECT_EQ(s->ChildCount, c.placed[i] ? 1 : 3);
    }
    // Nothing follows the last expected piece; in the level without art this is already Pieces[1].
    EXPECT_EQ(art.Pieces[c.placed.size() + 1], nullptr);
    EXPECT_EQ(art.State, asIdle);
  }
  // Each picture was destroyed at the end of its round, and the global pointer went back to null
  // with it.
  EXPECT_EQ(ArtMaster, nullptr);
}

TEST(ArtMaster, PlacedPiecesSitOnTheirHomePixelAndLoseTheirGlow) {
  ArtFixture f;
  CurPlayer().Level = 2;
  TArtMaster art;
  // Piece 1: Coords 10 20 49 59, 40 x 40: home (30, 40), on screen pixel (50, 92).
  TSlice* p1 = art.Pieces[1];
  // The home is the piece's upper left corner plus half its size: 10 + 40 / 2 = 30 across and 20 +
  // 40 / 2 = 40 down. The screen pixel adds the picture's offset of 20 and 52.
  EXPECT_EQ(p1->HomeX, 30);
  EXPECT_EQ(p1->HomeY, 40);
  EXPECT_FLOAT_EQ(p1->X, PixelX(50));
  EXPECT_FLOAT_EQ(p1->Y, PixelY(92));
  EXPECT_FLOAT_EQ(p1->SliceSprite->CentreX, PixelX(50));
  // Piece 2: 41 x 10 from (0, 0): half a pixel further right than an even width would be.
  TSlice* p2 = art.Pieces[2];
  // 41 / 2 is cut to 20; the lost half pixel comes back as HalfPixel in X. The height of 10 is
  // even, so Y needs none.
  EXPECT_EQ(p2->HomeX, 20);
  EXPECT_EQ(p2->HomeY, 5);
  EXPECT_FLOAT_EQ(p2->X, PixelX(40) + HalfPixel);
  EXPECT_FLOAT_EQ(p2->Y, PixelY(57));
  // A piece to collect moves with its glows, then is placed: the glows go, the slice alone stays.
  TSlice* p3 = art.Pieces[3];
  p3->MoveTo(0.1f, 0.2f);
  EXPECT_EQ(p3->Glow1->CentreX, 0.1f);
  EXPECT_EQ(p3->Glow2->CentreY, 0.2f);
  // Kept because PlacePiece clears the Glow1 field. The old glow is looked at before Update, after
  // which the slice is the only child left.
  TTexRect256* glow = p3->Glow1;
  p3->PlacePiece();
  EXPECT_TRUE(glow->Dead);
  EXPECT_FALSE(glow->Visible);
  EXPECT_EQ(p3->Glow1, nullptr);
  // A piece placed during the level gets another blend state than one that was in place from the
  // start, which has sbBlend_T_TD.
  EXPECT_EQ(p3->SliceSprite->StateBlock1, sbBlend_T_T);
  EXPECT_EQ(art.PiecesLeft, 1);
  art.Update();
  EXPECT_EQ(p3->ChildCount, 1);
  art.Pieces[4]->PlacePiece();
  EXPECT_EQ(art.PiecesLeft, 0);
}

TEST(ArtMaster, TheGalleryShowsThePictureCompleteAtAWorldPosition) {
  ArtFixture f;
  CurPlayer().Level = 2;
  TArtMaster art;
  art.ShowCompleteAt(PixelX(500), PixelY(300) - HalfPixel);  // the centre of pixel (500, 300)
  // The offset moves from its usual 20 and 52 to 129 and 159, and the shadow and the pieces follow
  // it: piece 3, with its home at 50 + 14 / 2 = 57, ends up at pixel 129 + 57 = 186.
  EXPECT_EQ(art.OffsetX, 500 - 371);
  EXPECT_EQ(art.OffsetY, 300 - 141);
  EXPECT_TRUE(art.Shadow->UseWorldMatrix);
  EXPECT_FLOAT_EQ(art.Shadow->CentreX, PixelX(510));
  EXPECT_FLOAT_EQ(art.Shadow->CentreY, PixelY(405) - HalfPixel);
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(art.Pieces[i]->Placed) << i;
  EXPECT_FLOAT_EQ(art.Pieces[3]->X, PixelX(129 + 57));
  EXPECT_EQ(art.Pieces[3]->Glow1, nullptr);
}

TEST(ArtMaster, GlowsPulseTogetherAndHideDuringPause) {
  ArtFixture f;
  CurPlayer().Level = 2;
  TArtMaster art;
  TSlice* s = art.Pieces[3];
  TotalTime = 0;  // sin 0: the middle of the pulse
  art.Update();
  // (sin 0 + 1) * 0.25 + 0.5 = 0.75 for the first glow.
  EXPECT_EQ(s->Glow1->Color, ColorWithAlpha(0x0080FF, 0.75f));
  EXPECT_EQ(s->Glow2->Color, ColorWithAlpha(0xFF90FF, 0.45f));
  EXPECT_EQ(s->SliceSprite->Color, 0xFF606080u);
  s->SetAlpha(0.5f);
  TotalTime = 52.35988f;  // sin 1.5708: the top of the pulse
  art.Update();
  // The same formula at its top gives 1, and the piece's own alpha halves it to 0.5.
  EXPECT_EQ(s->Glow1->Color,
            ColorWithAlpha(0x0080FF, static_cast<float>(((std::sin(TotalTime * 0.03) + 1) * 0.25 + 0.5) * 0.5)));
  EXPECT_EQ(art.Pieces[1]->SliceSprite->Color, 0xFFFFFFFFu);  // placed pieces do not pulse
  // Hiding concerns the pieces still to collect; a placed one stays in view.
  art.HidePieces();
  EXPECT_FALSE(s->SliceSprite->Visible);
  EXPECT_FALSE(s->Glow2->Visible);
  EXPECT_TRUE(art.Pieces[1]->SliceSprite->Visible);
  art.ShowPieces();
  EXPECT_TRUE(s->Glow1->Visible);
}

TEST(ArtMaster, ShakeThenFlyOffThenTheWin) {
  ArtFixture f;
  CurPlayer().Level = 2;
  Hooks hooks;
  TArtMaster art(&hooks);
  // The shake draws random numbers, so a fixed seed makes the run repeatable.
  SetRandSeed(5);
  const float x1 = art.Pieces[1]->X, y1 = art.Pieces[1]->Y, x3 = art.Pieces[3]->X;
  art.SetState(asShake);
  int winTick = -1;
  float lowest = y1;
  // 600 ticks leave room after the expected win at about 180 + 330 = 510, so a second win would be
  // counted too.
  for (int t = 1; t <= 600; ++t) {
    art.Update();
    if (hooks.wins && winTick < 0) winTick = t;
    if (t == 179) {
      EXPECT_NEAR(art.Pieces[1]->X, x1, 180 * UnitsPerPixel);
      EXPECT_EQ(art.State, asShake);
    }
    // Y grows upwards, so the smallest value is the deepest point of the fall.
    if (art.State == asFlyOff) lowest = std::min(lowest, art.Pieces[1]->Y);
  }
  EXPECT_EQ(hooks.events, (std::vector<std::string>{"shake on", "shake off", "win"}));
  EXPECT_EQ(hooks.wins, 1);
  EXPECT_NEAR(winTick, 180 + 330, 2);
  EXPECT_EQ(art.State, asIdle);
  // Placed pieces flew away and fell; a piece still to collect stayed.
  EXPECT_LT(lowest, -1.0f);
  EXPECT_EQ(art.Pieces[3]->X, x3);
}

TEST(ArtMaster, TheShakeGrowsAndWalksAPixelATickAndTheFlyOffBurstsFromThePictureCentre) {
  ArtFixture f;
  CurPlayer().Level = 2;  // pieces 1 and 2 in place, 3 and 4 to collect
  struct Amplitudes : TArtHooks {
    std::vector<float> seen;
    // Only the calls that switch the shake on count; the closing one is left out of the list.
    void CameraShake(bool on, float amplitude) override {
      if (on) seen.push_back(amplitude);
    }
  } hooks;
  TArtMaster art(&hooks);
  SetRandSeed(11);

  // The shake: the amplitude is 0 at its start and 1 - progress in every tick; each placed piece
  // moves up to a pixel a tick in each direction, never standing still for the whole shake.
  art.SetState(asShake);
  ASSERT_EQ(hooks.seen, std::vector<float>{0.0f});
  float walked[3] = {};
  for (int t = 1; art.State == asShake && t <= 200; ++t) {
    float x[3], y[3];
    for (int i = 1; i <= 2; ++i) x[i] = art.Pieces[i]->X, y[i] = art.Pieces[i]->Y;
    art.Update();
    // The tick that ends the shake already belongs to the fly-off, so neither its amplitude nor
    // its movement is checked.
    if (art.State != asShake) break;
    // One amplitude from SetState and one from each tick so far.
    ASSERT_EQ(hooks.seen.size(), static_cast<size_t>(t) + 1);
    EXPECT_FLOAT_EQ(hooks.seen.back(), 1 - art.Progress) << "tick " << t;
    for (int i = 1; i <= 2; ++i) {
      const float dx = art.Pieces[i]->X - x[i], dy = art.Pieces[i]->Y - y[i];
      // The small factor allows for float rounding on a step of exactly one pixel.
      EXPECT_LE(std::abs(dx), UnitsPerPixel * 1.0001f) << "piece " << i << " tick " << t;
      EXPECT_LE(std::abs(dy), UnitsPerPixel * 1.0001f) << "piece " << i << " tick " << t;
      walked[i] += std::abs(dx) + std::abs(dy);
    }
  }
  EXPECT_EQ(art.State, asFlyOff);
  EXPECT_GT(hooks.seen.back(), 0.98f) << "the shake grows to its full amplitude";
  for (int i = 1; i <= 2; ++i) EXPECT_GT(walked[i], 20 * UnitsPerPixel) << "piece " << i;

  // The fly-off's start: every piece 0.01 units a tick straight away from pixel (148, 180), plus
  // an upward jitter below 0.005 taken from the shared generator in piece order.
  const TFloatPoint c{PixelX(148), PixelY(180)};
  // Distances with whole-number lengths, y counted downwards: piece 3 at (-30, 40) is 50 away, so
  // its speed is 0.01 * -30 / 50 = -0.006 across and -0.008 plus the jitter upwards.
  const struct {
    int piece;
    float dx, dy;  // pixels from the centre
  } from[] = {{1, 100, 0}, {2, 0, -60}, {3, -30, 40}, {4, -7, -24}};
  for (const auto& p : from) art.Pieces[p.piece]->MoveTo(c.X + p.dx * UnitsPerPixel, c.Y - p.dy * UnitsPerPixel);
  SetRandSeed(23);
  art.SetState(asFlyOff);
  // The same seed again replays the numbers SetState has just drawn, one per piece. This works
  // only while the table lists the pieces in the order 1 to 4.
  SetRandSeed(23);
  for (const auto& p : from) {
    const TSlice& s = *art.Pieces[p.piece];
    const float len = std::hypot(p.dx, p.dy);
    const float jitter = static_cast<float>(RandomFloat()) * 0.005f;
    EXPECT_NEAR(s.VelX, 0.01f * p.dx / len, 1e-6) << "piece " << p.piece;
    EXPECT_NEAR(s.VelY, 0.01f * -p.dy / len + jitter, 1e-6) << "piece " << p.piece;
  }
}

TEST(ArtMaster, ColourListAndMaskThatDisagreeAreLoggedAndTheRestDraws) {
  ArtFixture f;
  CurPlayer().Level = 2;
  // Piece 2's colour is not in the mask; piece 4 is not listed; a bad line and an index too big.
  f.env.Dir.Write("Textures/Arts/Tiny/!Colors.txt", "1 12ab34\r\n2 123456\r\n3 00ff80\r\n0x4 FA0102\r\n200 FFFFFF\r\n");
  {
    TArtMaster art;
    // The count comes from the level maps, not from the colour list, so faulty entries do not
    // change it.
    EXPECT_EQ(art.PieceCount, 4);
    EXPECT_EQ(art.PiecesLeft, 2);
    EXPECT_NE(art.Pieces[1]->SliceSprite, nullptr);
    // Pieces 2 and 4 exist without pictures: one has no pixels in the mask, the other no accepted
    // colour.
    EXPECT_EQ(art.Pieces[2]->SliceSprite, nullptr);
    EXPECT_NE(art.Pieces[3]->SliceSprite, nullptr);
    EXPECT_EQ(art.Pieces[4]->SliceSprite, nullptr);
    art.Pieces[4]->PlacePiece();  // a piece without pictures still counts
    EXPECT_EQ(art.PiecesLeft, 1);
  }
  const std::string list = "Textures\\Arts\\Tiny\\!Colors.txt";
  // The whole log is compared, so the order matters as well: the list is read first, then the
  // pieces are built by number.
  EXPECT_EQ(f.env.Log(),
            "TArtMaster.ReadMaskColors: bad entry '0x4 FA0102' in '" + list + "'\r\n"
            "TArtMaster.ReadMaskColors: bad entry '200 FFFFFF' in '" + list + "'\r\n"
            "TArtMaster.BuildSlice: piece 2 of 'Textures\\Arts\\Tiny': no mask pixel of colour 123456\r\n"
            "TArtMaster.BuildPieces: piece 4 is not in '" + list + "'\r\n");
  EXPECT_FALSE(f.env.Dir.Exists("Textures/Arts/Tiny/002"));

  // No colour list at all: logged, the level runs with pieces that draw nothing.
  std::filesystem::remove(f.env.Dir.Path() + "/Textures/Arts/Tiny/!Colors.txt");
  // Emptied so that the checks below see only what the next picture logs.
  f.env.ClearLog();
  TArtMaster bare;
  EXPECT_EQ(bare.PiecesLeft, 2);
  const std::string log = f.env.Log();
  EXPECT_EQ(log.rfind("TArtMaster.ReadMaskColors: file '" + list + "' doesn't exists\r\n", 0), 0u) << log;
  // Counts the complaints by searching on from one past each hit; with no list, all four pieces
  // are reported.
  int unlisted = 0;
  for (size_t at = log.find("is not in"); at != std::string::npos; at = log.find("is not in", at + 1)) ++unlisted;
  EXPECT_EQ(unlisted, 4);
}

TEST(ArtCacheFiles, ColourListsAndCoordinatesParseStrictly) {
  TMaskColors c;
  ParseMaskColors("; c\n7 aBcDeF\n  8   000001  extra\n9 GG0000\n10\n128 FFFFFF\n129 FFFFFF\n   \n"
                  "11 FF0000FF\n12 123456789\n13 7\n1x 12\n",
                  c, "x");
  // Rejected entries count too: 7, 8, 9, 10, 128, 129, 11, 12, 13 and 1x make ten, of which five
  // are accepted.
  EXPECT_EQ(c.Count, 10);  // a line of blanks holds no entry
  EXPECT_EQ(c.Color[7], 0xABCDEFu);
  // Text after the colour is ignored.
  EXPECT_EQ(c.Color[8], 1u);
  EXPECT_FALSE(c.Listed[9]);
  EXPECT_FALSE(c.Listed[10]);
  // 128 is the highest piece number accepted; 129 above is turned down.
  EXPECT_TRUE(c.Listed[128]);
  EXPECT_EQ(c.Color[11], 0x0000FFu) << "eight digits: the alpha byte in front is dropped";
  EXPECT_FALSE(c.Listed[12]) << "nine digits";
  EXPECT_EQ(c.Color[13], 7u);
  // "1x" is not taken for piece 1: the number must be clean to its end.
  EXPECT_FALSE(c.Listed[1]);
  int32_t x = -1, y = -1;
  // Of the four numbers only the first two, the upper left corner, are handed back.
  EXPECT_TRUE(ParseCoords("10 20 49 59\r\n", x, y));
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  EXPECT_TRUE(ParseCoords("3 4 5 6", x, y));  // LF-less and LF files alike
  EXPECT_FALSE(ParseCoords("", x, y));
  EXPECT_FALSE(ParseCoords("-1 2 3 4", x, y));
  // The numbers must stand on one line; a second line does not complete the first.
  EXPECT_FALSE(ParseCoords("7\n8 9", x, y));
}

}  // namespace
