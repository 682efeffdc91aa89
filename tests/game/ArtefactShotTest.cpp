// The game screen on OpenGL under Xvfb with the artefact picture partly filled and a piece in the
// air: a screenshot a reader can look at, checked at a few pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/uV.h"
#include "game/uArtMaster.h"
#include "game/uFallen.h"
#include "game/uW_Game.h"
#include "render/uParticles.h"
#include "render/uTGA.h"
#include "tests/support/TestWorld.h"

using namespace selv;
using testworld::World;

namespace {

// Carries the item of (col, row) to the bottom of its column, where the board lets it leave.
void CarryDown(TNet& b, int32_t col, int32_t row) {
  int32_t bottom = row;
  while (bottom < b.H() && b.Grid.At(col, bottom + 1).Kind != CellVoid) ++bottom;
  std::swap(b.Grid.At(col, row), b.Grid.At(col, bottom));
  if (bottom < b.H()) b.Grid.At(col, bottom + 1).Kind = CellVoid;
  b.CollectItems();
}

bool LaunchOnePiece(TNet& b) {
  for (int32_t r = 1; r <= b.H(); ++r)
    for (int32_t c = 1; c <= b.W(); ++c)
      if (b.Grid.At(c, r).Kind == CellArt) {
        CarryDown(b, c, r);
        return true;
      }
  return false;
}

TFallenArt* PieceInTheAir(const TNet& b) {
  for (TBasic* c = b.FirstChild; c; c = c->Next)
    if (auto* f = dynamic_cast<TFallenArt*>(c)) return f;
  return nullptr;
}

int MaxChannel(uint32_t c) { return std::max({int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)}); }

int ChannelDistance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift : {16, 8, 0}) d = std::max(d, std::abs(int(a >> shift & 255) - int(b >> shift & 255)));
  return d;
}

// The frame last drawn, opaque.
bool ReadFrame(TTgaImage& img) {
  std::vector<uint32_t> px;
  uint32_t width = 0, height = 0;
  if (Device->ReadBackBuffer(px, width, height) < 0 || width != 800 || height != 600) return false;
  CreateImage(img, 800, 600);
  for (size_t i = 0; i < px.size(); ++i) img.Px()[i] = px[i] | 0xFF000000u;
  return true;
}

}  // namespace

TEST(ArtefactShot, HalfTheArtefactInPlaceAndAPieceInTheAir) {
  if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  World w;
  World::WritePlayer();
  GameDat.Players[1].HintShown.fill(1);
  SaveGameDat();
  if (!w.Start(true)) GTEST_SKIP() << "no OpenGL window";
  ASSERT_TRUE(w.RunUntil([&] { return w.InPlay(); }, 1000));
  TNet& board = *CurrentGame->Board;
  ASSERT_NE(ArtMaster, nullptr);
  const int32_t pieces = ArtMaster->PiecesLeft;
  ASSERT_GE(pieces, 2);
  // The picture before any piece of this level is in it: the shadow where they go.
  TTgaImage before;
  ASSERT_TRUE(ReadFrame(before));
  std::vector<bool> placedBefore(ArtMaster->PieceCount + 1);
  for (int32_t i = 1; i <= ArtMaster->PieceCount; ++i) placedBefore[i] = ArtMaster->Pieces[i]->Placed;
  // Half of the pieces into the picture, one at a time.
  while (ArtMaster->PiecesLeft > pieces - pieces / 2) {
    const int32_t left = ArtMaster->PiecesLeft;
    ASSERT_TRUE(LaunchOnePiece(board));
    ASSERT_TRUE(w.RunUntil([&] { return ArtMaster->PiecesLeft < left; }, 1200));
    ASSERT_TRUE(w.RunUntil([&] { return board.AState == NetIdle; }, 1200));
  }
  // The next one leaves the board and is shot half way.
  ASSERT_TRUE(LaunchOnePiece(board));
  w.Frame();
  TFallenArt* flight = PieceInTheAir(board);
  ASSERT_NE(flight, nullptr);
  for (int i = 0; i < 40 && PieceInTheAir(board); ++i) w.Frame();
  flight = PieceInTheAir(board);
  ASSERT_NE(flight, nullptr) << "the piece is still flying";
  ASSERT_NE(flight->Trail, nullptr);
  const int32_t fx = WorldToPixelX(flight->Trail->EmitterX), fy = WorldToPixelY(flight->Trail->EmitterY);

  TTgaImage img;
  ASSERT_TRUE(ReadFrame(img));
  const std::filesystem::path out = std::filesystem::path(SELV_BUILD_DIR) / "screenshots";
  std::filesystem::create_directories(out);
  SaveTga((out / "game-artefact-flight.tga").string(), img, 1);

  // The fire trail lights the piece's place in the air.
  int brightest = 0;
  for (int y = std::max(0, fy - 16); y < std::min(600, fy + 16); ++y)
    for (int x = std::max(0, fx - 16); x < std::min(800, fx + 16); ++x) brightest = std::max(brightest, MaxChannel(img.At(x, y)));
  EXPECT_GE(brightest, 200) << "at " << fx << "," << fy;
  // The picture's area (from its top-left pixel) holds more than one colour: pieces over the shadow.
  int lo = 255, hi = 0;
  for (int y = ArtMaster->OffsetY; y < ArtMaster->OffsetY + 200; y += 4)
    for (int x = ArtMaster->OffsetX; x < ArtMaster->OffsetX + 200; x += 4) {
      const int m = MaxChannel(img.At(x, y));
      lo = std::min(lo, m), hi = std::max(hi, m);
    }
  EXPECT_GT(hi - lo, 60);
  // Each piece placed since play began changed its own rectangle of the picture.
  int landed = 0;
  for (int32_t i = 1; i <= ArtMaster->PieceCount; ++i) {
    const TSlice* s = ArtMaster->Pieces[i];
    if (placedBefore[i] || !s->Placed) continue;
    ++landed;
    ASSERT_NE(s->SliceSprite, nullptr);
    const int32_t w = s->SliceSprite->PictureWidth, h = s->SliceSprite->PictureHeight;
    const int32_t left = ArtMaster->OffsetX + s->HomeX - w / 2, top = ArtMaster->OffsetY + s->HomeY - h / 2;
    int changed = 0;
    for (int32_t y = std::max(0, top); y < std::min(600, top + h); ++y)
      for (int32_t x = std::max(0, left); x < std::min(800, left + w); ++x)
        changed += ChannelDistance(before.At(x, y), img.At(x, y)) > 24;
    EXPECT_GT(changed, w * h / 5) << "piece " << i << " at " << left << "," << top << " " << w << "x" << h;
  }
  EXPECT_EQ(landed, pieces / 2);
}
