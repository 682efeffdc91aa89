#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "core/uOptions.h"
#include "platform/dialog/Dialog.h"
#include "screens/uSettings.h"
#include "tests/support/TestSupport.h"

using namespace selv;
namespace dlg = plat::dlg;

namespace {

std::string Line(const std::string& key, const std::string& value) {
  return key + std::string(20 - key.size(), ' ') + " " + value + "\r\n";
}

}  // namespace

// The real dialog on the X server: the player looks at Custom, takes a resolution from the list,
// goes back to Desktop and saves with Ok; every press goes through GTK's accessibility actions.
TEST(SettingsGtk, DesktopModeSavedWithOkWritesTheOptionsFile) {
  testsupport::TempDataDir dir;
  testsupport::Override keep(Options, TOptionsRec{});
  setenv("NO_AT_BRIDGE", "1", 1);  // no accessibility bus in the test session

  plat::gfx::DisplayMode desktop;
  {
    plat::gfx::Handle<plat::gfx::Object> probe(plat::gfx::CreateObject());
    ASSERT_NE(probe, nullptr);
    desktop = probe->GetAdapterDisplayMode();
  }

  TForm1 logic(DefaultSettingsPlatform());
  std::string box;
  dlg::TestRun run;
  run.limitSeconds = 30;
  run.steps = {
      [] { return dlg::FormCaption() == "Vandrimor Options *"; },
      [] { return !dlg::ControlEnabled(TForm1::ModeListBox) && dlg::PressControl(TForm1::rbCustom); },
      [] { return dlg::ControlEnabled(TForm1::ModeListBox) && dlg::SelectRow(TForm1::ModeListBox, 0); },
      [] { return dlg::PressControl(TForm1::rbDesktop); },
      [] { return !dlg::ControlEnabled(TForm1::ModeListBox) && dlg::PressControl(TForm1::bOk); },
      [&] {
        box = dlg::OpenBoxText();
        return !box.empty();
      },
      [] { return dlg::AnswerOpenBox(dlg::Answer::Yes); },
  };
  std::string why;
  dlg::RunResult r = dlg::RunForm(TForm1::kCaption, TForm1::Layout(), logic, why, &run);
  ASSERT_EQ(r, dlg::RunResult::Closed) << why;
  EXPECT_EQ(box, "Save changes end exit?");
  std::string expected = Line("Preset", "1") + Line("Windowed", "0") + Line("Width", std::to_string(desktop.Width)) +
                         Line("Height", std::to_string(desktop.Height)) + Line("Format", "X8R8G8B8") +
                         Line("RefreshRate", std::to_string(desktop.RefreshRate)) + Line("WindowBorder", "0") +
                         Line("VSync", "1") + Line("SoundEnabled", "1") + Line("WaitGPU", "0") +
                         Line("AdvancedOpt", "0") + Line("SpiralType", "1") + Line("SpiralCount", "8") +
                         Line("BlendMode", "0");
  EXPECT_EQ(dir.Read("Options.txt"), expected);
  EXPECT_EQ(Options.Width, static_cast<int32_t>(desktop.Width));
}

// Without a display the shell's hook logs why and leaves the record to the shell's defaults.
// Runs in a fresh process: GTK stays initialised once a test has opened the display.
TEST(SettingsGtk, WithoutADisplayTheHookLogsWhyAndLeavesTheRecord) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testsupport::TempDataDir dir;
        Options = TOptionsRec{};
        unsetenv("SELV_HEADLESS_BOXES");
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        RunStartupDialog();
        std::string log = dir.Read("Error.log");
        bool ok = log ==
                      "TForm1: the start-up dialog cannot run (GTK could not open the display); the options take "
                      "their defaults\r\n" &&
                  Options.Width == 0 && !dir.Exists("Options.txt");
        if (!ok) std::fprintf(stderr, "log: %s\n", log.c_str());
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
