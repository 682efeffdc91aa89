#include "platform/gfx/DrawMemos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

using namespace plat::gfx;

namespace {

// A draw as DrawMemos keeps it, bound to the textures given in the epoch given.
HeldDraw Made(const DrawKey& key, uint64_t signature, const PixelBox& box, BoundTextures* bound = nullptr,
              uint64_t epoch = 0) {
  HeldDraw d;
  d.key = key, d.signature = signature, d.box = box;
  if (bound) std::copy(std::begin(*bound), std::end(*bound), d.textures), d.epoch = epoch;
  return d;
}

}  // namespace

// A draw's signature and box are found again only for the same key: any change of the buffer's
// version, the range, the layout, the state or a texture's version is a miss, and so is another
// buffer or one that was forgotten. A range drawn from a newer version of the buffer replaces its
// memo; under another state it is kept beside it.
TEST(DrawMemos, AreFoundOnlyForTheSameBufferVersionRangeStateAndTextures) {
  DrawKey key{};
  key.bufferVersion = 7, key.start = 4, key.count = 4, key.stride = 28, key.fvf = 0x144;
  key.type = PT_TRIANGLESTRIP, key.state = 99, key.width = 800, key.height = 600;
  key.textures[0][0] = 3, key.textures[0][1] = 5, key.textures[0][2] = 1;
  int buffer = 0, other = 0;
  DrawMemos memos;
  memos.Keep(&buffer, Made(key, 1234, {1, 2, 3, 4}));
  const HeldDraw* found = memos.Find(&buffer, key);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->signature, 1234u);
  EXPECT_EQ(found->box, (PixelBox{1, 2, 3, 4}));
  EXPECT_EQ(memos.Find(&other, key), nullptr);

  struct Change {
    const char* what;
    void (*change)(DrawKey&);
  } changes[] = {
      {"the buffer was written", [](DrawKey& k) { ++k.bufferVersion; }},
      {"another start", [](DrawKey& k) { ++k.start; }},
      {"another count", [](DrawKey& k) { ++k.count; }},
      {"another stride", [](DrawKey& k) { k.stride = 32; }},
      {"another layout", [](DrawKey& k) { k.fvf = 0x44; }},
      {"another primitive", [](DrawKey& k) { k.type = PT_TRIANGLELIST; }},
      {"another state", [](DrawKey& k) { ++k.state; }},
      {"another texture", [](DrawKey& k) { ++k.textures[0][0]; }},
      {"the texture was written", [](DrawKey& k) { ++k.textures[0][1]; }},
      {"the texture went to GL", [](DrawKey& k) { k.textures[0][2] = 0; }},
      {"a texture on stage 1", [](DrawKey& k) { k.textures[1][0] = 8; }},
      {"another picture size", [](DrawKey& k) { k.width = 1024; }},
  };
  for (const Change& c : changes) {
    DrawKey k = key;
    c.change(k);
    EXPECT_EQ(memos.Find(&buffer, k), nullptr) << c.what;
  }

  // The same range under another state is kept beside it.
  DrawKey turned = key;
  ++turned.state;
  memos.Keep(&buffer, Made(turned, 4321, {}));
  EXPECT_NE(memos.Find(&buffer, key), nullptr);
  EXPECT_NE(memos.Find(&buffer, turned), nullptr);

  DrawKey newer = key;
  ++newer.bufferVersion;
  memos.Keep(&buffer, Made(newer, 5678, {}));
  EXPECT_EQ(memos.Find(&buffer, key), nullptr) << "the range's old memo is replaced";
  ASSERT_NE(memos.Find(&buffer, newer), nullptr);
  EXPECT_EQ(memos.Find(&buffer, newer)->signature, 5678u);
  memos.Forget(&buffer);
  EXPECT_EQ(memos.Find(&buffer, newer), nullptr);
}

// A tiled picture draws one buffer in hundreds of ranges a frame: every range is found again the
// next frame, under each of the states it is drawn in, until the buffer is written.
TEST(DrawMemos, EveryRangeOfABufferDrawnInManyRangesIsFoundAgain) {
  DrawMemos memos;
  int buffer = 0;
  auto key = [](uint64_t version, uint32_t tile, uint64_t state) {
    DrawKey k{};
    k.bufferVersion = version, k.start = tile * 6, k.count = 6, k.stride = 28, k.fvf = 0x144;
    k.type = PT_TRIANGLELIST, k.state = state, k.width = 800, k.height = 600;
    return k;
  };
  constexpr uint32_t kTiles = 600;
  for (int frame = 0; frame < 3; ++frame) {
    size_t found = 0;
    for (uint32_t t = 0; t < kTiles; ++t)
      for (uint64_t state : {1u, 2u}) {
        const HeldDraw* m = memos.Find(&buffer, key(1, t, state));
        if (m && m->signature == t * 10 + state) ++found;
        if (!m) memos.Keep(&buffer, Made(key(1, t, state), t * 10 + state, {}));
      }
    EXPECT_EQ(found, frame == 0 ? 0u : 2u * kTiles) << "frame " << frame;
  }
  memos.Keep(&buffer, Made(key(2, 0, 1), 7, {}));
  EXPECT_EQ(memos.Find(&buffer, key(1, 0, 1)), nullptr) << "the range was written";
  EXPECT_EQ(memos.Find(&buffer, key(1, 0, 2)), nullptr) << "the range was written";
  EXPECT_NE(memos.Find(&buffer, key(1, 1, 1)), nullptr) << "other ranges stay";
}

// A memo kept or matched with the textures bound in an epoch is found by them while the epoch
// stands, without the key's textures; in another epoch, or with other textures bound, only the
// whole key finds it, and that match binds it to the textures and epoch given.
TEST(DrawMemos, AreFoundByTheTexturesBoundOnlyWithinTheEpochOfTheirLastMatch) {
  DrawKey key{};
  key.bufferVersion = 3, key.start = 0, key.count = 4, key.stride = 28, key.fvf = 0x144;
  key.type = PT_TRIANGLESTRIP, key.state = 5, key.width = 800, key.height = 600;
  key.textures[0][0] = 11, key.textures[0][1] = 2, key.textures[0][2] = 1;
  // Two addresses that stand for textures: only compared, never read.
  alignas(16) unsigned char cells[32] = {};
  TextureImpl* const a = reinterpret_cast<TextureImpl*>(&cells[0]);
  TextureImpl* const b = reinterpret_cast<TextureImpl*>(&cells[16]);
  TextureImpl* const boundA[kStageCount] = {a};
  TextureImpl* const boundB[kStageCount] = {b};
  TextureImpl* const none[kStageCount] = {};
  int buffer = 0;
  DrawMemos memos;
  DrawKey unread = key;  // as a draw asks before it reads its textures
  std::memset(unread.textures, 0, sizeof unread.textures);

  memos.Keep(&buffer, Made(key, 77, {1, 1, 2, 2}, &boundA, 9));
  const HeldDraw* m = memos.FindBound(&buffer, unread, boundA, 9);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->signature, 77u);
  EXPECT_EQ(memos.FindBound(&buffer, unread, boundA, 10), nullptr) << "a texture changed since";
  EXPECT_EQ(memos.FindBound(&buffer, unread, boundB, 9), nullptr) << "another texture bound";
  EXPECT_EQ(memos.FindBound(&buffer, unread, none, 9), nullptr) << "no texture bound";
  DrawKey moved = unread;
  ++moved.state;
  EXPECT_EQ(memos.FindBound(&buffer, moved, boundA, 9), nullptr) << "another state";

  // The whole key in the next epoch: found, and bound to it from then on.
  ASSERT_NE(memos.Find(&buffer, key, &boundA, 10), nullptr);
  EXPECT_NE(memos.FindBound(&buffer, unread, boundA, 10), nullptr);
  EXPECT_EQ(memos.FindBound(&buffer, unread, boundA, 9), nullptr);
  // A texture written since: its key differs, so nothing is found and nothing is bound.
  DrawKey written = key;
  ++written.textures[0][1];
  EXPECT_EQ(memos.Find(&buffer, written, &boundA, 11), nullptr);
  EXPECT_EQ(memos.FindBound(&buffer, unread, boundA, 11), nullptr);
  // Kept without textures bound: only the whole key finds it.
  int other = 0;
  memos.Keep(&other, Made(key, 5, {}));
  EXPECT_EQ(memos.FindBound(&other, unread, none, 0), nullptr);
  EXPECT_EQ(memos.FindBound(&other, unread, boundA, 9), nullptr);
  EXPECT_NE(memos.Find(&other, key), nullptr);
}
