#include <algorithm>
#include <malloc.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/uDisplayEnd.h"
#include "app/uTestDriver.h"
#include "core/D3DApp.h"
#include "core/uErrorLog.h"
#include "core/uApp.h"
#include "core/uCoreLinks.h"
#include "core/uFolderLock.h"
#include "core/uTime.h"
#include "game/uGameRoot.h"
#include "game/uGameContext.h"
#include "game/uW_Game.h"
#include "platform/gfx/FrameNotes.h"
#include "platform/win/Window.h"
#include "render/uTGA.h"
#include "screens/uCampaign.h"
#include "screens/uMenuScreens.h"
#include "screens/uSettings.h"
#include "screens/uW_Help.h"
#include "ui/uGroup.h"
#include "ui/uRootServices.h"

namespace {

// SELV_SCREENSHOT="<frame>:<file>[,<frame>:<file>...]" writes the back buffer after those frames
// (whole-program tests).
void ScreenshotAfterPresent() {
  static bool parsed = false;
  static std::vector<std::pair<int, std::string>> shots;
  if (!parsed) {
    parsed = true;
    if (const char* v = std::getenv("SELV_SCREENSHOT")) {
      std::string s = v;
      size_t at = 0;
      while (at <= s.size()) {
        size_t end = s.find(',', at);
        if (end == std::string::npos) end = s.size();
        std::string one = s.substr(at, end - at);
        size_t c = one.find(':');
        if (c != std::string::npos) shots.emplace_back(std::atoi(one.substr(0, c).c_str()), one.substr(c + 1));
        at = end + 1;
      }
    }
  }
  if (!selv::Device) return;
  for (const auto& [frame, file] : shots) {
    if (selv::FrameCounter != frame) continue;
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    if (selv::Device->ReadBackBuffer(px, w, h) < 0) return;
    selv::TTgaImage img;
    selv::CreateImage(img, static_cast<int32_t>(w), static_cast<int32_t>(h));
    for (size_t i = 0; i < px.size(); ++i) img.Px()[i] = px[i];
    selv::SaveTga(file, img, 1);
  }
}

// SELV_FRAME_LOG=<file> (bench/): the wall-clock time of the first present, then one line
// "<presents> <monotonic seconds>" every 60 presents (every SELV_FRAME_LOG_EVERY presents), and
// after a present the device's findings of it ("probe kept 1920x1080": what a swap does with the
// window's back buffer, at that drawable size).
void FrameLogAfterPresent() {
  static FILE* out = nullptr;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the frame log, opened at the first present
  static bool opened = false;
  static long presents = 0, every = 60;
  if (!opened) {
    opened = true;
    if (const char* e = std::getenv("SELV_FRAME_LOG_EVERY")) every = std::max(1L, std::atol(e));
    if (const char* p = std::getenv("SELV_FRAME_LOG")) out = std::fopen(p, "w");
    if (out) {
      timespec t;
      clock_gettime(CLOCK_REALTIME, &t);
      std::fprintf(out, "first %lld.%09ld\n", static_cast<long long>(t.tv_sec), t.tv_nsec);
      std::fflush(out);
    }
  }
  if (!out) return;
  const std::vector<std::string> found = plat::gfx::TakeFrameFindings();
  for (const std::string& line : found) std::fprintf(out, "%s\n", line.c_str());
  if (!found.empty()) std::fflush(out);
  if (++presents % every != 0) return;
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  std::fprintf(out, "%ld %lld.%09ld\n", presents, static_cast<long long>(t.tv_sec), t.tv_nsec);
  std::fflush(out);
}

void AfterPresent() {
  static const bool screenshot = std::getenv("SELV_SCREENSHOT") != nullptr;
  if (screenshot) ScreenshotAfterPresent();
  FrameLogAfterPresent();
  static const bool drivers = selv::TestDriversWanted();
  if (drivers) selv::TestDriversAfterPresent();
}

// Whole-program tests: screenshots, the frame log and the test drivers after each present.
class TTestFrames final : public selv::IFrameWatch {
 public:
  TTestFrames() : plug_(selv::CoreLinks.Frames, *this) {}
  void AfterPresent() override { ::AfterPresent(); }

 private:
  selv::TPlugIn<selv::IFrameWatch> plug_;
};

// SELV_FIRST_SCREEN=<code> (whole-program tests only): the new root opens that screen first.
class TFirstScreenRoot final : public selv::TRootShell {
 public:
  explicit TFirstScreenRoot(int code) : code_(code) {}
  selv::TOwned<selv::TMaster> CreateRoot() override {
    selv::TOwned<selv::TMaster> root = TRootShell::CreateRoot();
    if (selv::TheRoot && code_ > 0 && code_ < 256) selv::TheRoot->PendingScreen = static_cast<uint8_t>(code_);
    return root;
  }

 private:
  int code_;
};

class TStartupDialog final : public selv::IOptionsDialog {
 public:
  TStartupDialog() : plug_(selv::CoreLinks.OptionsDialog, *this) {}
  void RunOptionsDialog() override { selv::RunStartupDialogProcess(); }

 private:
  selv::TPlugIn<selv::IOptionsDialog> plug_;
};

// The start-up dialog's own process: the dialog (or the test hook that accepts it), its boxes and
// its save; the game process reads the file. An options file that cannot be written ends it with
// status 1, as it would end the game.
int StartupDialogMain() {
  try {
    if (selv::StartupDialogAcceptWanted())
      selv::AcceptStartupDialog();
    else
      selv::RunStartupDialog();
  } catch (const std::exception& e) {
    selv::LogLine(std::string("TForm1: the options were not saved (") + e.what() + ")");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The session: options and paths, the language table, the sound depot, the texture tables, the
  // player data and the country catalogue, ended when main returns.
  selv::TGameContext context;
  if (argc == 2 && std::string(argv[1]) == selv::kStartupDialogArg) {
    // The dialog's process ends at once on an end signal, saving nothing; the game sees it end.
    plat::LeaveEndSignalsToTheSystem();
    return StartupDialogMain();
  }
  // One copy of the game a data folder, before anything is written: a second one says so and ends.
  selv::TFolderLock folderLock;
  if (!selv::TakeFolderLockOrTell(folderLock)) return 1;
  // Saves cut short by a killed copy left their temporary files; with the lock held, no other copy
  // of this folder is saving.
  if (folderLock.Held()) selv::RemoveSaveLeftovers();
  // A logout, a service stop or Ctrl+C in the terminal ends the game as its quit hot key does.
  plat::CatchEndSignals();
  // Blocks of 128 KB and more (pictures, converted sounds, the driver's texture storage) are mapped
  // on their own and given back when freed. Left to itself the allocator raises that limit to the
  // largest block freed so far, and the heap then keeps the holes that loading leaves.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  // Fixing that limit also fixes the trim threshold at 128 KB: the blocks allocated and freed every
  // frame would give the heap's top back and fault it in again (with a TLB shoot-down on every
  // rendering thread) each frame. Up to 16 MB freed at the top stays with the heap instead.
  mallopt(M_TRIM_THRESHOLD, 16 * 1024 * 1024);
  const char* first = std::getenv("SELV_FIRST_SCREEN");
  static TFirstScreenRoot root(first ? std::atoi(first) : 0);
  static selv::TBackBufferCapture capture;
  static selv::TPlugIn<selv::IWindowCapture> capturePlug(selv::UiLinks.Capture, capture);
  static selv::TRootDataWatch rootData;
  static selv::TPlugIn<selv::IRootData> rootDataPlug(selv::UiLinks.Data, rootData);
  // The X server's end saves the running level as a logout's SIGTERM does.
  selv::SaveAtDisplayEnd(rootData);
  // SELV_SHELL_ONLY (the shell's own whole-program tests): no screen is registered, so the root
  // alone answers keys and close requests; the first screens would take the hot keys.
  if (!std::getenv("SELV_SHELL_ONLY")) {
    selv::RegisterMenuScreens();
    selv::RegisterHelpScreen();
    selv::RegisterCampaignScreens();
    selv::RegisterGameScreen();
  }
  static TStartupDialog startupDialog;
  static std::optional<TTestFrames> frames;
  if (std::getenv("SELV_SCREENSHOT") || std::getenv("SELV_FRAME_LOG") || selv::TestDriversWanted()) frames.emplace();
  return selv::ProgramMain();
}
