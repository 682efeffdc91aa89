#include "platform/gfx/DrawMemos.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace plat::gfx;

namespace {

// Two addresses that stand for textures: only compared, never read.
alignas(16) unsigned char gCells[32];
TextureImpl* const kA = reinterpret_cast<TextureImpl*>(&gCells[0]);
TextureImpl* const kB = reinterpret_cast<TextureImpl*>(&gCells[16]);

// The device as the memos see it: the records of the textures bound (serial, version, level 0 in
// GL, per stage), read into a key when asked, and the draws it was asked to make, each given a
// signature of its own.
struct Device : DrawMemos::Source {
  uint64_t textures[kStageCount][3] = {{3, 5, 1}};
  int read = 0, made = 0;
  void KeyTextures(DrawKey& k) override {
    ++read;
    std::memcpy(k.textures, textures, sizeof textures);
  }
  void MakeDraw(HeldDraw& d) override {
    ++made;
    d.signature = 1000 + static_cast<uint64_t>(made);
    d.box = {made, 0, made + 9, 9};
  }
};

// A key as a draw asks with it, before its textures are read.
DrawKey Key(uint64_t version = 7, uint32_t start = 4, uint64_t state = 99) {
  DrawKey k{};
  k.bufferVersion = version, k.start = start, k.count = 4, k.stride = 28, k.fvf = 0x144;
  k.type = PT_TRIANGLESTRIP, k.state = state, k.width = 800, k.height = 600;
  return k;
}

// One buffer drawn with texture A bound.
struct Scene {
  DrawMemos memos;
  Device device;
  int buffers[2] = {};
  const void* buffer = &buffers[0];
  DrawKey key = Key();
  std::array<TextureImpl*, kStageCount> bound = {kA};
  const HeldDraw& Draw() { return memos.Recall(buffer, key, bound, device); }
};

}  // namespace

// A draw is made once and found again, its signature and box as they were made, for as long as
// nothing its pixels depend on changed: any change of the buffer's version, the range, the layout,
// the state, the picture's size or a texture (which moves the texture epoch) makes it again, and
// so does another buffer or one that was forgotten.
TEST(DrawMemos, ADrawIsMadeAgainOnlyWhenWhatItIsMadeFromChanged) {
  const struct {
    const char* what;
    std::function<void(Scene&)> change;
    bool made;
  } cases[] = {
      {"nothing", [](Scene&) {}, false},
      {"a frame later", [](Scene& s) { s.memos.NewFrame(); }, false},
      {"a texture changed elsewhere", [](Scene& s) { s.memos.TexturesChanged(); }, false},
      {"the buffer was written", [](Scene& s) { ++s.key.bufferVersion; }, true},
      {"another start", [](Scene& s) { ++s.key.start; }, true},
      {"another count", [](Scene& s) { ++s.key.count; }, true},
      {"another stride", [](Scene& s) { s.key.stride = 32; }, true},
      {"another layout", [](Scene& s) { s.key.fvf = 0x44; }, true},
      {"another primitive", [](Scene& s) { s.key.type = PT_TRIANGLELIST; }, true},
      {"another state", [](Scene& s) { ++s.key.state; }, true},
      {"another picture size", [](Scene& s) { s.key.width = 1024; }, true},
      {"another texture bound",
       [](Scene& s) {
         s.bound[0] = kB;
         s.device.textures[0][0] = 4;
       },
       true},
      {"the texture was written",
       [](Scene& s) {
         ++s.device.textures[0][1];
         s.memos.TexturesChanged();
       },
       true},
      {"the texture went to GL",
       [](Scene& s) {
         s.device.textures[0][2] = 0;
         s.memos.TexturesChanged();
       },
       true},
      {"a texture bound on stage 1",
       [](Scene& s) {
         s.bound[1] = kB;
         s.device.textures[1][0] = 8;
       },
       true},
      {"another buffer", [](Scene& s) { s.buffer = &s.buffers[1]; }, true},
      {"the buffer was forgotten", [](Scene& s) { s.memos.Forget(s.buffer); }, true},
  };
  for (const auto& c : cases) {
    Scene s;
    const HeldDraw first = s.Draw();
    ASSERT_EQ(s.device.made, 1) << c.what;
    EXPECT_EQ(first.signature, 1001u) << c.what;
    c.change(s);
    const HeldDraw again = s.Draw();
    EXPECT_EQ(s.device.made, c.made ? 2 : 1) << c.what;
    if (!c.made) {
      EXPECT_EQ(again.signature, first.signature) << c.what;
      EXPECT_EQ(again.box, first.box) << c.what;
    }
  }
}

// A draw found with the textures it was last matched with, in the same texture epoch, is found
// without reading the textures' records; in another epoch the key's textures are read, and a
// match binds the draw to the new epoch.
TEST(DrawMemos, ADrawIsFoundByItsTexturesBoundWithoutReadingThemWhileTheEpochStands) {
  Scene s;
  s.Draw();
  EXPECT_EQ(s.device.read, 1) << "a draw not found reads its textures";
  s.Draw();
  s.memos.NewFrame();
  s.Draw();
  EXPECT_EQ(s.device.read, 1) << "found by the textures bound";
  s.memos.TexturesChanged();
  s.Draw();
  EXPECT_EQ(s.device.read, 2) << "another epoch: the textures are read";
  s.Draw();
  EXPECT_EQ(s.device.read, 2) << "bound again to the new epoch";
  EXPECT_EQ(s.device.made, 1);
}

// A tiled picture draws one buffer in hundreds of ranges a frame: every range is found again the
// next frame, under each of the states it is drawn in. A range drawn from a newer version of the
// buffer replaces its draws made from the older; the other ranges stay.
TEST(DrawMemos, EveryRangeOfABufferDrawnInManyRangesIsFoundAgain) {
  DrawMemos memos;
  Device device;
  int buffer = 0;
  const std::array<TextureImpl*, kStageCount> none{};
  constexpr uint32_t kTiles = 600;
  for (int frame = 0; frame < 3; ++frame) {
    memos.NewFrame();
    const int before = device.made;
    for (uint32_t t = 0; t < kTiles; ++t)
      for (uint64_t state : {1u, 2u}) memos.Recall(&buffer, Key(1, t * 6, state), none, device);
    EXPECT_EQ(device.made - before, frame == 0 ? 2 * static_cast<int>(kTiles) : 0) << "frame " << frame;
  }
  const int before = device.made;
  memos.Recall(&buffer, Key(2, 0, 1), none, device);
  memos.Recall(&buffer, Key(1, 0, 1), none, device);
  memos.Recall(&buffer, Key(1, 0, 2), none, device);
  EXPECT_EQ(device.made - before, 3) << "the range was written";
  memos.Recall(&buffer, Key(1, 6, 1), none, device);
  EXPECT_EQ(device.made - before, 3) << "other ranges stay";
}
