// The window capture on the memory device and the fade that a new screen starts from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/uMaster.h"
#include "core/uOptions.h"
#include "core/uPaths.h"
#include "core/uTime.h"
#include "render/uTGA.h"
#include "render/uVisualTiles.h"
#include "render/uWindowCapture.h"
#include "tests/render/RenderFixtures.h"
#include "tests/support/TestSupport.h"
#include "ui/uGroup.h"
#include "ui/uPassageEffect.h"
#include "ui/uRootServices.h"

using namespace selv;
using rendertest::RenderEnv;
namespace fs = std::filesystem;

namespace {

// The files of a folder, by name.
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Updates of screen at the given time factor until the captured picture is invisible (its alpha
// byte 0, or the effect gone); the effect is gone one update later at the latest.
int FramesUntilInvisible(TMaster& screen, float timeFactor) {
  testsupport::Override keep(TimeFactor, timeFactor);
  int frames = 0;
  while (PassageEffect && (PassageEffect->Image->Color >> 24) != 0 && frames < 1000) {
    screen.Update();
    ++frames;
  }
  if (PassageEffect) screen.Update();
  EXPECT_EQ(PassageEffect, nullptr);
  return frames;
}

struct PassageEnv {
  RenderEnv env;
  testsupport::Override<bool> transitions{ScreenTransitions, true};
  testsupport::Override<uint8_t> scene{HistoryScene};
  PassageEnv() { fs::create_directory(env.Dir.Path() + "/Textures"); }
  void Capture(uint32_t argb) {
    env.Mem->Clear(plat::gfx::CLEAR_TARGET, argb, 0, 0);
    ASSERT_TRUE(CaptureWindowToTga(CaptureFileName()));
  }
  bool CaptureExists() const { return env.Dir.Exists("Textures/!!!.tga"); }
};

TEST(WindowCapture, WritesTheBackBufferOpaqueAtItsSizeAndNoOtherFile) {
  PassageEnv p;
  p.env.Mem->Clear(plat::gfx::CLEAR_TARGET, 0x00336699u, 0, 0);  // an alpha of 0 in the back buffer
  TBackBufferCapture capture;
  capture.CaptureWindow(CaptureFileName());
  TTgaImage img;
  LoadTga(CaptureFileName(), img, 0);
  EXPECT_EQ(img.Width, 800);
  EXPECT_EQ(img.Height, 600);
  EXPECT_EQ(img.PixelDepth, 32);
  EXPECT_EQ(img.At(0, 0), 0xFF336699u);
  EXPECT_EQ(img.At(799, 599), 0xFF336699u);
  EXPECT_EQ(FilesIn(p.env.Dir.Path() + "/Textures"), std::vector<std::string>{"!!!.tga"});
  EXPECT_FALSE(p.env.Dir.Exists("TempImage.bmp"));
}

TEST(WindowCapture, FailureIsLoggedAndLeavesNoCaptureSoTheNextScreenHasNoFade) {
  {
    PassageEnv p;
    p.env.Dir.Write("Textures/!!!.tga", "stale");
    plat::gfx::Device* dev = Device;
    Device = nullptr;
    EXPECT_FALSE(CaptureWindowToTga(CaptureFileName()));
    Device = dev;
    EXPECT_NE(p.env.Log().find("CaptureWindowToTga: no device \"" + CaptureFileName() + "\""), std::string::npos);
    EXPECT_FALSE(p.CaptureExists());  // an older capture would fade in the wrong picture
    TMaster screen;
    AddPassageEffect(screen);
    EXPECT_EQ(PassageEffect, nullptr);
    EXPECT_EQ(screen.FirstChild, nullptr);
  }
  {
    // The textures folder cannot take the file: a plain file stands where the folder should be.
    RenderEnv env;
    env.Dir.Write("Textures", "not a folder");
    env.Mem->Clear(plat::gfx::CLEAR_TARGET, 0xFF000000u, 0, 0);
    EXPECT_FALSE(CaptureWindowToTga(CaptureFileName()));
    EXPECT_NE(env.Log().find("CaptureWindowToTga: cannot write"), std::string::npos) << env.Log();
    EXPECT_EQ(FilesIn(env.Dir.Path()), (std::vector<std::string>{"Error.log", "Textures"}));
  }
}

TEST(PassageEffect, FadesFromOpaqueAndEndsWithTheCaptureDeleted) {
  const struct {
    float timeFactor;
    int frames;
  } cases[] = {{1, 30}, {2, 15}};
  for (const auto& c : cases) {
    PassageEnv p;
    p.Capture(0xFF102030u);
    TMaster screen;
    AddPassageEffect(screen);
    ASSERT_NE(PassageEffect, nullptr);
    EXPECT_EQ(PassageEffect->Kind, pkFade);
    EXPECT_EQ(PassageEffect->Image->Color, 0xFFFFFFFFu);
    EXPECT_EQ(PassageEffect->Image->X, 0);
    EXPECT_EQ(PassageEffect->Image->Y, 0);
    {
      testsupport::Override keep(TimeFactor, c.timeFactor);
      screen.Update();
    }
    // The first step's alpha: (1 - factor / 30) x 255, to the nearest integer.
    EXPECT_EQ(PassageEffect->Image->Color >> 24, c.timeFactor == 1 ? 246u : 238u);
    EXPECT_EQ(FramesUntilInvisible(screen, c.timeFactor) + 1, c.frames) << c.timeFactor;
    EXPECT_FALSE(p.CaptureExists());
    EXPECT_EQ(screen.FirstChild, nullptr);
  }
}

TEST(PassageEffect, AfterTheClosingStoryPageTheFadeLasts300TicksAndTheSceneIsReset) {
  PassageEnv p;
  p.Capture(0xFF000000u);
  HistoryScene = 13;
  TMaster screen;
  AddPassageEffect(screen);
  EXPECT_EQ(HistoryScene, 0);
  EXPECT_EQ(FramesUntilInvisible(screen, 1), 300);
  HistoryScene = 12;
  p.Capture(0xFF000000u);
  AddPassageEffect(screen);
  EXPECT_EQ(HistoryScene, 12);
  EXPECT_EQ(FramesUntilInvisible(screen, 1), 30);
}

TEST(PassageEffect, AfterTheClosingStoryPageWithoutAFadeTheNextFadeLasts30Ticks) {
  const struct {
    const char* why;
    bool transitions;
  } cases[] = {{"the capture failed", true}, {"transitions are off", false}};
  for (const auto& c : cases) {
    PassageEnv p;
    HistoryScene = 13;
    ScreenTransitions = c.transitions;
    TMaster menu;  // the main menu after the last story page: no capture file, or no transitions
    if (!c.transitions) p.Capture(0xFF000000u);
    AddPassageEffect(menu);
    EXPECT_EQ(PassageEffect, nullptr) << c.why;
    EXPECT_EQ(HistoryScene, 0) << c.why;
    ScreenTransitions = true;
    p.Capture(0xFF000000u);
    TMaster next;
    AddPassageEffect(next);
    EXPECT_EQ(FramesUntilInvisible(next, 1), 30) << c.why;
  }
}

TEST(PassageEffect, StartsOnlyWithTransitionsOnAndACaptureFile) {
  PassageEnv p;
  TMaster screen;
  AddPassageEffect(screen);  // the game replayed after a loss: no capture was made
  EXPECT_EQ(PassageEffect, nullptr);
  p.Capture(0xFF000000u);
  ScreenTransitions = false;
  AddPassageEffect(screen);
  EXPECT_EQ(PassageEffect, nullptr);
  ScreenTransitions = true;
  AddPassageEffect(screen);  // an old capture still present starts one
  EXPECT_NE(PassageEffect, nullptr);
}

TEST(PassageEffect, AnOlderEffectLeavesTheNewerCaptureAndTheRunningEffectAlone) {
  PassageEnv p;
  p.Capture(0xFF000000u);
  auto older = std::make_unique<TMaster>();
  AddPassageEffect(*older);
  TPassageEffectWindow* first = PassageEffect;
  ASSERT_NE(first, nullptr);
  // The next switch captures while the older screen's fade still runs; its screen comes next. The
  // two captures may carry the same file time (the clock of file times is coarse).
  const std::string real = ResolvePath(CaptureFileName());
  const fs::file_time_type firstTime = fs::last_write_time(real);
  p.Capture(0xFFFFFFFFu);
  fs::last_write_time(real, firstTime);
  TMaster newer;
  AddPassageEffect(newer);
  TPassageEffectWindow* second = PassageEffect;
  ASSERT_NE(second, first);
  older.reset();
  EXPECT_EQ(PassageEffect, second);
  EXPECT_TRUE(p.CaptureExists());
  EXPECT_EQ(FramesUntilInvisible(newer, 1), 30);
  EXPECT_FALSE(p.CaptureExists());
}

}  // namespace
