#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>

#include "tests/e2e/E2eSupport.h"
#include "tests/support/TestSupport.h"

// A data file that is a FIFO, a folder, absurdly large or unreadable in place of a text table, a
// font or the options: the game neither blocks nor spends its memory on it, reaches the resource
// builder within seconds and names the file in one log line (an unreadable one with the system's
// reason, never as missing).
TEST(DataFiles, AFileThatIsNotARegularFileOrTooLargeIsNamedOnceAndTheGameStarts) {
  struct Damage {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* reason = "";  // what the line says besides the file
  } damages[] = {
      {"a FIFO", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }},
      {"a folder", [](const std::string& p) { std::filesystem::create_directories(p + "/inside"); }},
      {"5 MB", [](const std::string& p) { std::filesystem::resize_file(p, 5u << 20); }},
      // Opens, then fails at the first read, as a bad disk does.
      {"a read that fails", [](const std::string& p) { std::filesystem::create_symlink("/proc/self/mem", p); },
       "cannot be read: Input/output error"},
  };
  struct File {
    const char* path;  // in the data folder
    const char* name;  // what a line naming it holds
  } files[] = {{"Texts/Language.txt", "Language.txt"},
               {"Fonts/MenuTitle.itf", "MenuTitle.itf"},
               {"Options.txt", "Options.txt"}};
  for (const File& f : files) {
    for (const Damage& dmg : damages) {
      SCOPED_TRACE(std::string(f.path) + ": " + dmg.what);
      testsupport::TempDataDir d;
      e2e::CopySampleData(d.Path());
      const std::string target = d.Path() + "/" + f.path;
      if (std::string(dmg.what) != "5 MB") std::filesystem::remove(target);
      dmg.make(target);
      d.Write("input.txt", "* 0 60 close\n");
      std::map<std::string, std::string> env = {{"SELV_HEADLESS_BOXES", "1"},
                                                {"SELV_VIEWER_SOCKET", d.Path() + "/no-viewer"},
                                                {"SELV_SCREEN_SCRIPT", d.Path() + "/input.txt"},
                                                {"SELV_SCREENSHOT", "30:" + d.Path() + "/shot.tga"},
                                                {"SDL_AUDIODRIVER", "dummy"}};
      const auto start = std::chrono::steady_clock::now();
      auto r = e2e::RunGame(d.Path(), env, 60, std::string(), "800x600x24");
      ASSERT_FALSE(r.timedOut);
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
      EXPECT_EQ(r.exitStatus, 0);
      EXPECT_TRUE(d.Exists("shot.tga")) << "the builder's frames were shown";
      auto log = e2e::ReadLines(d.Path() + "/Error.log");
      std::string named;
      for (const std::string& l : log)
        if (l.find(f.name) != std::string::npos) named += l + "\n";
      EXPECT_EQ(std::count(named.begin(), named.end(), '\n'), 1) << named;
      EXPECT_NE(named.find("uPaths.ReadWholeFile: \""), std::string::npos) << named;
      EXPECT_NE(named.find(dmg.reason), std::string::npos) << named;
    }
  }
}
