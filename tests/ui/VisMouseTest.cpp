/*
 * Drives TVisMouse with a cursor system that writes its calls into a list instead of touching a
 * real pointer. RequestCursor leaves a wish in the global RequestedCursor, ApplyCursor turns it
 * into at most one Set call and puts the wish back to ckNormal, so a control has to ask again in
 * each frame. The other tests give it missing or damaged cursor files and read the log. Each test
 * frees the root's children while the cursor system still exists, because the mouse calls it when
 * it goes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/Cursor.h"
#include "core/uOptions.h"
#include "tests/platform/CursorFiles.h"
#include "tests/render/RenderFixtures.h"
#include "ui/uCursorWish.h"
#include "ui/uRootServices.h"
#include "ui/uVisMouse.h"

using namespace selv;

namespace {

// The player's full-screen wish, plugged into the root's data for the life of the object.
struct TFullScreenWish : IRootData {
  bool fullScreen;
  float volume = 0;
  explicit TFullScreenWish(bool f) : fullScreen(f), plug(UiLinks.Data, *this) {}
  void Load() override {}
  void Save() override {}
  bool FullScreen() const override { return fullScreen; }
  const float& SoundVolume() const override { return volume; }
  const float& MusicVolume() const override { return volume; }
  // Declared last, so the fields are ready before the object is plugged in, and the plug goes
  // before they do.
  TPlugIn<IRootData> plug;
};

// Cursors are the numbers 1, 2, 3 in load order; a file named in `missing` gives none.
struct RecordingCursors : plat::CursorSystem {
  std::vector<std::string> calls;
  std::string missing;
  int loaded = 0, counter = 0;
  plat::Cursor* Load(const std::string& path) override {
    // Counted before the test for a missing file, so a failed load uses up its number: without the
    // second file the cursors are 1, none and 3.
    ++loaded;
    if (!missing.empty() && path.find(missing) != std::string::npos) return nullptr;
    // The number is only a label in pointer form and must not be dereferenced. A null cursor is
    // printed as 0.
    return reinterpret_cast<plat::Cursor*>(uintptr_t(loaded));
  }
  void Free(plat::Cursor* c) override { calls.push_back("free " + std::to_string(uintptr_t(c))); }
  void Set(plat::Cursor* c) override { calls.push_back("set " + std::to_string(uintptr_t(c))); }
  int Show(bool show) override {
    calls.push_back(show ? "show" : "hide");
    return counter += show ? 1 : -1;
  }
  // Hands over the calls and empties the list, so each check sees only what happened since the
  // last one.
  std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

}  // namespace

TEST(VisMouse, WishOfOneFrameIsShownInTheNextAndFallsBackToTheArrow) {
  rendertest::RenderEnv env;
  RecordingCursors sys;
  TMaster root;
  // The wish is global, so one left by an earlier test would spoil the first frame.
  RequestedCursor = ckNormal;
  auto* mouse = Make<TVisMouse>(root, sys);
  EXPECT_EQ(VisMouse, mouse);
  EXPECT_EQ(&CursorService(), mouse);
  struct Frame {
    std::vector<TCursorKind> wishes;  // during frame N
    TCursorKind shownAfterApply;      // at the start of frame N + 1
    std::vector<std::string> calls;
  } frames[] = {
      {{}, ckNormal, {}},                                     // no change, no call
      {{ckHover}, ckHover, {"set 2"}},
      {{ckHover}, ckHover, {}},                               // unchanged
      {{ckHover, ckPressed}, ckPressed, {"set 3"}},           // the last wish wins
      {{}, ckNormal, {"set 1"}},                              // the arrow one frame after leaving
  };
  // The rows depend on their order, since each starts with the cursor the row before it left. In
  // the fourth, ckHover is already shown and ckPressed comes last, so only "set 3" is recorded.
  for (const Frame& f : frames) {
    for (TCursorKind k : f.wishes) RequestCursor(k);
    mouse->ApplyCursor();
    EXPECT_EQ(mouse->CurrentCursor, f.shownAfterApply);
    EXPECT_EQ(RequestedCursor, ckNormal);
    EXPECT_EQ(sys.Take(), f.calls);
  }
  mouse->Draw();  // every render pass sets the cursor again
  EXPECT_EQ(sys.Take(), std::vector<std::string>{"set 1"});
  root.FreeChildren();
  EXPECT_EQ(sys.Take(), (std::vector<std::string>{"free 1", "free 2", "free 3", "show"}));
  EXPECT_EQ(VisMouse, nullptr);
  // With the mouse gone, the service falls back to an object that can still be called.
  EXPECT_NE(dynamic_cast<TNoCursor*>(&CursorService()), nullptr);
}

TEST(VisMouse, MissingCursorFileIsLoggedOnceAndHidesThePointerWhileWanted) {
  rendertest::RenderEnv env;
  RecordingCursors sys;
  sys.missing = "Cursor_2.xcr";
  TFullScreenWish windowed(false);  // the box shows only in a window
  TMaster root;
  auto* mouse = Make<TVisMouse>(root, sys);
  EXPECT_EQ(env.Boxes, std::vector<std::string>{"TVisMouse.Create: Can't load cursor from file"});
  EXPECT_NE(env.Log().find("TVisMouse.Create: Can't load cursor from file '"), std::string::npos);
  RequestCursor(ckHover);
  mouse->ApplyCursor();
  EXPECT_EQ(sys.Take(), std::vector<std::string>{"set 0"});  // no cursor: the pointer goes
  root.FreeChildren();
}

TEST(VisMouse, ACursorFileRefusedOrReadPastIsOneLineNamingTheFile) {
  rendertest::RenderEnv env;
  std::string count = cursortest::CursorFile(32, 32, 32, 1, 1), depth = count;
  // Bytes 4 and 5 of a cursor file hold the image count, low byte first, so two 0xFF give 65535.
  // The copy in depth was made before this and keeps its good count.
  count[4] = count[5] = char(0xFF);
  // The 6-byte header and one 16-byte directory entry put the bitmap header at 22, and its bit
  // depth is 14 bytes further on.
  depth[22 + 14] = 16;
  env.Dir.Write("Textures/Cursor_1.xcr", count);
  env.Dir.Write("Textures/Cursor_2.xcr", depth);
  env.Dir.Write("Textures/Cursor_3.xcr", cursortest::CursorFile(32, 32, 32, 1, 1));
  RecordingCursors sys;
  sys.missing = "Cursor_2.xcr";  // as the system refuses it
  TFullScreenWish fullScreen(true);
  TMaster root;
  Make<TVisMouse>(root, sys);
  // The whole log is compared, so the good third file must add no line.
  EXPECT_EQ(env.Log(), "TVisMouse.Create: the directory counts 65535 images, more than the file holds '" +
                           TexturesDir + "\\Cursor_1.xcr'\r\nTVisMouse.Create: Can't load cursor from file '" +
                           TexturesDir + "\\Cursor_2.xcr': a bit depth of 16\r\n");
  root.FreeChildren();
}
