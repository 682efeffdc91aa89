#include "platform/gfx/FrameHolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace plat::gfx;

namespace {

// A draw of `count` vertices from `start`, as the device gives it to the holder.
HeldDraw Drawn(PrimitiveType type, uint32_t start, uint32_t count, uint64_t signature, const PixelBox& box,
               const PixelBox& opaque = {}) {
  HeldDraw d;
  d.key.type = type, d.key.start = start, d.key.count = count;
  d.signature = signature, d.box = box, d.opaque = opaque;
  return d;
}

// The device's state a frame holder works over, and an issuer that notes what each issued command
// saw of it.
struct Fields : DeviceState {
  Fields() {
    stride = 20, fvf = 0x44;
    world = view = projection = IdentityMatrix();
  }
  uint64_t stateSerial = 1;
};

struct Issued {
  bool clear;
  uint32_t colorOrStart;
  uint32_t blend;     // RS_ALPHABLENDENABLE when issued
  float worldX;       // the world transform's x offset when issued
  size_t lightsOn;
  PixelBox clip;      // empty: none
};

struct NotingIssuer : FrameIssuer {
  explicit NotingIssuer(Fields& f) : f(f) {}
  void IssueClear(uint32_t color, std::optional<PixelBox> clip) override {
    issued.push_back({true, color, f.rs[RS_ALPHABLENDENABLE], f.world.m[3][0], f.lights.on.size(), clip ? *clip : PixelBox{}});
  }
  void IssueDraw(const HeldDraw& d, std::optional<PixelBox> clip) override {
    issued.push_back({false, d.key.start, f.rs[RS_ALPHABLENDENABLE], f.world.m[3][0], f.lights.on.size(), clip ? *clip : PixelBox{}});
  }
  void StatesRestored() override { ++f.stateSerial; }  // as the device's StatesChanged
  Fields& f;
  std::vector<Issued> issued;
};

const PixelBox kAll{0, 0, 99, 99};

// One frame: a clear, a draw at `start` with blending off, then one at 40 with blending on, a
// world offset and a light.
void Frame(FrameHolder& h, Fields& f, uint32_t start, const PixelBox& box, std::vector<bool>* held = nullptr) {
  f.rs[RS_ALPHABLENDENABLE] = 0;
  f.world.m[3][0] = 0;
  f.lights.on.clear();
  ++f.stateSerial, ++f.lights.serial;
  const bool c = h.Clear(0xFF102030u, kAll);
  const bool d1 = h.Draw(Drawn(PT_TRIANGLESTRIP, start, 4, 100 + start, box));
  f.rs[RS_ALPHABLENDENABLE] = 1;
  f.world.m[3][0] = 5;
  f.lights.given[3] = Light{};
  f.lights.on.insert(3);
  ++f.stateSerial, ++f.lights.serial;
  const bool d2 = h.Draw(Drawn(PT_TRIANGLESTRIP, 40, 4, 7, {50, 50, 59, 59}));
  if (held) *held = {c, d1, d2};
}

}  // namespace

// Held commands are issued at the frame's end under the state each was made under, in order,
// and the device's state is left as it was: the whole frame the first time, then only the
// commands that meet a changed box, each within that box; a frame like the last issues nothing.
TEST(FrameHolder, IssuesHeldCommandsUnderTheirOwnStateOnlyWhereTheFrameChanged) {
  Fields f;
  NotingIssuer is(f);
  FrameHolder h(f, f.stateSerial, is);

  h.Open(true);
  std::vector<bool> held;
  Frame(h, f, 0, {10, 10, 19, 19}, &held);
  EXPECT_EQ(held, (std::vector<bool>{true, true, true}));
  EXPECT_TRUE(is.issued.empty()) << "nothing is issued before the frame ends";
  const uint64_t serial = f.stateSerial;
  FramePlan plan = h.IssueFrame(kAll, true, false);
  h.Close();
  EXPECT_TRUE(plan.whole);
  ASSERT_EQ(is.issued.size(), 3u);
  EXPECT_TRUE(is.issued[0].clear);
  EXPECT_EQ(is.issued[0].colorOrStart, 0xFF102030u);
  EXPECT_EQ(is.issued[1].blend, 0u);
  EXPECT_EQ(is.issued[1].worldX, 0.0f);
  EXPECT_EQ(is.issued[1].lightsOn, 0u);
  EXPECT_EQ(is.issued[2].blend, 1u);
  EXPECT_EQ(is.issued[2].worldX, 5.0f);
  EXPECT_EQ(is.issued[2].lightsOn, 1u);
  for (const Issued& i : is.issued) EXPECT_TRUE(i.clip.Empty()) << "a whole frame is issued unclipped";
  EXPECT_EQ(f.rs[RS_ALPHABLENDENABLE], 1u);
  EXPECT_EQ(f.world.m[3][0], 5.0f);
  EXPECT_EQ(f.lights.on.size(), 1u);
  EXPECT_GT(f.stateSerial, serial) << "the restored state is sent anew";

  // The first draw moved: the clear and that draw are issued within the union of its boxes, the
  // draw far from it is not.
  is.issued.clear();
  h.Open(true);
  Frame(h, f, 8, {12, 10, 21, 19});
  plan = h.IssueFrame(kAll, true, false);
  h.Close();
  ASSERT_FALSE(plan.whole);
  ASSERT_EQ(plan.boxes.size(), 1u);
  const PixelBox moved{10, 10, 21, 19};
  EXPECT_EQ(plan.boxes[0], moved);
  ASSERT_EQ(is.issued.size(), 2u);
  EXPECT_TRUE(is.issued[0].clear);
  EXPECT_EQ(is.issued[1].colorOrStart, 8u);
  EXPECT_EQ(is.issued[1].blend, 0u);
  for (const Issued& i : is.issued) EXPECT_EQ(i.clip, moved);

  is.issued.clear();
  h.Open(true);
  Frame(h, f, 8, {12, 10, 21, 19});
  plan = h.IssueFrame(kAll, true, false);
  h.Close();
  EXPECT_FALSE(plan.whole);
  EXPECT_EQ(plan.pixels, 0u);
  EXPECT_TRUE(is.issued.empty());

  // With the last picture forgotten (a reset), the same frame is issued whole again.
  h.Forget();
  h.Open(true);
  Frame(h, f, 8, {12, 10, 21, 19});
  EXPECT_TRUE(h.IssueFrame(kAll, true, false).whole);
  EXPECT_EQ(is.issued.size(), 3u);
}

// Each field of the state a draw is made under is the one it is issued under, and the live value
// is back after the frame: a field changed between two held draws (a binding without a move of the
// serial, as the device does) is seen by the second draw only.
TEST(FrameHolder, EveryFieldOfTheStateIsIssuedAsTheDrawSawItAndPutBack) {
  static int other[2];
  auto bytes = [](const auto& v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); };
  const struct {
    const char* name;
    bool binding;
    std::function<void(Fields&)> change;
    std::function<std::string(const Fields&)> look;
  } cases[] = {
      {"render state", false, [](Fields& f) { f.rs[RS_ALPHAREF] = 9; }, [&](const Fields& f) { return bytes(f.rs); }},
      {"stage state", false, [](Fields& f) { f.tss[1][2] = 9; }, [&](const Fields& f) { return bytes(f.tss); }},
      {"texture", true, [](Fields& f) { f.textures[1] = reinterpret_cast<TextureImpl*>(&other[0]); },
       [&](const Fields& f) { return bytes(f.textures); }},
      {"stream", true, [](Fields& f) { f.stream = reinterpret_cast<VertexBufferImpl*>(&other[1]); },
       [&](const Fields& f) { return bytes(f.stream); }},
      {"stride", true, [](Fields& f) { f.stride = 32; }, [&](const Fields& f) { return bytes(f.stride); }},
      {"vertex format", false, [](Fields& f) { f.fvf = 0x142; }, [&](const Fields& f) { return bytes(f.fvf); }},
      {"world", false, [](Fields& f) { f.world.m[3][1] = 2; }, [&](const Fields& f) { return bytes(f.world); }},
      {"view", false, [](Fields& f) { f.view.m[3][2] = 2; }, [&](const Fields& f) { return bytes(f.view); }},
      {"projection", false, [](Fields& f) { f.projection.m[2][3] = 2; },
       [&](const Fields& f) { return bytes(f.projection); }},
      {"material", false, [](Fields& f) { f.material.Power = 3; }, [&](const Fields& f) { return bytes(f.material); }},
  };
  struct LookingIssuer : FrameIssuer {
    LookingIssuer(Fields& f, const std::function<std::string(const Fields&)>& look) : f(f), look(look) {}
    void IssueClear(uint32_t, std::optional<PixelBox>) override {}
    void IssueDraw(const HeldDraw&, std::optional<PixelBox>) override {
      seen.push_back(look(f));
    }
    void StatesRestored() override { ++f.stateSerial; }
    Fields& f;
    const std::function<std::string(const Fields&)>& look;
    std::vector<std::string> seen;
  };
  for (const auto& c : cases) {
    Fields f;
    LookingIssuer is(f, c.look);
    FrameHolder h(f, f.stateSerial, is);
    h.Open(true);
    const std::string before = c.look(f);
    h.Draw(Drawn(PT_TRIANGLELIST, 0, 3, 1, {0, 0, 9, 9}));
    c.change(f);
    if (!c.binding) ++f.stateSerial;
    const std::string after = c.look(f);
    ASSERT_NE(before, after) << c.name;
    h.Draw(Drawn(PT_TRIANGLELIST, 3, 3, 2, {20, 20, 29, 29}));
    h.IssueFrame(kAll, true, false);
    h.Close();
    EXPECT_EQ(is.seen, (std::vector<std::string>{before, after})) << c.name;
    EXPECT_EQ(c.look(f), after) << c.name << ": the live state is put back";
  }
}

// Issued early (a read-back in the middle of a frame), the held commands go out whole and the
// rest of the frame is left to the caller while still recorded, so the next frame is matched
// against all of it. A frame that is not held records nothing and leaves every command to the
// caller, and the frame after it is drawn whole.
TEST(FrameHolder, CommandsIssuedEarlyOrNotHeldAreLeftToTheCaller) {
  Fields f;
  NotingIssuer is(f);
  FrameHolder h(f, f.stateSerial, is);
  h.Open(true);
  EXPECT_TRUE(h.Clear(0xFF000000u, kAll));
  EXPECT_TRUE(h.Draw(Drawn(PT_TRIANGLELIST, 0, 3, 1, {0, 0, 9, 9})));
  EXPECT_TRUE(h.IssueHeldNow(kAll));
  EXPECT_EQ(is.issued.size(), 2u);
  EXPECT_FALSE(h.Holding());
  EXPECT_TRUE(h.Matching());
  EXPECT_FALSE(h.Draw(Drawn(PT_TRIANGLELIST, 3, 3, 2, {20, 20, 29, 29})));
  EXPECT_FALSE(h.IssueHeldNow(kAll));
  EXPECT_EQ(h.Now().size(), 3u);
  h.IssueFrame(kAll, true, false);
  h.Close();
  EXPECT_EQ(is.issued.size(), 2u) << "nothing is issued twice";
  EXPECT_EQ(h.Last().size(), 3u);

  h.Open(false);
  EXPECT_FALSE(h.Clear(0xFF000000u, kAll));
  EXPECT_FALSE(h.Draw(Drawn(PT_TRIANGLELIST, 0, 3, 1, {0, 0, 9, 9})));
  EXPECT_TRUE(h.Now().empty());
  h.Close();
  EXPECT_TRUE(h.Last().empty());
  h.Open(true);
  EXPECT_TRUE(h.Clear(0xFF000000u, kAll));
  EXPECT_TRUE(h.IssueFrame(kAll, true, false).whole);
}

namespace {

struct Cmd {
  uint32_t start;
  PixelBox box, opaque;
};

// Commands held as one frame, drawn (as `start`, signature `start`) and issued whole.
struct IssuedWhole {
  Fields f;
  NotingIssuer is{f};
  FrameHolder h{f, f.stateSerial, is};
  IssuedWhole(const std::vector<Cmd>& cmds, const PixelBox& all) {
    h.Open(true);
    for (const Cmd& c : cmds) h.Draw(Drawn(PT_TRIANGLESTRIP, c.start, 4, c.start, c.box, c.opaque));
    EXPECT_TRUE(h.IssueFrame(all, true, false).whole);
  }
};

}  // namespace

// Behind an opaque quad that hides enough of the picture for the pixels saved to outweigh the
// extra draws, the commands before it are issued only around it: every pixel sees the commands a
// whole frame would draw there, less those the quad covers, in order. A small opaque quad cuts
// nothing, nor does one whose cut would cost more draws than the pixels it saves.
TEST(FrameHolder, CommandsBehindAnOpaqueQuadAreIssuedOnlyAroundIt) {
  const PixelBox all{0, 0, 399, 299}, panel{40, 40, 359, 259}, small{60, 25, 69, 44};
  const std::vector<Cmd> cmds = {{1, all, {}}, {2, {5, 5, 199, 199}, {}}, {3, panel, panel},
                                 {4, {130, 130, 140, 140}, {}}, {5, {0, 0, 399, 54}, {}}, {6, small, small}};
  IssuedWhole w(cmds, all);
  NotingIssuer& is = w.is;
  FrameHolder& h = w.h;

  int wrong = 0;
  for (int y = 0; y <= all.y1; ++y)
    for (int x = 0; x <= all.x1; ++x) {
      const PixelBox px{x, y, x, y};
      std::vector<uint32_t> want, got;
      for (const Cmd& c : cmds) {
        if (!c.box.Overlaps(px)) continue;
        // Nothing before a large enough opaque quad shows where it lies; the small one cuts nothing.
        if (c.opaque.Area() >= 4096 && c.opaque.Overlaps(px)) want.clear();
        want.push_back(c.start);
      }
      for (const Issued& i : is.issued) {
        const bool clipped = !i.clip.Empty();
        const Cmd& c = cmds[i.colorOrStart - 1];
        if (c.box.Overlaps(px) && (!clipped || i.clip.Overlaps(px))) got.push_back(i.colorOrStart);
      }
      wrong += got != want;
    }
  EXPECT_EQ(wrong, 0);
  // The background was cut into the four pieces about the panel.
  int background = 0;
  for (const Issued& i : is.issued) background += i.colorOrStart == 1;
  EXPECT_EQ(background, 4);

  // A quad that hides a part too small for the draws it adds: the frame is issued whole.
  is.issued.clear();
  h.Forget();
  h.Open(true);
  const PixelBox strip{0, 100, 399, 110};  // hides 4400 pixels of the background, cut into two parts
  h.Draw(Drawn(PT_TRIANGLESTRIP, 1, 4, 1, all));
  for (uint32_t k = 0; k < 4; ++k)
    h.Draw(Drawn(PT_TRIANGLESTRIP, 2, 4, 2 + k, {10, 90, 13, 129}));  // narrow, across it
  h.Draw(Drawn(PT_TRIANGLESTRIP, 3, 4, 9, strip, strip));
  h.IssueFrame(all, true, false);
  EXPECT_EQ(is.issued.size(), 6u);
  for (const Issued& i : is.issued) EXPECT_TRUE(i.clip.Empty());
}

// A panel drawn in opaque pieces, each too small to pay for a cut of its own, hides what is behind
// it as one rectangle, the largest its pieces cover; so does a strip of pieces that overlap,
// whatever order they come in. Every
// pixel shows what the whole frame shows: the same commands after the last one that sets it whole.
TEST(FrameHolder, CommandsBehindAPanelDrawnInPiecesAreIssuedOnlyAroundIt) {
  const PixelBox all{0, 0, 399, 299};
  // The background in three layers, and a sprite partly behind the panel.
  std::vector<Cmd> cmds = {{1, all, {}}, {2, all, {}}, {3, all, {}}, {4, {100, 100, 300, 200}, {}}};
  uint32_t start = 5;
  // 3 x 3 pieces of 60 x 60 over (50..229, 50..229), the top row's cut short at its top by a
  // few rows each (rounded corners): together they cover (50..229, 56..229).
  const int topCut[3] = {4, 0, 6};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const PixelBox piece{50 + 60 * c, 50 + 60 * r + (r == 0 ? topCut[c] : 0), 109 + 60 * c, 109 + 60 * r};
      cmds.push_back({start++, piece, piece});
    }
  cmds.push_back({start++, {120, 120, 140, 140}, {}});  // drawn on the panel
  // A strip of three overlapping pieces in the corner, the right one first: (200..399, 240..299).
  for (const PixelBox& piece : {PixelBox{330, 240, 399, 299}, PixelBox{200, 240, 279, 299}, PixelBox{270, 240, 339, 299}})
    cmds.push_back({start++, piece, piece});
  IssuedWhole w(cmds, all);
  const NotingIssuer& is = w.is;

  // What decides a pixel: the commands that meet it from the last one that sets it whole.
  auto deciding = [](std::vector<uint32_t> seq, const std::vector<Cmd>& cmds, const PixelBox& px) {
    for (size_t k = seq.size(); k-- > 0;)
      if (cmds[seq[k] - 1].opaque.Overlaps(px)) {
        seq.erase(seq.begin(), seq.begin() + static_cast<std::ptrdiff_t>(k));
        break;
      }
    return seq;
  };
  int wrong = 0, behindPanel = 0, behindStrip = 0;
  for (int y = 0; y <= all.y1; ++y)
    for (int x = 0; x <= all.x1; ++x) {
      const PixelBox px{x, y, x, y};
      std::vector<uint32_t> want, got;
      for (const Cmd& c : cmds)
        if (c.box.Overlaps(px)) want.push_back(c.start);
      for (const Issued& i : is.issued) {
        const Cmd& c = cmds[i.colorOrStart - 1];
        if (c.box.Overlaps(px) && (i.clip.Empty() || i.clip.Overlaps(px))) got.push_back(i.colorOrStart);
      }
      wrong += deciding(got, cmds, px) != deciding(want, cmds, px);
      const bool background = !got.empty() && got.front() == 1;
      behindPanel += background && PixelBox{50, 56, 229, 229}.Overlaps(px);
      behindStrip += background && PixelBox{200, 240, 399, 299}.Overlaps(px);
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(behindPanel, 0) << "the background is not drawn behind the panel";
  EXPECT_EQ(behindStrip, 0) << "nor behind the strip";
}

