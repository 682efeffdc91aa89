/*
 * Takes the whole application object through its start-up on an in-memory graphics device, once
 * per row of a table of modes. A row fills Options, plugs in its own root data and fatal exit,
 * calls Create_ and compares the shell, the present parameters and the root with the expected
 * mode. The environment variables, the message box hook and the object factory belong to the
 * process, so they are set before Create_ and undone at the end of the row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/uApp.h"
#include "core/uCoreLinks.h"
#include "core/uOptions.h"
#include "core/uV.h"
#include "platform/gfx/MemoryDevice.h"
#include "platform/win/Sys.h"
#include "render/uTexLabels.h"
#include "tests/render/RenderFixtures.h"
#include "tests/support/TestSupport.h"
#include "ui/uFonts.h"
#include "ui/uGroup.h"
#include "ui/uRootServices.h"

using namespace selv;
namespace gfx = plat::gfx;

namespace {

// Both volumes are references to the one field, so the object has to outlive whoever keeps them.
// Load does nothing, which leaves the wish as the row set it.
struct TPlayerWish final : IRootData {
  bool fullScreen = true;
  float volume = 0;
  void Load() override {}
  void Save() override {}
  bool FullScreen() const override { return fullScreen; }
  const float& SoundVolume() const override { return volume; }
  const float& MusicVolume() const override { return volume; }
};

// FatalExit only notes the code and returns, so the test can go on after it, and an empty list
// shows that it was not called.
struct TRecordingExit final : IFatalExit {
  std::vector<int> codes;
  void FatalExit(int code) override { codes.push_back(code); }
};

}  // namespace

// The application started with the real root on the memory device: the first device follows the
// options, then the root switches once to the player's wish, before it loads anything: each font
// picture is loaded once and is there after the switch. A mode the device refuses leaves the game
// in the window with a line naming the mode, and no fatal box.
TEST(StartMode, TheRootSwitchesToThePlayersWishAndARefusedModeKeepsTheWindow) {
  struct Case {
    const char* what;
    uint8_t windowed;
    int32_t width, height;
    bool playerFullScreen;
    int32_t windowedAfter;  // the shell's Windowed
    bool refused;
  } cases[] = {
      {"a window, the player wants full screen", 1, 320, 240, true, 0, false},
      {"full screen, the player wants full screen", 0, 320, 240, true, 0, false},
      {"full screen, the player wants a window", 0, 320, 240, false, -1, false},
      {"a window, the player wants a window", 1, 320, 240, false, -1, false},
      {"a mode no display has, the player wants full screen", 1, 9000, 9000, true, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDataDir dir;
    TItfData font;
    font.Charset = "Ok";
    font.Glyphs[0] = {0, 0, 8, 10, 0, 0};
    font.Glyphs[1] = {8, 0, 8, 10, 0, 0};
    dir.Write("Fonts/WhiteCourier11.itf", WriteItf(font));
    // The size matters: the loads of this picture are counted below by their 64 x 16 texture.
    dir.Write("Fonts/WhiteCourier11.tga", rendertest::TgaBytes(64, 16, std::vector<uint32_t>(64 * 16, 0xFFFFFFFF)));
    setenv("SELV_HEADLESS_BOXES", "1", 1);
    setenv("SELV_VIEWER_SOCKET", (dir.Path() + "/none").c_str(), 1);
    setenv("SELV_OFFSCREEN_VIDEO", "1", 1);  // the memory device needs no display
    std::vector<std::string> boxes;
    plat::SetMessageBoxHook([&](const std::string&, const std::string& t, plat::BoxIcon) {
      boxes.push_back(t);
      return plat::BoxAnswer::Ok;
    });
    gfx::SetObjectFactory([] { return new gfx::MemoryObject(); });
    testsupport::Override<TOptionsRec> keepOptions(Options, TOptionsRec{});
    Options.Windowed = c.windowed;
    Options.Width = c.width;
    Options.Height = c.height;
    Options.Format = FMT_X8R8G8B8;
    ScreenMetrics(kLayoutWidth, kLayoutHeight);  // as the program does
    TPlayerWish wish;
    wish.fullScreen = c.playerFullScreen;
    // The wish is declared before its plug and so outlives it.
    TPlugIn<IRootData> data(UiLinks.Data, wish);
    TRecordingExit exit;
    TPlugIn<IFatalExit> exitPlug(CoreLinks.Exit, exit);
    TRootShell shell;
    ClearScreenFactories();

    auto* app = new TMyApp();
    ASSERT_EQ(app->Create_(), 0) << dir.Read("Error.log");
    ASSERT_NE(TheRoot, nullptr);
    EXPECT_TRUE(exit.codes.empty());
    for (const std::string& b : boxes) EXPECT_EQ(b.find("will now exit"), std::string::npos) << b;
    EXPECT_EQ(app->Windowed, c.windowedAfter);
    // Windowed is 0 for full screen and -1 for a window here, so it is turned into a bool before
    // it is compared with the flags.
    EXPECT_EQ(app->PresentParams.Windowed, c.windowedAfter != 0);
    EXPECT_EQ(TheRoot->WindowedState, c.windowedAfter != 0) << "the root agrees with the shell";
    EXPECT_EQ(app->Ready, -1);
    const std::string log = dir.Read("Error.log");
    // The text stops at the bracket, which keeps the reason for the refusal out of the check. Rows
    // that are not refused must lack the line.
    const std::string line = "TD3DApplication.ToggleFullscreen: Full screen of 9000x9000 X8R8G8B8 refused (";
    EXPECT_EQ(log.find(line) != std::string::npos, c.refused) << log;
    ASSERT_NE(gfx::MemoryDevice::Last, nullptr);
    int fontLoads = 0;
    // rfind from position 0 can match only at the start, so each call that begins with this text
    // adds 1.
    for (const std::string& call : gfx::MemoryDevice::Last->Calls) fontLoads += call.rfind("CreateTexture(64, 16,", 0) == 0;
    EXPECT_EQ(fontLoads, 1);
    ASSERT_NE(FontWhiteCourier11, nullptr);
    EXPECT_EQ(FontWhiteCourier11->Charset, "Ok");
    EXPECT_TRUE(FontWhiteCourier11->Texture);

    app->Close();
    delete app;
    gfx::SetObjectFactory(nullptr);
    // The hook holds boxes by reference, and boxes ends with this pass of the loop.
    plat::SetMessageBoxHook(nullptr);
    testsupport::RestoreEnv("SELV_VIEWER_SOCKET");
    testsupport::RestoreEnv("SELV_HEADLESS_BOXES");
    testsupport::RestoreEnv("SELV_OFFSCREEN_VIDEO");
  }
}
